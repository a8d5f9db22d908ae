/*
 * Makes signals for tests and measures signals. The makers are repeatable: noise depends on its
 * arguments alone, and decayingNoise and otherSnare are shaped from it. Among the measures,
 * errorDb rests on rmsDb and that on rms, so they share one floor for silence.
 */
#include "support/Signals.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>

namespace bt6::test {
namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;
// Added to the mean square before the logarithm, so silence reads -300 dB and not minus infinity.
constexpr double silentEnergy = 1e-30;

} // namespace

Signal noise(std::size_t length, std::uint32_t seed, float amplitude)
{
    std::mt19937 random(seed);
    Signal signal(length);
    // Maps the generator's 32-bit range onto -1 to 1 before scaling: 0 gives -1 and 2^31 gives 0.
    for (auto& sample : signal)
        sample = amplitude * static_cast<float>(static_cast<double>(random()) / 2147483648.0 - 1.0);
    return signal;
}

Signal decayingNoise(std::size_t length, std::uint32_t seed)
{
    auto signal = noise(length, seed);
    // Falls towards e^-8 at the end, about 70 dB down, whatever the length.
    for (std::size_t i = 0; i < length; ++i)
        signal[i] *= std::exp(-8.0f * static_cast<float>(i) / static_cast<float>(length));
    return signal;
}

Signal otherSnare(std::size_t length, double sampleRate)
{
    const auto rattle = noise(length, 37, 1.0f);
    Signal signal(length);
    double phase = 0.0, lowPassed = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // The pitch falls from 225 towards 185 Hz, so the phase is summed step by step; the sine
        // of 2 pi f t with a changing f would sound another pitch.
        phase += twoPi * (185.0 + 40.0 * std::exp(-t / 0.01)) / sampleRate;
        lowPassed += 0.5 * (rattle[i] - lowPassed);
        signal[i] = static_cast<float>(0.6 * std::exp(-t / 0.07) * std::sin(phase) + 0.7 * std::exp(-t / 0.11) * lowPassed);
    }
    return signal;
}

Signal sine(std::size_t length, double hz, double sampleRate, float amplitude)
{
    Signal signal(length);
    for (std::size_t i = 0; i < length; ++i)
        signal[i] = amplitude * static_cast<float>(std::sin(twoPi * hz * static_cast<double>(i) / sampleRate));
    return signal;
}

void addBurst(Signal& signal, std::int64_t centre, double hz, double sampleRate)
{
    // 4 ms to each side: 176 samples at 44.1 kHz, so 353 in all with the centre.
    const auto half = static_cast<std::int64_t>(0.004 * sampleRate);
    for (std::int64_t i = -half; i <= half; ++i) {
        const double envelope = 0.25 + 0.25 * std::cos(std::numbers::pi * static_cast<double>(i) / half);
        // The envelope is 0.5 at the centre and 0 at both edges, so the burst adds no click. at()
        // throws when the burst runs over either end of the signal.
        signal.at(centre + i) += static_cast<float>(envelope * std::cos(2.0 * std::numbers::pi * hz * i / sampleRate));
    }
}

Signal delayed(std::span<const float> signal, std::size_t samples)
{
    Signal result(signal.size());
    // A delay as long as the signal or longer leaves only silence.
    for (std::size_t i = samples; i < signal.size(); ++i)
        result[i] = signal[i - samples];
    return result;
}

float peak(std::span<const float> signal)
{
    float largest = 0.0f;
    for (const float sample : signal)
        largest = std::max(largest, std::abs(sample));
    return largest;
}

double rms(std::span<const float> signal)
{
    double energy = 0.0;
    for (const double sample : signal)
        energy += sample * sample;
    return signal.empty() ? 0.0 : std::sqrt(energy / static_cast<double>(signal.size()));
}

double rmsDb(std::span<const float> signal)
{
    const double level = rms(signal);
    return 10.0 * std::log10(level * level + silentEnergy);
}

double errorDb(std::span<const float> actual, std::span<const float> expected)
{
    // Infinity fails any finite upper bound that a test sets on the error.
    if (actual.size() != expected.size())
        return std::numeric_limits<double>::infinity();
    Signal difference(actual.size());
    std::ranges::transform(actual, expected, difference.begin(), std::minus{});
    // Relative to the expected level: an error of a hundredth of its amplitude gives -40.
    return rmsDb(difference) - rmsDb(expected);
}

double amplitudeAt(std::span<const float> signal, double hz, double sampleRate)
{
    const auto length = static_cast<double>(signal.size());
    std::complex<double> sum;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const auto time = static_cast<double>(i);
        // A Hann window, whose mean is 1/2, keeps other frequencies from leaking in. A sine holds
        // half its amplitude at +hz, so the sum comes to about amplitude * length / 4, which the
        // factor 4 undoes: 0.5 over 1000 samples sums to 125, and 4 * 125 / 1000 = 0.5.
        const double window = 0.5 - 0.5 * std::cos(twoPi * time / length);
        sum += window * signal[i] * std::polar(1.0, -twoPi * hz * time / sampleRate);
    }
    return 4.0 * std::abs(sum) / length;
}

bool allFinite(std::span<const float> signal)
{
    return std::ranges::all_of(signal, [](float sample) { return std::isfinite(sample); });
}

} // namespace bt6::test
