#pragma once

#include "core/FixedList.h"

#include <cstdint>

namespace bt6::engine {

/// Learns how far the envelope trigger's onsets lie from where the samples really belong, which shows only once the
/// whole window of a hit has been heard, and corrects the hits that follow. In frames. Audio thread.
class EventTiming {
public:
    /// A hit that was played by the trigger's own timing.
    struct Event {
        std::int64_t position = 0;
        int sampleId = 0;
        int sampleOnset = 0;
    };

    explicit EventTiming(double sampleRate = 44100.0) noexcept : framesPerMs(sampleRate / 1000.0) {}
    void reset() noexcept { *this = EventTiming(framesPerMs * 1000.0); }

    void remember(const Event& event) noexcept { recentEvents.pushDroppingOldest(event); }
    /// Null when none lies within `tolerance`.
    const Event* findEvent(std::int64_t position, int tolerance) const noexcept;

    void addError(int sampleId, double error) noexcept;

    /// How much later the next hit is to sound. The common part moves by half a millisecond a hit at most.
    double nextCorrection(int sampleId) noexcept;

private:
    struct SampleErrors {
        int sampleId = 0;
        core::FixedList<double, 5> errors;
    };

    double sampleTimingOffset(int sampleId) const noexcept;

    double framesPerMs;
    core::FixedList<Event, 8> recentEvents;
    core::FixedList<double, 8> errors;
    core::FixedList<SampleErrors, 64> sampleErrors;
    double offset = 0.0;
    double target = 0.0;
    bool tracking = false;
    bool settled = false;
};

} // namespace bt6::engine
