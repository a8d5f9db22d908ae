/*
 * Builds a two-segment radio and turns the chosen segment's index into a mode string for the
 * page's callback.
 */
#include "ui/library/search/LibViewRadio.h"

namespace bt6::ui::library {

LibViewRadio::LibViewRadio() : B6SegmentGroup({"MATCH", "BROWSER"}, Style::Standard, "Library view")
{
    setName("Library view radio");
    setFitToText(true);
    onSelect = [this](int index) {
        if (onModeChosen)
            onModeChosen(modeOfSegment(index));
    };
}

juce::String LibViewRadio::modeOfSegment(int index)
{
    // Any index other than 1 or 2 gives "map".
    switch (index) {
    case 1: return "browser";
    case 2: return "community";
    default: return "map";
    }
}

} // namespace bt6::ui::library
