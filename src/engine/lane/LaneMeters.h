#pragma once

#include <atomic>

namespace bt6::engine {

/// A lane's levels in its last segment.
/// Any thread. The audio thread writes them.
struct LaneMeters {
    /// The strip's peak ahead of pan and fader, falling off as a meter does.
    std::atomic<float> level{0.0f};

    /// The others are measured only while this is set.
    std::atomic<bool> detailed{false};
    std::atomic<float> input{0.0f};
    std::atomic<float> dry{0.0f};
    std::atomic<float> keyOpen{0.0f}; ///< the share of the segment for which the gate was open
    std::atomic<float> replace{0.0f}; ///< after the stealth stage
    std::atomic<float> blend{0.0f};
    std::atomic<float> reverbDelta{0.0f};
    std::atomic<float> strip{0.0f}; ///< ahead of the post EQ
    std::atomic<float> out{0.0f};
};

} // namespace bt6::engine
