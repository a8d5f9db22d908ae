#pragma once

#include "ui/community/GridLayout.h"
#include "ui/community/logic/CommunityModel.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string>

// The community list: one 46-pixel row per set under sortable column heads. Its columns are worked out from the
// width at every paint and click, so heads, rows and clicks agree. Message thread.
namespace bt6::ui::community {

inline constexpr int listRowHeight = 46;
inline constexpr int listColumnCount = 11;

/// Box 0 holds the audition button, boxes 1 to 9 the labelled columns, box 10 the get button.
std::array<juce::Rectangle<int>, listColumnCount> listColumns(juce::Rectangle<int> box);

/// The sort key that a click on the head at `x` chooses, or -1 outside the labelled columns.
int listHeadSortAt(juce::Rectangle<int> headerBounds, int x);

/// The get button, right-aligned in the action column.
juce::Rectangle<float> listActionBounds(juce::Rectangle<int> actionBox, const juce::String& label, std::uint8_t action);

void paintListHeader(juce::Graphics&, const logic::CommunityModel& model, juce::Rectangle<int> bounds);

/// Where the list's buttons were painted: TRY AGAIN and "+ SHARE A QUB", empty when not shown.
struct ListBoxes {
    juce::Rectangle<int> retry, share;
};

/// The rows that meet the clip, or the service panel or the share card in their place.
ListBoxes paintList(juce::Graphics&, const logic::CommunityModel& model, juce::Rectangle<int> canvas, int hoveredRow,
                    const std::string& previewKey, bool canShare);

/// The size of the canvas for `viewHeight`: one row per list id and room for the offline line.
int listCanvasHeight(const logic::CommunityModel& model, int viewHeight);

/// What a press on the list reaches: the retry or share button, or a row's audition, get button or the row itself.
GridHit listHitAt(const logic::CommunityModel& model, int width, juce::Point<int> point, const ListBoxes& boxes);

} // namespace bt6::ui::community
