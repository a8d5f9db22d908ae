#pragma once

#include <cstdint>
#include <vector>

namespace bt6::kitsense {

/// The 20 kHz Kaiser low-pass that precedes the conversion down to 44.1 kHz. Its length is odd; at 44.1 kHz and below
/// there is none.
std::vector<float> designAntiAliasFilter(double hostRate);

/// A plain FIR filter that skips its work once it has rung out. Without coefficients it copies.
class FirFilter {
public:
    /// Not the audio thread.
    void prepare(std::vector<float> filterCoefficients, int maxBlock);
    void reset() noexcept;

    /// A null input is silence.
    void process(const float* input, float* output, int count) noexcept;

    /// In samples.
    int delay() const noexcept { return memory / 2; }
    /// Blocks of silence passed on without filtering. Tests read it; nothing in the product needs it.
    std::uint64_t skippedBlocks() const noexcept { return skippedBlockCount; }

private:
    void convolve(float* output, int count) noexcept;

    std::vector<float> coefficients;
    std::vector<float> history; ///< `memory` past samples, then the block.
    std::vector<double> sums;
    int memory = 0;
    int trailingZeros = 0;
    std::uint64_t skippedBlockCount = 0;
};

} // namespace bt6::kitsense
