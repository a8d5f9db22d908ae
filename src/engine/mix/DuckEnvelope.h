#pragma once

#include "engine/StereoSpan.h"
#include "engine/params/DuckParams.h"

namespace bt6::engine {

/// Lowers a signal to a floor, holds it there and lets it back up, in whole percent. Audio thread.
class DuckEnvelope {
public:
    /// Leaves a running duck alone.
    void configure(const DuckParams& params, double sampleRate) noexcept;
    void reset() noexcept;

    /// Starts a duck `offset` frames into the next block. A running one is never started over.
    void arm(int offset) noexcept;

    void apply(StereoSpan block) noexcept;
    /// Lets time pass without a signal.
    void advance(int frames) noexcept;

    bool isBusy() const noexcept { return stage != Stage::Idle || trigger >= 0; }

private:
    enum class Stage { Idle, Down, Hold, Up };

    template <typename Sink>
    void run(int frames, Sink sink) noexcept;
    int nextPercent() noexcept;
    int rampPercent(int step) const noexcept;

    int hold = 1;
    int ramp = 1;
    int floorPercent = 0;
    Stage stage = Stage::Idle;
    int countdown = 0;
    int trigger = -1;
};

} // namespace bt6::engine
