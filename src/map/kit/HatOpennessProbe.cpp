/*
 * Measures each position by reading the hat's stem around it, bringing that down to the analysis
 * rate and handing the analyzer a stretch from 20 ms before the hit to 270 ms after it. The result
 * has one value per position, in the same order, and `notMeasurable` wherever no measurement was
 * made.
 */
#include "map/kit/HatOpennessProbe.h"

#include "core/Lane.h"
#include "dsp/articulation/HitAnalyzer.h"
#include "dsp/math/Rounding.h"
#include "dsp/resample/StereoDecimator.h"
#include "engine/audition/OriginalAuditionCache.h"

namespace bt6::map {
namespace {

constexpr double secondsBefore = 0.02;
constexpr double secondsAfter = 0.27;

/// Analysis samples read on either side for the decimator to settle in.
constexpr std::int64_t filterMargin = 512;

} // namespace

std::vector<float> HatOpennessProbe::operator()(std::span<const std::int64_t> positions,
                                                const std::atomic<bool>& cancel) const
{
    const int factor = std::max(decimation, 1);
    const double analysisRate = double{sampleRate} / factor;
    const std::int64_t before = dsp::roundHalfUp(secondsBefore * analysisRate);
    const std::int64_t after = dsp::roundHalfUp(secondsAfter * analysisRate);

    dsp::HitAnalyzer analyzer;
    analyzer.prepare(analysisRate);
    analyzer.setSensitivity(hatThreshold);
    analyzer.model = model.get();

    std::vector<float> audio;
    const auto measure = [&](std::int64_t position) {
        // Near the start the read begins at 0 and gets shorter by as much. With a factor of 1 at
        // 44100, position 1000 would begin at -394, so 13419 frames are read from 0.
        const auto start = std::max<std::int64_t>(0, position - factor * (before + filterMargin));
        const auto frames = position + factor * (after + filterMargin) - start;
        cache.readRange(core::lanes::Hat, start, frames, audio, &cancel);
        // A frame holds two values, one per channel.
        if (std::ssize(audio) < 2 * frames)
            return dsp::HitAnalyzer::notMeasurable;

        const auto [samples, firstIndex] = dsp::StereoDecimator::run(audio, start, sampleRate, factor);
        const auto hit = position / factor - firstIndex;
        // The whole stretch must lie inside the samples, or the iterators below would run past
        // their ends.
        if (hit < before || hit + after > std::ssize(samples))
            return dsp::HitAnalyzer::notMeasurable;
        return analyzer.analyze(core::lanes::Hat, {samples.begin() + (hit - before), samples.begin() + (hit + after)},
                                before);
    };

    std::vector<float> values(positions.size(), dsp::HitAnalyzer::notMeasurable);
    // Cancelling stops before the next position, and those not reached keep `notMeasurable`.
    for (std::size_t i = 0; i < positions.size() && !cancel; ++i)
        if (positions[i] >= 0)
            values[i] = measure(positions[i]);
    return values;
}

} // namespace bt6::map
