#pragma once

#include "ui/widgets/choices/B6SegmentGroup.h"

#include <functional>

namespace bt6::ui::library {

/// The library page's mode radio: "MATCH", "BROWSER" and, when the page adds it, "COMMUNITY".
class LibViewRadio : public widgets::B6SegmentGroup {
public:
    LibViewRadio();

    /// The mode that a segment stands for: "map", "browser" or "community".
    static juce::String modeOfSegment(int index);

    /// With the chosen segment's mode.
    std::function<void(const juce::String&)> onModeChosen;
};

} // namespace bt6::ui::library
