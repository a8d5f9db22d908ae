/*
 * Renders synthesised hits and holds them against the curves computed for the same settings.
 * plainTone supplies the record, SynthOneHit::update renders it, and the assertions read the
 * samples, peaks and envelope left in that object. A later update on the same object overwrites
 * them, so a level is measured before the next render. The spectrum test needs no hit and feeds a
 * generated sine to the analysis functions.
 */
#include "ui/synthed/logic/SynthCurves.h"
#include "ui/synthed/logic/SynthOneHit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace bt6::ui::synthed::logic {
namespace {

/// A tone that only the main filter shapes: no pitch movement, noise, drive, click or velocity routing.
state::LaneSynthState plainTone(double hz)
{
    state::LaneSynthState tone;
    tone.wave = 4;
    tone.freqHz = static_cast<float>(hz);
    tone.dropPct = 0.0f;
    tone.sweepPct = 0.0f;
    tone.driveDb = 0.0f;
    tone.noisePct = 0.0f;
    tone.clickPct = 0.0f;
    tone.velCutoffPct = 0.0f;
    tone.attackMs = 0.0f;
    tone.decayMs = 500.0f;
    return tone;
}

// Ten times the logarithm of the mean square equals twenty times that of the RMS, so no root is
// taken: a full-scale sine has a mean square of 0.5 and gives about -3 dB. Pure silence gives
// minus infinity, and an empty span would divide zero by zero.
double rmsDb(std::span<const float> samples)
{
    double sum = 0.0;
    for (const float s : samples)
        sum += static_cast<double>(s) * s;
    return 10.0 * std::log10(sum / static_cast<double>(samples.size()));
}

TEST(SynthOneHit, TheRenderedToneFollowsTheFilterPlot)
{
    constexpr double rate = 48000.0;
    SynthOneHit hit;
    const auto steadyLevel = [&](const state::LaneSynthState& record) {
        hit.update(record, 100.0, rate, 1);
        // 100 ms into the hit, past the filter's settling; the envelope is the same in every render.
        return rmsDb(std::span<const float>(hit.solidLeft).subspan(4800, 4800));
    };
    auto open = plainTone(1000.0);
    open.filterMode = 0;
    open.cutoffHz = 18000.0f;
    open.resoPct = 0.0f;
    const double openDb = steadyLevel(open);
    for (const std::uint8_t mode : {0, 1, 2}) {
        for (const float cutoff : {500.0f, 1000.0f, 2000.0f}) {
            auto shaped = open;
            shaped.filterMode = mode;
            shaped.cutoffHz = cutoff;
            // Subtracting the open render on both sides cancels the oscillator level and the
            // envelope, which leaves the filter's own gain at the 1000 Hz tone.
            const double expected = mainFilterDb(shaped, 1000.0, rate, -1.0) - mainFilterDb(open, 1000.0, rate, -1.0);
            EXPECT_NEAR(steadyLevel(shaped) - openDb, expected, 0.5) << int(mode) << " " << cutoff;
        }
    }
}

TEST(SynthOneHit, AFullScaleSineOnABinReadsZeroDecibels)
{
    dsp::Fft fft(SynthOneHit::fftOrder);
    std::vector<float> sine(8192);
    // Bin 300 means 300 whole cycles in 8192 samples, or 1757.8 Hz at the 48000 Hz used below, so
    // the tone sits on the centre of one bin.
    constexpr int bin = 300;
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * bin * static_cast<double>(i) / 8192.0));
    const auto db = oneHitSpectrumDb(sine, fft);
    ASSERT_EQ(db.size(), 4097u);
    EXPECT_NEAR(db[bin], 0.0, 0.1);
    EXPECT_LT(db[bin + 20], -60.0);

    const auto columns = logFrequencyColumns(db, 48000.0, 400, 20.0, 20000.0);
    EXPECT_NEAR(*std::ranges::max_element(columns), 0.0, 0.2);
    EXPECT_EQ(logFrequencyColumns(std::vector<float>(1), 48000.0, 3, 20.0, 20000.0), std::vector<float>(3, -84.0f));
}

TEST(SynthOneHit, MeasuresSilenceAndLimitsItsRate)
{
    auto silent = plainTone(100.0);
    silent.velRangeMinPct = 100.0f; // neither hit is loud enough to fire
    silent.velRangeMaxPct = 100.0f;
    SynthOneHit hit;
    // A rate of zero falls back to 44100 Hz, and the 192000 Hz asked for further down is held to
    // 96000 Hz.
    hit.update(silent, 100.0, 0.0, 7);
    EXPECT_EQ(hit.sampleRate, 44100.0);
    EXPECT_EQ(hit.seed, 7u);
    EXPECT_EQ(hit.ghostTail, 0);
    EXPECT_EQ(hit.ghostPeakDb, SynthOneHit::silentDb);

    hit.update(plainTone(100.0), 100.0, 192000.0, 1);
    EXPECT_EQ(hit.sampleRate, 96000.0);
    EXPECT_GT(hit.solidPeakDb, hit.ghostPeakDb);
    EXPECT_EQ(*std::ranges::max_element(hit.envelope), 1.0f);

    auto longest = plainTone(100.0);
    longest.attackMs = 30.0f;
    longest.decayMs = 500.0f;
    longest.noiseDecayMs = 500.0f;
    EXPECT_EQ(oneHitLength(longest, 96000.0), 280511);
}

} // namespace
} // namespace bt6::ui::synthed::logic
