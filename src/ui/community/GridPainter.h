#pragma once

#include "ui/community/GridLayout.h"
#include "ui/community/logic/CommunityModel.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

// How the community grid paints its section heads, its cards and the share card of an empty list. Message thread,
// from paint.
namespace bt6::ui::community {

/// One set's card; nothing for an id without a row. A card plays when its preview key is `previewKey`.
void paintCard(juce::Graphics&, const logic::CommunityModel& model, const GridCard& card, bool hovered,
    const std::string& previewKey);
/// Rating, likes and gets beside the get button.
void paintCardFooter(juce::Graphics&, juce::Rectangle<float> footer, const logic::QubSummary& row);
void paintSectionHeads(juce::Graphics&, const GridLayout& layout, int width);
/// The empty list's text and, when sharing is offered, its "+ SHARE A QUB" button, whose box it returns (empty
/// without one).
juce::Rectangle<int> paintShareCard(juce::Graphics&, const logic::CommunityModel& model, juce::Rectangle<int> area,
    bool canShare);

} // namespace bt6::ui::community
