/*
 * Synthesizes a drum sound by adding layers into one mono buffer: steady resonances that swell,
 * head modes that glide down in pitch, and bursts of filtered noise. The layers simply add up, but
 * saturate bends whatever is there so far, and finish comes last, since it sets the peak and gives
 * the buffer away. Random numbers come from the caller's Dice, so equal seeds give equal sounds.
 */
#include "drums/Sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

namespace bt6::drums {
namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;
constexpr double highestFractionOfRate = 0.47;

/// A layer is rendered for this many of its decay times, to -90 dB.
constexpr double decaysRendered = 1.5;

double decayPerSample(double decaySeconds, double rate)
{
    // Repeated for decaySeconds, the factor comes to 0.001: with 0.5 s at 44100 Hz, that is 22050
    // multiplications to reach -60 dB.
    return std::pow(0.001, 1.0 / (decaySeconds * rate));
}

/// Two-pole Butterworth filter in state-variable form.
class Filter {
public:
    // The tangent runs to infinity at half the rate, so the cutoff is held at 0.47 of the rate,
    // 20727 Hz at 44100.
    Filter(double hz, double rate) : g(std::tan(std::numbers::pi * std::min(hz / rate, highestFractionOfRate))) {}

    double highPass(double x) { return step(x).high; }
    double lowPass(double x) { return step(x).low; }

private:
    struct Outputs {
        double high, low;
    };

    // Advances the filter by one sample, so take only one of the two outputs per sample from a
    // filter. `high` is solved directly from the state, which leaves no sample of delay in the
    // feedback.
    Outputs step(double x)
    {
        constexpr double damping = std::numbers::sqrt2;
        const double high = (x - (damping + g) * s1 - s2) / (1.0 + g * (damping + g));
        const double band = g * high + s1;
        const double low = g * band + s2;
        s1 = g * high + band;
        s2 = g * band + low;
        return {high, low};
    }

    double g;
    double s1 = 0.0, s2 = 0.0;
};

/// Several modes side by side, so that the compiler can run them in vector registers.
class ModeGroup {
public:
    static constexpr std::size_t size = 16;

    // Pass at most `size` modes. Unused places, and modes too close to half the rate, stay zero
    // and add silence.
    ModeGroup(std::span<const Mode> modes, double rate)
    {
        for (std::size_t i = 0; i < modes.size(); ++i) {
            const Mode& mode = modes[i];
            if (mode.hz > highestFractionOfRate * rate)
                continue;
            const double radius = decayPerSample(mode.decaySeconds, rate), angle = twoPi * mode.hz / rate;
            // Each mode is a vector turning in the complex plane. Its imaginary part, level times
            // the sine of the phase, is the output, and one complex multiplication both turns and
            // shrinks it.
            re[i] = static_cast<float>(mode.level * std::cos(mode.phase));
            im[i] = static_cast<float>(mode.level * std::sin(mode.phase));
            turnRe[i] = static_cast<float>(radius * std::cos(angle));
            turnIm[i] = static_cast<float>(radius * std::sin(angle));
            seconds = std::max(seconds, decaysRendered * mode.decaySeconds);
        }
    }

    float next()
    {
        const float sum = std::reduce(im.begin(), im.end());
        for (std::size_t i = 0; i < size; ++i) {
            const float turned = re[i] * turnRe[i] - im[i] * turnIm[i];
            im[i] = re[i] * turnIm[i] + im[i] * turnRe[i];
            re[i] = turned;
        }
        return sum;
    }

    double seconds = 0.0;

private:
    std::array<float, size> re{}, im{}, turnRe{}, turnIm{};
};

std::size_t framesWithin(double seconds, double rate, std::size_t limit)
{
    return std::min(static_cast<std::size_t>(seconds * rate), limit);
}

float largestMagnitude(std::span<const float> values)
{
    float largest = 0.0f;
    for (const float value : values)
        largest = std::max(largest, std::abs(value));
    return largest;
}

} // namespace

Sound::Sound(double sampleRate, double seconds) : rate(sampleRate), samples(static_cast<std::size_t>(seconds * rate)) {}

