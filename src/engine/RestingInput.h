#pragma once

#include "dsp/detect/stream/RestingLevel.h"
#include "engine/StereoSpan.h"

#include <array>

namespace bt6::engine {

/// A stereo input with the level at which each channel rests where nothing plays (a DC offset) taken out, for what
/// listens to the input to find its hits: Kit mode's separator and model. What is heard never passes here.
class RestingInput {
public:
    /// Not the audio thread.
    void prepare(double sampleRate, int blockSize);

    /// Audio thread. Forgets the levels.
    void reset() noexcept;

    /// Audio thread. Valid until the next call. A block longer than prepared, or an absent one, comes back as it is.
    ConstStereoSpan process(ConstStereoSpan input) noexcept;

private:
    std::array<dsp::RestingLevel, 2> levels;
    std::array<bool, 2> afterSilence{true, true}; ///< each channel's last sample was +0, or none came since the reset
    StereoBuffer copy;
    int capacity = 0;
};

} // namespace bt6::engine
