#include "dsp/resample/Decimator.h"

#include "dsp/resample/WindowedSinc.h"

#include <algorithm>
#include <array>
#include <bit>

namespace bt6::dsp {

void Decimator::configure(int factor, int tapCount, std::int64_t maxBlock)
{
    *this = {};
    step = std::max(1, factor);
    if (step == 1)
        return;

    half = std::max(tapCount, 0) / 2;
    coefficients.assign(std::max(tapCount, 1), 1.0);
    if (half > 0)
        sincRow(coefficients, half, 1.0 / step, 0.0);

    // The ring is stored twice over, so that every filter window is one unbroken run.
    const auto size = std::bit_ceil(static_cast<std::size_t>(std::max<std::int64_t>(maxBlock, 0) + taps() + 2));
    ring.assign(2 * size, 0.0f);
    mask = static_cast<std::int64_t>(size) - 1;
}

void Decimator::reset(std::int64_t position) noexcept
{
    // No window after `position` reaches back more than `taps()` samples before it, and a window reads the samples
    // from `position` on only once they are written: zeroing those slots, in both copies, is zeroing all it can see.
    if (!ring.empty()) {
        const std::int64_t size = mask + 1;
        const std::int64_t first = (position - taps()) & mask;
        const std::int64_t end = first + taps(); // below 2 * size, as the ring is longer than the filter
        std::fill(ring.begin() + first, ring.begin() + end, 0.0f);
        // The copies of those slots: past the first copy's end, and at its start for the run that wrapped.
        std::fill(ring.begin() + first + size, ring.begin() + std::min(end + size, 2 * size), 0.0f);
        std::fill(ring.begin(), ring.begin() + std::max<std::int64_t>(end - size, 0), 0.0f);
    }
    inputPos = position;
    outputPos = position >= 0 ? (position + step - 1) / step : position / step;
}

void Decimator::seek(std::int64_t position) noexcept
{
    if (step == 1)
        inputPos = position;
    else if (position < inputPos || position - inputPos > taps())
        reset(position);
    else
        while (inputPos < position)
            write(0.0f);
}

Decimator::Output Decimator::push(std::span<const float> block, std::span<float> output) noexcept
{
    const std::int64_t firstIndex = outputPos;
    if (step == 1)
        inputPos += std::ssize(block);
    else
        for (const float sample : block)
            write(sample);
    return {drain(output), firstIndex};
}

int Decimator::drain(std::span<float> output) noexcept
{
    constexpr int batchSize = 4;
    if (step == 1)
        return 0;

    int count = 0;
    for (; count + batchSize <= std::ssize(output) && isComplete(outputPos + batchSize - 1); count += batchSize)
        render<batchSize>(output.subspan(count));
    for (; count < std::ssize(output) && isComplete(outputPos); ++count)
        render<1>(output.subspan(count));
    return count;
}

void Decimator::write(float sample) noexcept
{
    const std::int64_t slot = inputPos & mask;
    ring[slot] = ring[slot + mask + 1] = inputPos < 0 ? 0.0f : sample;
    ++inputPos;
}

bool Decimator::isComplete(std::int64_t output) const noexcept
{
    return output * step + half < inputPos;
}

template <int Count>
void Decimator::render(std::span<float> output) noexcept
{
    std::array<const float*, Count> windows;
    for (auto& window : windows)
        window = ring.data() + ((outputPos++ * step + half + 1 - taps()) & mask);

    std::array<double, Count> sums{};
    for (int tap = 0; tap < taps(); ++tap) {
#pragma GCC unroll 4
        for (int i = 0; i < Count; ++i)
            sums[i] += windows[i][tap] * coefficients[tap];
    }
    for (int i = 0; i < Count; ++i)
        output[i] = static_cast<float>(sums[i]);
}

} // namespace bt6::dsp
