/*
 * Checks the pure functions behind the synth editor's drawings and layout against values worked
 * out by hand. The curve tests fill a lane's synth record, ask for pitch, filter, envelope or
 * velocity values and compare them with closed formulas. The drag tests go the other way, from a
 * pointer position on a plot to a parameter value, and expect an empty result when the plot has no
 * area. The grid tests compare rectangles at the design size, at a scaled size and at a larger
 * adaptive size.
 */
#include "ui/synthed/logic/EditorGrid.h"
#include "ui/synthed/logic/SynthCurves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bt6::ui::synthed::logic {
namespace {

TEST(SynthCurves, PitchFollowsDropAndThePitchEnvelope)
{
    state::LaneSynthState flat;
    flat.dropPct = 0.0f;
    flat.pitchEnvSt = 0.0f;
    EXPECT_EQ(pitchOffsetAt(flat, 0.0), 0.0);

    auto dropped = flat;
    dropped.dropPct = 100.0f;
    dropped.decayMs = 200.0f;
    // A full drop starts at 3.5 times the base frequency, about 21.69 semitones up.
    EXPECT_NEAR(pitchOffsetAt(dropped, 0.0), 12.0 * std::log2(3.5), 1e-9);
    const double tau = 200.0 * 0.1419753;
    // The drop decays in frequency ratio, not in semitones: after one time constant, about 28.4
    // ms, the ratio is 1 + 2.5 / e = 1.92, or about 11.3 semitones.
    EXPECT_NEAR(pitchOffsetAt(dropped, tau), 12.0 * std::log2(1.0 + 2.5 * std::exp(-1.0)), 1e-4);

    auto swept = flat;
    swept.pitchEnvSt = 12.0f;
    swept.pitchEnvMs = 60.0f;
    // The pitch envelope decays in semitones and is down to exp(-3), about 5 %, at its set time:
    // 12 becomes roughly 0.6.
    EXPECT_NEAR(pitchOffsetAt(swept, 60.0), 12.0 * std::exp(-3.0), 1e-9);
}

TEST(SynthCurves, TheMainFilterPairHasItsSlopesAndResonance)
{
    state::LaneSynthState record;
    record.cutoffHz = 1000.0f;
    record.resoPct = 0.0f;
    constexpr double rate = 48000.0;
    record.filterMode = 0;
    EXPECT_NEAR(mainFilterDb(record, 20.0, rate, -1.0), 0.0, 0.01);
    // Half the amplitude at the cutoff, which is what two stages of -3.01 dB each add up to.
    EXPECT_NEAR(mainFilterDb(record, 1000.0, rate, -1.0), -6.02, 0.02);
    record.filterMode = 1;
    EXPECT_NEAR(mainFilterDb(record, 1000.0, rate, -1.0), -6.02, 0.02);
    record.resoPct = 100.0f;
    // Full resonance gives a gain of 25 at the cutoff, about 27.96 dB.
    EXPECT_NEAR(mainFilterDb(record, 1000.0, rate, -1.0), 20.0 * std::log10(25.0), 0.05);
    record.filterMode = 2;
    // Resonance goes back to 0 so that it does not colour the slope measured next.
    record.resoPct = 0.0f;
    EXPECT_LT(mainFilterDb(record, 250.0, rate, -1.0), -47.0); // two octaves below: 24 dB an octave
    record.cutoffHz = 18000.0f;
    // The cutoff is held to 0.45 of the sample rate, here about 14400 Hz instead of 18000. The
    // comparison is exact, so the factor has to be the float 0.45f; the double 0.45 gives a
    // slightly different product.
    EXPECT_EQ(limitedHz(record.cutoffHz, 32000.0), 0.45f * 32000.0);
}

TEST(SynthCurves, NoiseLegBandPassPeaksAtUnity)
{
    state::LaneSynthState record;
    record.noiseMode = 1;
    record.noiseFilterHz = 2000.0f;
    EXPECT_NEAR(biquadDb(noiseLegCoefficients(record, 44100.0), 2000.0, 44100.0), 0.0, 0.01);
    record.noiseMode = 2;
    // The noise leg falls 3.01 dB at its corner, half of what the main pair does.
    EXPECT_NEAR(biquadDb(noiseLegCoefficients(record, 44100.0), 2000.0, 44100.0), -3.01, 0.02);
}

TEST(SynthCurves, EnvelopeAndVelocityLaws)
{
    state::LaneSynthState record;
    record.attackMs = 0.0f;
    record.decayMs = 180.0f;
    // Without an attack the envelope starts at full level, and the zero length must not be divided
    // by.
    EXPECT_EQ(ampEnvelopeAt(record, 0.0), 1.0);
    EXPECT_NEAR(ampEnvelopeAt(record, 180.0), std::exp(-3.0), 1e-12);
    record.attackMs = 10.0f;
    // The attack is a straight line, so 5 of 10 ms gives one half; times before the hit give 0.
    EXPECT_EQ(ampEnvelopeAt(record, 5.0), 0.5);
    EXPECT_EQ(ampEnvelopeAt(record, -1.0), 0.0);

    record.velLevelPct = 100.0f;
    // The level is the velocity raised to the percentage over 100: at 200 % a velocity of 0.5
    // gives 0.25, and at 0 % the velocity has no effect.
    EXPECT_EQ(velocityLaw(record, 0.3).level, 0.3);
    record.velLevelPct = 200.0f;
    EXPECT_NEAR(velocityLaw(record, 0.5).level, 0.25, 1e-12);
    record.velLevelPct = 0.0f;
    EXPECT_EQ(velocityLaw(record, 0.2).level, 1.0);
    record.velCutoffPct = 100.0f;
    EXPECT_NEAR(velocityLaw(record, 0.5).cutoffOctaves, -1.0, 1e-12);
    record.humanizePct = 100.0f;
    EXPECT_EQ(velocityLaw(record, 1.0).humanizeDb, 3.0);
}

TEST(SynthCurves, DragsMapThePointerAndIgnorePlotsWithoutArea)
{
    const auto plot = plotArea(214, 120); // 200 by 98
    ASSERT_EQ(plot.width, 200.0);
    const auto edge = pitchDragAt(plot, PlotArea::left, 0.0);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->timeMs, 20.0);
    EXPECT_EQ(edge->depthSt, 48.0);
    const auto right = responseDragAt(plot, PlotArea::left + plot.width, plot.bottom());
    EXPECT_NEAR(right->khz, 20.0, 1e-9);
    EXPECT_EQ(right->pct, 0.0);
    // A pointer above the plot asks for full level, which is 0 %. One far below is held at the
    // upper end, 200 %.
    EXPECT_EQ(*velocityDragAt(plot, 50.0, -10.0), 0.0);
    EXPECT_EQ(*velocityDragAt(plot, 50.0, 500.0), 200.0);

