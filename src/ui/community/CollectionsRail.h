#pragma once

#include "ui/community/logic/CommunityModel.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

// The column of collections beside the home grid: where its rows go, how it paints them and which row a click
// reaches. Painting and clicks read the one layout. Message thread.
namespace bt6::ui::community {

/// A collection row that a click opens.
struct RailHit {
    juce::Rectangle<int> bounds;
    std::string id;
};

struct RailLayout {
    juce::Rectangle<int> titleBox;
    juce::Rectangle<int> stateBox; ///< the state text's box while there are no rows
    std::vector<RailHit> rows;     ///< in the model's order, one per collection row
    juce::Rectangle<int> closingBox;

    /// The first row whose bounds hold the point, or nothing.
    const RailHit* rowAt(juce::Point<int> point) const;
};

RailLayout layoutRail(const logic::CommunityModel& model, juce::Rectangle<int> bounds);

/// The rail's text while it has no rows, by the collections' state.
juce::String railStateText(logic::LoadState state);

/// "1,200 QUBs · by handle".
juce::String railSizeLine(const logic::CollectionSummary& collection);

/// Paints the rail in `bounds` and returns its layout.
RailLayout paintRail(juce::Graphics&, const logic::CommunityModel& model, juce::Rectangle<int> bounds);

} // namespace bt6::ui::community
