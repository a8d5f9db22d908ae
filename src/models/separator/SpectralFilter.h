#pragma once

#include "dsp/math/Fft.h"
#include "models/separator/CpuExecutor.h"
#include "models/separator/SeparatorConfig.h"
#include "models/separator/SeparatorWeights.h"

#include <span>

namespace bt6::kitsense {

using Bin = dsp::Fft::Bin;

/// The network's last stage. From each bin's features it makes a short complex filter and a gain per source, and
/// applies them to the mixture's earlier frames, which it keeps.
class SpectralFilter {
public:
    SpectralFilter(const SeparatorConfig& config, int maxFrames, int participants);

    /// Learns which coefficients the CPU's filter head gives, and its gains when they never change.
    void useHeads(const SeparatorWeights& weights);

    void reset() noexcept;

    /// `features` is ordered by frame, bin; `mixture` by frame, channel, bin; `separated` by frame, source, channel,
    /// bin. Each separated frame is the estimate of the mixture frame `delayFrames` before it.
    void apply(CpuExecutor& executor, const SeparatorWeights& weights, const float* features, const Bin* mixture,
               Bin* separated, int frames);

    /// As `apply`, from filters already decoded: per frame and bin, the coefficients (tap, source, channel; real
    /// and imaginary parts) and then, with a gain head, each source's gain before its sigmoid.
    void applyDecoded(CpuExecutor& executor, const float* decoded, const Bin* mixture, Bin* separated, int frames);

    /// Keeps the mixture's frames as `apply` would, for a batch whose filters were applied elsewhere.
    void advance(const Bin* mixture, int frames) noexcept;

    /// The mixture's frames that the next batch's filters reach back to, oldest first, each by channel and bin.
    std::span<const Bin> history() const noexcept
    {
        return {spectra.data(), static_cast<std::size_t>(historyFrames * channels * bins)};
    }

private:
    /// The batch's frames follow the history, and afterwards the newest of all become the history.
    void admit(const Bin* mixture, int frames) noexcept;
    void retire(int frames) noexcept;
    template <class Strip>
    void filterStrips(CpuExecutor& executor, const Bin* mixture, int frames, const Strip& strip);
    struct Scratch {
        std::vector<float> coefficients;
        std::vector<float> gains;
        std::vector<float> sharedSums;
    };

    /// One tap of one output's filter: where its coefficient's parts stand in a bin's row, or -1 where a part is zero.
    struct Term {
        int tap;
        int real;
        int imaginary;
    };
    /// Per output, its terms in the order of their taps.
    struct Terms {
        std::vector<Term> all;
        std::vector<int> ends;
    };
    Terms termsOf(std::span<const int> coefficientRows) const;

    void filterBin(int frame, int bin, const float* coefficients, const Terms& terms, const float* gains,
                   Bin* separated) const noexcept;

    int channels;
    int bins;
    int sources;
    int taps;
    int binFeatures;
    int historyFrames;
    int filterValues;
    int decodeWidth;
    std::vector<Bin> spectra; ///< The history, oldest first, then the batch.
    std::vector<Scratch> scratches;
    Terms decodedTerms;            ///< Of a full row, as the GPU decodes it.
    Terms headTerms;               ///< Of the CPU's filter head.
    std::vector<float> fixedGains; ///< A strip's, when the gain head's weights are all zero; else empty.
};

} // namespace bt6::kitsense
