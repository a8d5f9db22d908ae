#include "dsp/detect/spectral/RingForecast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace bt6::dsp {
namespace {

TEST(RingForecast, HearsWhatTheRingDoesNotForetellUpTo10MsAfterTheOnsetAtEveryAnalysisRate)
{
    // A tone that decays, foretold by its own past to the sample, and a click of another tone that comes 9 ms after
    // the onset; before it the sound is the ring alone. 96 kHz is the analysis rate of a 768 kHz input.
    for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
        const int onset = static_cast<int>(0.05f * rate);
        std::vector<float> samples(static_cast<std::size_t>(0.08f * rate));
        for (std::size_t n = 0; n < samples.size(); ++n) {
            const double t = static_cast<double>(n) / rate;
            samples[n] = static_cast<float>(0.5 * std::exp(-t / 0.2) * std::sin(2.0 * std::numbers::pi * 180.0 * t));
        }
        const auto click = static_cast<std::size_t>(onset) + static_cast<std::size_t>(0.009f * rate);
        for (std::size_t n = 0; n < static_cast<std::size_t>(0.0005f * rate); ++n)
            samples[click + n] += static_cast<float>(0.2 * std::sin(2.0 * std::numbers::pi * 3000.0 * n / rate));

        RingForecast forecast;
        forecast.prepare(rate);
        const auto measure = forecast.measure(samples, onset);
        EXPECT_GT(measure.ringForetold, 100.0f) << rate;
        EXPECT_GT(measure.unforetold, 10.0f) << rate;

        const std::vector<float> ringAlone(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(click));
        const auto alone = forecast.measure(ringAlone, onset);
        EXPECT_LT(alone.unforetold, 2.0f) << rate << ": the ring alone";
    }
}

TEST(RingForecast, KnowsNothingWithoutARingBeforeTheOnset)
{
    RingForecast forecast;
    forecast.prepare(44100.0f);
    const std::vector<float> silence(4410, 0.0f);
    for (const int onset : {100, 3000}) {
        const auto measure = forecast.measure(silence, onset);
        EXPECT_LT(measure.ringForetold, 0.0f) << onset;
        EXPECT_LT(measure.unforetold, 0.0f) << onset;
    }
}

} // namespace
} // namespace bt6::dsp
