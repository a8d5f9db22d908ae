#pragma once

#include "ui/edit/detail/MarkerLayout.h"

#include <juce_core/juce_core.h>

// The pixel columns that a small change of the lane needs repainted. An empty range is nothing.
namespace bt6::ui::edit {

using Column = std::optional<int>;

/// The two things that move during playback.
struct PlayColumns {
    Column playhead;
    Column extent; ///< The waveform is drawn only left of this.

    bool operator==(const PlayColumns&) const = default;
};

juce::Range<int> columnsBetween(const PlayColumns& before, const PlayColumns& after, int width);

/// After the peaks changed between the two columns of `changed`; `reach` is how far a peak shows to either side.
juce::Range<int> dirtyColumns(std::optional<juce::Range<double>> changed, int reach, Column extentBefore,
                              Column extentAfter, int width);

/// Around every marker that is in only one of two lists, both in order of x.
juce::Range<int> columnsOfDifference(std::span<const logic::MarkerView> before, std::span<const logic::MarkerView> after,
                                     double margin);

} // namespace bt6::ui::edit
