/*
 * Checks which drums a stroke's added band energy may pass for. Each generated stroke is placed
 * after silence, measured over its first 20 ms, and the resulting measure is put to the drum test
 * once for each drum that must accept or refuse it.
 */
#include "dsp/detect/spectral/DrumSpectrum.h"

#include "drums/Stroke.h"

#include <gtest/gtest.h>

#include <vector>

namespace bt6::dsp {
namespace {

constexpr float rate = 44100.0f;
constexpr int span = 882;
// The 1764 frames before the stroke are 40 ms of silence, so whatever the bands gain comes from
// the stroke alone.
constexpr int onset = 2 * span;

/// What a stroke of the generator's drum adds over the bands of a lane in its first 20 ms, heard out of silence.
StrokeBands::Measure strokeOf(drums::Stroke stroke)
{
    const std::vector<float> audio = drums::render(stroke, rate);
    std::vector<float> window(onset + span, 0.0f);
    // A render shorter than 882 samples is copied whole and the rest of the window stays zero.
    std::copy_n(audio.begin(), std::min<std::size_t>(audio.size(), span), window.begin() + onset);
    StrokeBands bands;
    bands.prepare(rate);
    return bands.measure(window, onset, span);
}

TEST(DrumSpectrum, TellsADrumsStrokeFromTheOtherDrumsThatALaneHearsFirst)
{
    using enum LaneDrum;
    // The snare rows require no drum to accept them, only that Kick and Hat refuse; loud and soft
    // versions keep the verdict from resting on level.
    const struct {
        const char* what;
        drums::Stroke stroke;
        std::vector<LaneDrum> asDrum, notAsDrum;
    } cases[]{
        {"a loud kick", {.drum = drums::Drum::Kick, .force = 0.95f}, {Kick}, {Hat}},
        {"a soft kick", {.drum = drums::Drum::Kick, .force = 0.2f}, {Kick}, {Hat}},
        {"a loud snare", {.drum = drums::Drum::Snare, .force = 0.9f}, {}, {Kick, Hat}},
        {"a ghost note", {.drum = drums::Drum::Snare, .force = 0.2f}, {}, {Kick, Hat}},
        {"a closed hi-hat", {.drum = drums::Drum::HiHat, .force = 0.7f}, {Hat}, {Kick}},
    };
    for (const auto& [what, stroke, asDrum, notAsDrum] : cases) {
        const StrokeBands::Measure measure = strokeOf(stroke);
        EXPECT_TRUE(addsAsDrum(Unknown, measure)) << what;
        for (const LaneDrum drum : asDrum)
            EXPECT_TRUE(addsAsDrum(drum, measure)) << what << " as drum " << static_cast<int>(drum);
        for (const LaneDrum drum : notAsDrum)
            EXPECT_FALSE(addsAsDrum(drum, measure)) << what << " as drum " << static_cast<int>(drum);
    }
}

TEST(DrumSpectrum, WhatAddsNothingCouldBeAnyDrum)
{
    const StrokeBands::Measure silence;
    for (const LaneDrum drum : {LaneDrum::Kick, LaneDrum::Hat})
        EXPECT_TRUE(addsAsDrum(drum, silence)) << static_cast<int>(drum);
}

} // namespace
} // namespace bt6::dsp