    state::LaneSynthState record;
    record.attackMs = 1.0f;
    EXPECT_EQ(*decayDragAt(plot, record, PlotArea::left), 2.0);
    EXPECT_EQ(*decayDragAt(plot, record, PlotArea::left + plot.width), 500.0);
    // Full click sits a tenth of the height below the top, not at the edge.
    EXPECT_NEAR(*clickDragAt(plot, PlotArea::top + plot.height * 0.1), 100.0, 1e-9);
    // 200 px cover 160 ms, so 50 px to the left are -40 ms.
    EXPECT_EQ(*timelineDragMs(plot, 160.0, -50.0), -40.0);

    // The margins take 14 px across and 22 px down, so the first plot has no width and the second
    // no height.
    for (const auto empty : {plotArea(14, 120), plotArea(214, 22)}) {
        EXPECT_FALSE(pitchDragAt(empty, 7.0, 5.0));
        EXPECT_FALSE(responseDragAt(empty, 7.0, 5.0));
        EXPECT_FALSE(clickDragAt(empty, 5.0));
        EXPECT_FALSE(decayDragAt(empty, record, 7.0));
        EXPECT_FALSE(velocityDragAt(empty, 7.0, 5.0));
        EXPECT_FALSE(timelineDragMs(empty, 160.0, 50.0));
    }
}

TEST(EditorGrid, SecondRowsShareTheirWidthByWhatEachWants)
{
    const juce::Rectangle<int> row(8, 0, 150, 54);
    const std::vector<int> widths{84, 0, 0};
    EXPECT_EQ(secondRowSlot(row, widths, 0), juce::Rectangle<int>(8, 0, 50, 54)); // the others have no spare room
    const juce::Rectangle<int> wide(0, 0, 240, 54);
    // The first slot gets 92 px and the others share the remaining 148, so the slots fill all 240.
    EXPECT_EQ(secondRowSlot(wide, widths, 0).getWidth(), 92);
    EXPECT_EQ(secondRowSlot(wide, widths, 1).getWidth() + secondRowSlot(wide, widths, 2).getWidth(), 148);
    EXPECT_TRUE(secondRowSlot(wide, widths, 3).isEmpty());
    // A card too low for its fixed parts gets a view of height 0, not a negative one.
    EXPECT_EQ(cardRegions(0, 200, 100).view.getHeight(), 0);
    EXPECT_TRUE(cardRegions(0, 200, 290).footer.isEmpty());
}

TEST(EditorGrid, DesignAndAdaptiveLayouts)
{
    const auto design = editorLayout(designWidth, designHeight, true);
    EXPECT_EQ(design.scope, juce::Rectangle<int>(18, 54, 1000, 140));
    EXPECT_EQ(design.cards[3], juce::Rectangle<int>(834, 206, 360, 290));
    EXPECT_EQ(design.header[9].getRight(), 1462);
    EXPECT_EQ(design.chevrons[0], juce::Rectangle<int>(218, 211, 12, 22));
    EXPECT_EQ(editorLayout(designWidth, designHeight, false).cards[6].getRight(), 1462);
    EXPECT_TRUE(editorLayout(designWidth, designHeight, false).cards[7].isEmpty());

    const auto scaled = editorLayout(1110, 633, true);
    // 1110 by 633 is three quarters of the design size: the scope's 18, 54, 1000, 140 become 13.5,
    // 40.5, 750, 105, with the halves rounded up.
    EXPECT_EQ(scaled.scope, juce::Rectangle<int>(14, 41, 750, 105));

    const auto adaptive = editorLayout(1920, 1080, true);
    // Here the margin stays 18 px instead of growing with the window: 1868 + 34 = 1902 = 1920 -
    // 18.
    EXPECT_EQ(adaptive.header[9], juce::Rectangle<int>(1868, 14, 34, 34));
    EXPECT_EQ(adaptive.spectrum.getRight(), 1902);
    for (const auto& card : adaptive.cards)
        EXPECT_EQ(card.getY(), 1080 - 264);
    EXPECT_EQ(adaptive.cards[7].getRight(), 1902);
    EXPECT_EQ(adaptiveEditorLayout(1480, 844, true).scope.getWidth(), 1000);
    const auto noMorph = editorLayout(1920, 1080, false);
    // Without the morph card the seventh card reaches the right margin, so no gap is left.
    EXPECT_EQ(noMorph.cards[6].getRight(), 1902);
    EXPECT_TRUE(noMorph.cards[7].isEmpty());
}

} // namespace
} // namespace bt6::ui::synthed::logic
