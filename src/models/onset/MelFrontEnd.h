#pragma once

#include "models/kernels/PowerSpectrum.h"

namespace bt6::kitsense {

/// Turns 2048 samples at 44.1 kHz into 84 log-mel values from 20 Hz up. Silence gives -8.
class MelFrontEnd {
public:
    static constexpr int frameSize = 2048;

    MelFrontEnd();

    void analyse(const float* frame, float* logMel) noexcept;

private:
    /// A triangle whose weights sum to 1.
    struct MelBand {
        int startBin = 0;
        std::vector<float> weights;
    };

    static MelBand makeBand(double lowHz, double centreHz, double highHz);

    std::vector<float> window;
    std::vector<MelBand> bands;
    PowerSpectrum spectrum{frameSize};
};

} // namespace bt6::kitsense
