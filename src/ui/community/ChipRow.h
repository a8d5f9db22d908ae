#pragma once

#include "ui/community/logic/CommunityModel.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The row under the toolbar while the catalog is away from its home: the result count, one removable chip per
// minimum filter and CLEAR. Painting and clicks read the one layout. Message thread.
namespace bt6::ui::community {

struct ChipRowLayout {
    struct Chip {
        logic::MinimumFilter filter = logic::MinimumFilter::DynamicGroups;
        juce::String text;
        juce::Rectangle<int> bounds;
    };

    juce::String countText;
    int countWidth = 0;
    std::vector<Chip> chips;
    juce::Rectangle<int> clearBox;
};

ChipRowLayout layoutChipRow(const logic::CommunityModel& model, juce::Rectangle<int> row);
void paintChipRow(juce::Graphics&, const ChipRowLayout& layout, juce::Rectangle<int> row);

/// What a press on the row reaches.
struct ChipRowHit {
    enum class Kind { Nothing, Chip, Clear } kind = Kind::Nothing;
    logic::MinimumFilter filter = logic::MinimumFilter::DynamicGroups; ///< of a chip
};
ChipRowHit chipRowHitAt(const ChipRowLayout& layout, juce::Point<int> point);

} // namespace bt6::ui::community
