#pragma once

#include "models/stemworker/StemLink.h"

#include <span>
#include <vector>

namespace bt6::kitsense {

/// The last 0.8 s of the worker's input. After a fresh start it is played to the model again, so that the
/// separation resumes with its context instead of from nothing.
class InputHistory {
public:
    explicit InputHistory(const HopGeometry& geometry);

    /// One hop of interleaved stereo.
    void append(std::span<const float> hop) noexcept;
    void forget() noexcept;

    /// Plans a replay from the oldest hop that carries signal, of at most `affordableHops`.
    /// Each replay that was cut short halves the next; each that finished doubles it again.
    void beginReplay(int affordableHops) noexcept;
    bool replaying() const noexcept { return hopsToReplay > 0; }
    std::span<const float> nextReplayHop() noexcept;

private:
    std::span<float> slot(std::int64_t hop) noexcept;

    int capacityHops;
    std::vector<float> samples;
    std::vector<float> peaks;
    std::int64_t hopsSeen = 0;
    int hopsToReplay = 0;
    int replayCap;
};

} // namespace bt6::kitsense
