/*
 * Turns mono audio into the 44100 Hz clip that measurements start from, by two separate routes.
 * `prepareAnalysisInput` checks and limits its input, resamples it with the filter defined here
 * and cuts at the steepest rise in level. `prepareHitAudio` uses the resampler from `dsp` and cuts
 * shortly before a share of the peak is first reached. Both trim before they scale, and both
 * return an empty clip for silence.
 */
#include "library/features/AnalysisAudio.h"

#include "dsp/math/Levels.h"
#include "dsp/resample/Resampler.h"
#include "dsp/resample/WindowedSinc.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace bt6::lib {

namespace {

/// A Kaiser-windowed sinc filter that runs at the least common multiple of the two rates.
class PolyphaseFilter {
public:
    // `half` is computed from `up` and `down`, so the members must stay declared in that order.
    // 48000 Hz has the divisor 300 in common with 44100, which gives up 147, down 160, half 1600
    // and 3201 taps.
    explicit PolyphaseFilter(int rate)
        : up(analysisRate / std::gcd(rate, analysisRate)), down(rate / std::gcd(rate, analysisRate)),
          half(zeroCrossings * std::max(up, down))
    {
        std::vector<double> exact;
        for (std::int64_t t = -half; t <= half; ++t)
            exact.push_back(tapAt(static_cast<double>(t)));
        const double sum = std::accumulate(exact.begin(), exact.end(), 0.0);
        // The taps sum to `up` and not to 1, because just one in `up` places on the common grid
        // holds an input sample.
        for (const double tap : exact)
            taps.push_back(static_cast<float>(tap / sum) * static_cast<float>(up));
    }

    std::vector<float> run(std::span<const float> input) const
    {
        std::vector<float> output((up * std::ssize(input) + down - 1) / down);
        for (std::int64_t i = 0; i < std::ssize(output); ++i) {
            // Output `i` lies at `i * down` on the common grid and input `k` at `k * up`. `first`
            // rounds up and `last` rounds down, which keeps the tap index within 0 to `2 * half`.
            const std::int64_t centre = i * down;
            const std::int64_t first = std::max<std::int64_t>(0, (centre - half + up - 1) / up);
            const std::int64_t last = std::min<std::int64_t>((centre + half) / up, std::ssize(input) - 1);
            float sum = 0.0f;
            for (std::int64_t k = first; k <= last; ++k)
                sum = std::fma(input[k], taps[half + centre - k * up], sum);
            output[i] = sum;
        }
        return output;
    }

private:
    static constexpr std::int64_t zeroCrossings = 10;
    static constexpr double beta = 5.0, besselOfBeta = 27.23987182360445;

    double tapAt(double t) const
    {
        const auto period = static_cast<double>(std::max(up, down));
        const double phase = std::numbers::pi * t / period, position = t / static_cast<double>(half);
        const double window = dsp::besselI0(beta * std::sqrt(std::max(0.0, 1.0 - position * position))) / besselOfBeta;
        // At zero the sinc would be 0/0, so its limit of 1 is put in.
        return window * (t == 0.0 ? 1.0 : std::sin(phase) / phase) / period;
    }

    std::int64_t up, down, half;
    std::vector<float> taps;
};

} // namespace

std::vector<float> resampleForAnalysis(std::span<const float> audio, int rate)
{
    if (rate < lowestAnalysisInputRate || rate > highestAnalysisInputRate)
        throw std::invalid_argument("analysis sample rate outside 1000..384000");
    // Exactly five seconds still pass. The checks precede the shortcut below, so they also hold
    // for audio that needs no resampling.
    if (std::ssize(audio) > longestAnalysisInputSeconds * rate)
        throw std::invalid_argument("analysis resampling input exceeds five seconds");
    if (!std::ranges::all_of(audio, [](float sample) { return std::isfinite(sample); }))
        throw std::invalid_argument("nonfinite analysis input");
    if (audio.empty() || rate == analysisRate)
        return {audio.begin(), audio.end()};
    return PolyphaseFilter(rate).run(audio);
}

std::size_t findAnalysisOnset(std::span<const float> audio) noexcept
{
    constexpr std::size_t frameLength = 22, lead = 88;
    // Also ensures that the first frame is complete when `levelAt(0)` reads it.
    if (audio.size() < lead)
        return 0;

    const auto levelAt = [&](std::size_t start) {
        return std::sqrt(dsp::sumOfSquares(audio.subspan(start, frameLength)) / frameLength + 1e-20);
    };
    std::size_t onset = 0;
    double previous = levelAt(0), steepest = -HUGE_VAL;
    for (std::size_t start = frameLength; start + frameLength <= audio.size(); start += frameLength) {
        const double level = levelAt(start);
        if (level - previous > steepest) {
            steepest = level - previous;
            onset = start;
        }
        previous = level;
    }
    // A rise at sample 220 gives 132; one at 66 gives 0, where a plain subtraction would wrap
    // around.
    return onset - std::min(onset, lead);
}

std::vector<float> prepareAnalysisInput(std::span<const float> audio, int rate)
{
    constexpr std::size_t longest = 2 * analysisRate;
    constexpr float silence = 1e-9f;

    std::vector<float> clip = resampleForAnalysis(audio, rate);
    clip.erase(clip.begin(), clip.begin() + static_cast<std::ptrdiff_t>(findAnalysisOnset(clip)));
    const float peak = dsp::peakAbs(clip);
    if (peak < silence)
        return {};
    clip.resize(std::min(clip.size(), longest));
    for (float& sample : clip)
        sample /= peak;
    return clip;
}

std::vector<float> toAnalysisRate(std::span<const float> audio, int rate)
{
    constexpr int filterLength = 64;
    return dsp::resampleBuffer(audio, rate, analysisRate, filterLength);
}

std::vector<float> prepareHitAudio(std::span<const float> audio, int rate, std::size_t cap)
{
    constexpr float onsetShare = 0.1f;
    constexpr int lead = 32;
    if (audio.empty() || rate < 1)
        return {};

    std::vector<float> hit = toAnalysisRate(audio, rate);
    const int onset = dsp::firstReaching(hit, onsetShare * dsp::peakAbs(hit));
    hit.erase(hit.begin(), hit.begin() + std::max(0, onset - lead));
    if (cap > 0)
        hit.resize(std::min(hit.size(), cap));

    // Taken after the cap, which may have removed the loudest sample. A peak of zero makes the
    // gain infinite, and that is how silence is recognised.
    const float gain = 1.0f / dsp::peakAbs(hit);
    if (!std::isfinite(gain))
        return {};
    for (float& sample : hit)
        sample *= gain;
    return hit;
}

} // namespace bt6::lib
