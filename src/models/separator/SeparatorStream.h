#pragma once

#include "models/separator/SeparatorPlan.h"

namespace bt6::kitsense {

/// Separates a continuous stream of 44.1 kHz audio: short-time spectra in, the network, overlap-add out.
///
/// Output sample s is the estimate of input sample s; it comes out less than `delaySamples()` after that went in.
/// One thread at a time.
class SeparatorStream {
public:
    /// Throws a model error when the store does not fit the configuration. The store must outlive the stream.
    SeparatorStream(const SeparatorConfig& config, WeightStore& store, const ComputeOptions& options = {});

    /// Takes `count` interleaved samples of every channel, and returns how many samples are now in `output()`.
    /// Allocates only when `count` exceeds one full batch of hops.
    int push(const float* interleaved, int count);

    /// What the last push finished, ordered by sample, source, channel.
    std::span<const float> output() const noexcept { return finished; }

    /// Starts both streams again at sample 0.
    void reset() noexcept;

    /// The most frames that go through the network together, 1 to 7.
    void setMaxBatch(int frames) noexcept { maxBatch = std::clamp(frames, 1, SeparatorPlan::maxBatchFrames); }

    const SeparatorConfig& configuration() const noexcept { return config; }
    CpuExecutor& executor() noexcept { return plan.executor(); }
    SeparatorPlan& network() noexcept { return plan; }

private:
    /// Frame k is centred on sample k * hop.
    std::int64_t frameStart(std::int64_t frame) const noexcept { return frame * config.hopSize - config.fftSize / 2; }
    int completeFrames() const noexcept;
    void analyseFrame(std::int64_t frame, Bin* spectra) noexcept;
    void overlapAddFrame(const Bin* spectra) noexcept;
    void releaseHop(std::int64_t firstSample);

    SeparatorConfig config;
    SeparatorPlan plan;
    int outputs; ///< Every channel of every source.
    int maxBatch = SeparatorPlan::maxBatchFrames;

    dsp::Fft fft;
    std::vector<float> analysisWindow;
    std::vector<float> synthesisWindow;
    std::vector<float> windowSquared;

    std::vector<float> input; ///< Interleaved, from `inputBase` on.
    std::int64_t inputBase = 0;
    std::int64_t inputTotal = 0;
    std::int64_t framesDone = 0;

    std::vector<float> frameSamples;
    std::vector<Bin> mixture;
    std::vector<Bin> separated;
    std::vector<std::vector<float>> sums; ///< Per output, over the span of the next frame.
    std::vector<float> windowSum;
    std::vector<float> finished;
};

} // namespace bt6::kitsense
