#pragma once

#include "dsp/strip/LinearRamp.h"
#include "engine/mix/DuckEnvelope.h"

namespace bt6::engine {

/// What happens to one lane on its way into the mix: ducking, mute, and a short fade where its instrument was
/// taken away while it sounded. Audio thread.
class LaneChannel {
public:
    void prepare(double sampleRate) noexcept;

    /// What `process` left in the block.
    enum class Share {
        None,    ///< the lane adds nothing, and the block was left as it is
        Silence, ///< the block holds the lane's share, and it is +0
        Signal,  ///< the block holds the lane's share
    };

    /// Turns a lane's rendered block into its share of the mix. `dryShares` is empty, or for each frame how far the
    /// dry signal has replaced the lanes. `silent` says that the block is +0.
    Share process(StereoSpan block, bool hasInstrument, bool fed, bool auditioned, std::span<const float> dryShares,
                  bool silent = false) noexcept
    {
        // A lane that has had no instrument, no tail and no duck to run has nothing to do.
        if (!hasInstrument && !hadInstrument && tailLeft == 0 && !duck.isBusy()) {
            last = {};
            return Share::None;
        }
        return shape(block, hasInstrument, fed, auditioned, dryShares, silent);
    }

    DuckEnvelope duck;
    dsp::LinearRamp muteRamp;
    dsp::LinearRamp outRamp; ///< the processor's own gain for the lane

private:
    struct Frame {
        float left = 0.0f;
        float right = 0.0f;
    };

    Share shape(StereoSpan block, bool hasInstrument, bool fed, bool auditioned, std::span<const float> dryShares,
                bool silent) noexcept;
    void addTail(StereoSpan block) noexcept;

    bool hadInstrument = false;
    Frame last;
    Frame tail;
    int tailLength = 1;
    int tailLeft = 0;
};

} // namespace bt6::engine
