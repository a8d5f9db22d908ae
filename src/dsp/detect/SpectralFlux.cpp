#include "dsp/detect/SpectralFlux.h"

#include "dsp/math/HannWindow.h"
#include "dsp/strip/BlockLevel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace bt6::dsp {

void SpectralFlux::prepare(unsigned order, int windowPeriod)
{
    fft.init(order);
    window.resize(fft.size());
    for (int i = 0; i < std::ssize(window); ++i)
        window[i] = static_cast<float>(hann(i, windowPeriod));
    windowed.resize(fft.size());
    spectrum.resize(fft.bins());
    magnitudes.assign(fft.bins(), 0.0f);
    magnitudesZero = true;
    magnitudesStale = false;
}

void SpectralFlux::reset() noexcept
{
    if (!std::exchange(magnitudesZero, true))
        magnitudesStale = true;
}

void SpectralFlux::zeroStaleMagnitudes() const noexcept
{
    std::ranges::fill(magnitudes, 0.0f);
    magnitudesStale = false;
}

namespace {

/// Bins whose magnitudes, rises and weights are worked out together before they are summed one by one, in order.
constexpr std::size_t binRun = 64;

/// For `count` bins from `first` on, at most `binRun`: each bin's magnitude (stored in `magnitudes`), its rise over the
/// magnitude in `previous` (which starts at bin `first`) and its magnitude weighted by bin number + 1, with the same
/// operations as one bin at a time. The rises go to the first `binRun` of `terms`, the weighted magnitudes after them.
/// Six arguments, so that all of them come in registers.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void measureBins(const Fft::Bin* spectrum, const float* previous, float* magnitudes, int first, int count,
                 float* terms) noexcept
{
    float* const rises = terms;
    float* const weighted = terms + binRun;
    int i = 0;
#if defined(__SSE__)
    using Four = float __attribute__((vector_size(16)));
    for (; i + 4 <= count; i += 4) {
        Four low, high;
        std::memcpy(&low, &spectrum[first + i], sizeof low);
        std::memcpy(&high, &spectrum[first + i + 2], sizeof high);
        const Four real = __builtin_shufflevector(low, high, 0, 2, 4, 6);
        const Four imag = __builtin_shufflevector(low, high, 1, 3, 5, 7);
        const Four magnitude = __builtin_ia32_sqrtps(real * real + imag * imag);
        Four before;
        std::memcpy(&before, previous + i, sizeof before);
        // minps(a, b) is `a < b ? a : b`: std::min(magnitude, before).
        const Four rise = magnitude - __builtin_ia32_minps(before, magnitude);
        const auto bin = static_cast<float>(first + i + 1);
        const Four weight = Four{bin, bin + 1.0f, bin + 2.0f, bin + 3.0f} * magnitude;
        std::memcpy(magnitudes + first + i, &magnitude, sizeof magnitude);
        std::memcpy(rises + i, &rise, sizeof rise);
        std::memcpy(weighted + i, &weight, sizeof weight);
    }
#endif
    for (; i < count; ++i) {
        const Fft::Bin value = spectrum[first + i];
        const float magnitude = std::sqrt(value.real() * value.real() + value.imag() * value.imag());
        rises[i] = magnitude - std::min(magnitude, previous[i]);
        weighted[i] = static_cast<float>(first + i + 1) * magnitude;
        magnitudes[first + i] = magnitude;
    }
}

SpectralFlux::Change measureChange(std::span<const Fft::Bin> spectrum, std::span<float> magnitudes,
                                   bool afterSilence) noexcept
{
    // After silence each run of bins rises over these, whatever `magnitudes` still holds.
    static constexpr std::array<float, binRun> silence{};
    SpectralFlux::Change change;
    std::array<float, 2 * binRun> terms;
    const auto bins = static_cast<int>(spectrum.size());
    for (int first = 0; first < bins; first += static_cast<int>(binRun)) {
        const int count = std::min(static_cast<int>(binRun), bins - first);
        const float* previous = afterSilence ? silence.data() : magnitudes.data() + first;
        measureBins(spectrum.data(), previous, magnitudes.data(), first, count, terms.data());
        for (int i = 0; i < count; ++i) {
            change.flux += terms[i];
            change.highFrequencyContent += terms[binRun + i];
        }
    }
    return change;
}

} // namespace

SpectralFlux::Change SpectralFlux::push(std::span<const float> frame, bool knownSilent) noexcept
{
    // The spectrum of silence is zero in every bin, which neither rises nor weighs anything.
    if (knownSilent || isSilent(frame.first(window.size()))) {
        reset();
        return {};
    }
    const bool afterSilence = std::exchange(magnitudesZero, false);
    // Every bin's magnitude is written below.
    magnitudesStale = false;

    std::transform(window.begin(), window.end(), frame.begin(), windowed.begin(), std::multiplies{});
    fft.forward(windowed, spectrum);

    return measureChange(spectrum, magnitudes, afterSilence);
}

} // namespace bt6::dsp
