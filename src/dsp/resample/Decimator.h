#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::dsp {

/// The factor (1, 2, 4 or 8) that brings a rate down to at most 50 hz, where all detection runs.
constexpr int analysisDecimation(float rate) noexcept
{
    int factor = 1;
    for (; rate > 50000.0f && factor < 8; rate *= 0.5f)
        factor *= 2;
    return factor;
}

/// A streaming low-pass decimator for one channel. Positions are absolute: output m is centred on input m * factor,
/// and appears once the input has passed that point by half the filter.
///
/// Only `configure` allocates.
class Decimator {
public:
    struct Output {
        int count = 0;
        std::int64_t firstIndex = 0;
    };

    void configure(int factor, int taps, std::int64_t maxBlock);

    /// Forgets all input; the next sample pushed has this position. Costs as much as the filter is long, not the ring.
    void reset(std::int64_t position) noexcept;

    /// Follows a jump of the stream. A short gap counts as silence; anything else resets.
    void seek(std::int64_t position) noexcept;

    /// Takes at most `maxBlock` samples and drains. At factor 1 it gives nothing: the input is the output.
    Output push(std::span<const float> block, std::span<float> output) noexcept;

    /// Writes the outputs that are complete, as many as fit. Returns their number.
    int drain(std::span<float> output) noexcept;

    int factor() const noexcept { return step; }
    int taps() const noexcept { return static_cast<int>(coefficients.size()); }
    std::int64_t inputPosition() const noexcept { return inputPos; }
    std::int64_t outputPosition() const noexcept { return outputPos; }

private:
    void write(float sample) noexcept;
    bool isComplete(std::int64_t output) const noexcept;

    template <int Count>
    void render(std::span<float> output) noexcept;

    int step = 1;
    int half = 0;
    std::vector<double> coefficients;
    std::vector<float> ring;
    std::int64_t mask = 0;
    std::int64_t inputPos = 0;
    std::int64_t outputPos = 0;
};

} // namespace bt6::dsp
