#pragma once

#include "ui/community/logic/CommunityModel.h"

#include <juce_graphics/juce_graphics.h>

// The head of a collection's page beside the back pill: its name, a line about it and GET ALL. Message thread.
namespace bt6::ui::community {

/// The GET ALL pill, 6 from the right edge of a pane of that size.
juce::Rectangle<int> getAllBounds(const logic::CommunityModel& model, int paneWidth, int paneHeight);

/// "by handle  ·  12 QUBs  ·  description", leaving out what is empty.
juce::String collectionMetaLine(const logic::CollectionSummary& collection);

/// Between the back pill's right edge and GET ALL.
void paintCollectionHeader(juce::Graphics&, const logic::CommunityModel& model, int backPillRight,
                           juce::Rectangle<int> getAll);

} // namespace bt6::ui::community
