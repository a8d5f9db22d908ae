#pragma once

#include "dsp/math/Fft.h"
#include "models/separator/CpuExecutor.h"
#include "models/separator/SeparatorConfig.h"
#include "models/separator/SeparatorWeights.h"

namespace bt6::kitsense {

using Bin = dsp::Fft::Bin;

/// The network's last stage. From each bin's features it makes a short complex filter and a gain per source, and
/// applies them to the mixture's earlier frames, which it keeps.
class SpectralFilter {
public:
    SpectralFilter(const SeparatorConfig& config, int maxFrames, int participants);

    void reset() noexcept;

    /// `features` is ordered by frame, bin; `mixture` by frame, channel, bin; `separated` by frame, source, channel,
    /// bin. Each separated frame is the estimate of the mixture frame `delayFrames` before it.
    void apply(CpuExecutor& executor, const SeparatorWeights& weights, const float* features, const Bin* mixture,
               Bin* separated, int frames);

private:
    struct Scratch {
        std::vector<float> coefficients;
        std::vector<float> gains;
    };

    void filterBin(int frame, int bin, const float* coefficients, const float* gains, Bin* separated) const noexcept;

    int channels;
    int bins;
    int sources;
    int taps;
    int binFeatures;
    int historyFrames;
    std::vector<Bin> spectra; ///< The history, oldest first, then the batch.
    std::vector<Scratch> scratches;
};

} // namespace bt6::kitsense
