#include "dsp/detect/SlidingMedian.h"

#include "dsp/filter/Biquad.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace bt6::dsp {

namespace {

using Window = std::array<float, 7>;

/// A cookbook low-pass at a third of the Nyquist frequency, 1.5 octaves wide.
BiquadCoeffs designSmoother() noexcept
{
    constexpr float omega = 1.06856894f;
    constexpr double bandwidthTerm = 0.55550666355964429;
    const float cosine = std::cos(omega);
    const double sine = std::sin(omega);
    const auto alpha = static_cast<float>(std::sinh(bandwidthTerm / sine) * sine);
    const float a0 = 1.0f + alpha;
    const float outer = 0.5f * (1.0f - cosine) / a0;
    return {outer, (1.0f - cosine) / a0, outer, -2.0f * cosine / a0, (1.0f - alpha) / a0};
}

const BiquadCoeffs smoother = designSmoother();

/// Filters the values, continued before their start by mirroring, and returns the result back to front.
Window filterAndReverse(const Window& values, float y1, float y2) noexcept
{
    float x1 = 2.0f * values[0] - values[2];
    float x2 = 2.0f * values[0] - values[1];
    Window reversed;
    auto out = reversed.rbegin();
    for (const float x : values) {
        const float y = smoother.b0 * x + smoother.b1 * x1 + smoother.b2 * x2 - smoother.a1 * y1 - smoother.a2 * y2;
        x2 = std::exchange(x1, x);
        y2 = std::exchange(y1, y);
        *out++ = y;
    }
    return reversed;
}

/// Forwards and then backwards, so that peaks stay where they are.
Window smooth(const Window& values) noexcept
{
    const Window forward = filterAndReverse(values, 0.0f, 0.0f);
    return filterAndReverse(forward, forward[0], forward[1]);
}

float medianOf(Window values) noexcept
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

SlidingMedian::Result SlidingMedian::push(float value) noexcept
{
    // Once a +0 has left the picker as it found it, every further +0 would too, with the same result. Only a push
    // moves the state behind the multiplier, and a reset forgets the settling with it.
    const bool positiveZero = std::bit_cast<std::uint32_t>(value) == 0;
    if (!positiveZero) {
        settled.reset();
        return advance(value);
    }
    if (settled && settled->multiplierBits == std::bit_cast<std::uint32_t>(multiplier))
        return settled->result;
    const auto before = bitsOfState();
    const Result result = advance(value);
    if (bitsOfState() == before)
        settled = Settled{std::bit_cast<std::uint32_t>(multiplier), result};
    else
        settled.reset();
    return result;
}

SlidingMedian::StateBits SlidingMedian::bitsOfState() const noexcept
{
    StateBits bits;
    std::ranges::transform(window, bits.begin(), [](float x) { return std::bit_cast<std::uint32_t>(x); });
    const std::array<float, 4> rest{excess, previousExcess, heldRatio, multiplier};
    std::ranges::transform(rest, bits.begin() + window.size(), [](float x) { return std::bit_cast<std::uint32_t>(x); });
    return bits;
}

SlidingMedian::Result SlidingMedian::advance(float value) noexcept
{
    std::shift_left(window.begin(), window.end(), 1);
    window.back() = value;

    const Window smoothed = smooth(window);
    const float current = smoothed[smoothed.size() - 2];
    const float mean = std::accumulate(smoothed.begin(), smoothed.end(), 0.0f) / static_cast<float>(smoothed.size());
    const float median = medianOf(smoothed);
    const float rise = current - median;

    const float olderExcess = std::exchange(previousExcess, std::exchange(excess, rise - multiplier * mean));
    const bool risesMost = previousExcess > olderExcess && previousExcess > excess;
    const bool isPeak = risesMost && previousExcess > 0.0f;
    const Result result{current, multiplier * mean + median, isPeak, heldRatio, risesMost};

    const float ratio = mean > 0.0f ? rise / mean : rise > 0.0f ? -noRatio : noRatio;
    if (excess <= 0.0f)
        heldRatio = noRatio;
    else
        heldRatio = previousExcess > 0.0f && !isPeak ? std::max(heldRatio, ratio) : ratio;
    return result;
}

} // namespace bt6::dsp
