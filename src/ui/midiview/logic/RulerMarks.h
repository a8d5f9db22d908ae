#pragma once

#include "ui/midiview/Viewport.h"
#include "ui/midiview/logic/MusicalTime.h"

#include <vector>

namespace bt6::ui::midiview::logic {

/// A tick of the piano roll's ruler.
struct RulerMark {
    std::int64_t position = 0;
    int number = 0;      ///< the bar, or the time step from 1
    int sub = 1;         ///< the beat in the bar, or 1 for a whole time step and 2 for a half one
    bool major = false;  ///< a bar's start or a whole time step
    bool labelled = false;

    bool operator==(const RulerMark&) const = default;
};

/// Bars, thinned to every second, fourth ... bar until labelled ones lie `leastBarPx` apart, and their beats while
/// each bar is labelled and beats lie `leastBeatPx` apart.
std::vector<RulerMark> barRulerMarks(const Viewport&, const TempoInfo&, double leastBarPx, double leastBeatPx);

/// Steps of time from 10 ms to an hour, the first at least `leastStepPx` wide, with halves when they are wide enough.
std::vector<RulerMark> timeRulerMarks(const Viewport&, double sampleRate, double leastStepPx, double leastHalfPx);

} // namespace bt6::ui::midiview::logic
