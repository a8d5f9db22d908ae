#pragma once

#include <cstdint>
#include <vector>

namespace bt6::kitsense {

/// Converts mono channels from the host's rate to 44.1 kHz, block by block, with a 49-tap Kaiser-windowed sinc.
/// At 44.1 kHz it passes them through. Only construction allocates.
class ToRate44k {
public:
    ToRate44k(double hostRate, int blockSize, int channelCount);
    ToRate44k(const ToRate44k&) = delete;

    void reset() noexcept;

    /// Returns how many samples each of `outputs()` now holds. A block longer than prepared is refused.
    int process(const float* const* inputs, int count) noexcept;
    const float* const* outputs() const noexcept { return outputPointers.data(); }

    /// The input sample, counted from the last reset, that an output sample stands for.
    std::int64_t hostSampleOf(std::int64_t outputSample) const noexcept;

private:
    static constexpr int centreTap = 24;
    static constexpr int taps = 2 * centreTap + 1;
    static constexpr int phases = 64;

    void buildCoefficients();
    void interpolateAt(double position, int outputIndex) noexcept;
    void dropConsumedInput() noexcept;

    bool active;
    double ratio; ///< Input samples per output sample.
    int maxBlock;
    std::vector<float> coefficients; ///< A row of taps for each phase from 0 to 1, both included.
    std::vector<std::vector<float>> histories;
    std::vector<std::vector<float>> converted;
    std::vector<const float*> outputPointers;
    int pending = 0;
    double readPosition = centreTap;
};

} // namespace bt6::kitsense