void Sound::addModes(std::span<const Mode> modes, double riseSeconds)
{
    // Built apart from `samples`, so that the rise below shapes only the new layer. Its factor is
    // 1 - exp(-t / riseSeconds): 0 at the first sample and 63 % after riseSeconds.
    std::vector<float> layer(samples.size());
    for (std::size_t first = 0; first < modes.size(); first += ModeGroup::size) {
        ModeGroup group(modes.subspan(first, std::min(ModeGroup::size, modes.size() - first)), rate);
        for (float& value : std::span(layer).first(framesWithin(group.seconds, rate, layer.size())))
            value += group.next();
    }
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] += layer[i] * static_cast<float>(-std::expm1(-static_cast<double>(i) / (riseSeconds * rate)));
}

void Sound::addHead(std::span<const Mode> modes, double bend, double bendSeconds)
{
    const double relax = std::exp(-1.0 / (bendSeconds * rate));
    for (const Mode& mode : modes) {
        const double decay = decayPerSample(mode.decaySeconds, rate);
        double phase = mode.phase, level = mode.level, sharp = bend;
        for (float& value :
             std::span(samples).first(framesWithin(decaysRendered * mode.decaySeconds, rate, samples.size()))) {
            value += static_cast<float>(level * std::sin(phase));
            // The pitch moves with each sample, so the phase is summed up and not turned by a
            // fixed step. A 52 Hz mode with a bend of 1.7 starts at 140.4 Hz and has come down to
            // 84.5 Hz after bendSeconds.
            phase += twoPi * mode.hz * (1.0 + sharp) / rate;
            level *= decay;
            sharp *= relax;
        }
    }
}

void Sound::addNoise(const Burst& burst, Dice& dice, double rattleHz)
{
    constexpr double rattleDepth = 0.45;
    Filter below(burst.lowHz, rate), above(burst.highHz, rate);
    // Uniform noise has a power of 1/3, spread evenly up to half the rate.
    const double toUnitRms = std::sqrt(1.5 * rate / (burst.highHz - burst.lowHz));
    const double decay = decayPerSample(burst.decaySeconds, rate), rise = std::exp(-1.0 / (burst.riseSeconds * rate));

    const auto target = std::span(samples).subspan(framesWithin(burst.delaySeconds, rate, samples.size()));
    // The narrower the band, the more the filters take away and the more is made up: for 90 to 500
    // Hz at a rate of 44100, toUnitRms is the root of 66150 / 410, about 12.7.
    double level = burst.level * toUnitRms, unrisen = 1.0, rattlePhase = 0.0;
    for (float& value : target.first(framesWithin(decaysRendered * burst.decaySeconds, rate, target.size()))) {
        const double noise = above.lowPass(below.highPass(dice.between(-1.0, 1.0)));
        value += static_cast<float>(noise * level * (1.0 - unrisen) * (1.0 + rattleDepth * std::sin(rattlePhase)));
        level *= decay;
        unrisen *= rise;
        rattlePhase += twoPi * rattleHz / rate;
    }
}

void Sound::saturate(double drive)
{
    // The largest peak enters tanh at exactly `drive`, however loud the layers add up. At 1 it
    // becomes 0.76 and a value half as high becomes 0.46, which is 61 % of the peak and no longer
    // 50 %.
    const auto scale = static_cast<float>(drive) / largestMagnitude(samples);
    for (float& value : samples)
        value = std::tanh(scale * value);
}

std::vector<float> Sound::finish(float peak) &&
{
    constexpr double rumbleHz = 18.0;
    Filter rumble(rumbleHz, rate);
    const auto fadeFrames = static_cast<double>(samples.size()) / 5.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Stays at 1 until the last fifth, then falls to exactly 0 at the last sample. Halfway
        // through the fall the squared factor is 0.25.
        const double fade = std::min(1.0, static_cast<double>(samples.size() - 1 - i) / fadeFrames);
        samples[i] = static_cast<float>(rumble.highPass(samples[i]) * fade * fade);
    }
    // Measured after the filter and the fade, as both can change the peak.
    const float largest = largestMagnitude(samples);
    for (float& value : samples)
        value = value / largest * peak;
    return std::move(samples);
}

} // namespace bt6::drums
