/*
 * Tests the bank that turns hits into sounding sample voices, through VoiceRig, which renders any
 * length in blocks. The SteadyVoices tests play constant samples, so an output frame is simply the
 * sum of the voices' gains and can be compared with a number worked out by hand. The others use
 * noise to prove exact copies, or sines to judge pitch, aliasing and stretching by error level.
 * Several tests repeat over block sizes, since results must not depend on where blocks end.
 */
#include "VoiceRig.h"
#include "engine/voices/SampleGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace bt6::engine {
namespace {

using test::Signal;
using test::SignalInstrument;

constexpr double rate = 44100.0;

/// Sample 1 is a steady 1; sample 2, its room partner, a steady 0.25. So the output shows the voices' gains.
struct SteadyVoices : testing::Test {
    // The rig keeps a pointer to this instrument, so changes made here or later in a test take
    // effect at the next render.
    SteadyVoices() { set.instrument.roomLinks = RoomLinkTable(2, {2, 0, 0, 0, 0, 0}); }
    // Every test of the fixture thereby also checks that none of its renders allocated.
    ~SteadyVoices() override { EXPECT_EQ(rig.allocations, 0u); }

    SignalInstrument set{{{Signal(30000, 1.0f)}, {Signal(30000, 0.25f)}}};
    VoiceRig rig{set.instrument};
};

TEST(VoiceBank, PlaysTheSampleUnchangedFromItsExactFrame)
{
    const SignalInstrument set({{test::noise(1000, 1), test::noise(1000, 2)}});
    // With blocks of 100 the hit starts at offset 50 of the block at 4000; with 8192 a single
    // short block holds everything.
    for (const int block : {1, 100, 8192}) {
        VoiceRig rig(set.instrument, block);
        rig.render(6000, {hitAt(4050)});
        for (std::size_t channel = 0; channel < 2; ++channel) {
            Signal expected(6000);
            std::ranges::copy(set.samples[0][channel], expected.begin() + 4050);
            EXPECT_EQ(channel == 0 ? rig.left : rig.right, expected) << block;
        }
        EXPECT_EQ(rig.bank.statistics().sounding, 0);
    }
}

TEST(VoiceBank, ReadsBetweenFramesAtAnyPitchWithoutAliasing)
{
    const SignalInstrument set({{test::sine(8000, 3000.0, rate)}, {test::sine(8000, 17000.0, rate)}});
    for (const bool highQuality : {false, true}) {
        for (const double pitch : {1.0, 0.5, 0.94, 1.06, 2.0}) {
            VoiceRig rig(set.instrument, 100);
            rig.params.pitchRatio = pitch;
            rig.params.highQualityResampling = highQuality;
            HitRecord hit = hitAt(0);
            // The hit lies 0.3 of a frame after its offset, so output frame i reads the sample at
            // i * pitch - 0.3, as the expected sine does.
            hit.match.fraction = 0.3f;
            const Signal& out = rig.render(17000, {hit});

            Signal expected(3000);
            for (std::size_t i = 0; i < expected.size(); ++i)
                expected[i] =
                    static_cast<float>(std::sin(2 * std::numbers::pi * 3000 / rate * ((i + 200) * pitch - 0.3)));
            EXPECT_LT(test::errorDb(std::span(out).subspan(200, 3000), expected), -85.0) << pitch;
            // Rounding up gives the number of output frames with sample left to read: 8000 / 0.94
            // = 8510.6, so 8511 frames sound and the next one is silent.
            const auto length = static_cast<std::size_t>(std::ceil(8000 / pitch));
            EXPECT_NE(out[length - 1], 0.0f);
            EXPECT_EQ(out[length], 0.0f);

            if (pitch == 2.0) {
                // At double pitch 17 kHz would become 34 kHz, above half the rate, and has to be
                // filtered out instead of folding back. This render comes last because it
                // overwrites the buffer that `out` refers to.
                EXPECT_LT(test::rmsDb(std::span(rig.render(3000, {hitAt(0, 1.0f, 2)})).subspan(200)), -85.0);
            }
        }
    }
}

TEST_F(SteadyVoices, GainTracksTheHitAgainstTheSamplesLoudness)
{
    set.instrument.peaks = {0.5f};
    set.instrument.directGain = 0.5f;
    // With full tracking the gain is level / loudness * direct gain: 0.2 / 0.5 * 0.5 = 0.2 by
    // peak, 0.2 / 0.1 * 0.5 = 1 by RMS. Without tracking it is the direct gain, 0.5, and halfway
    // it is the mean, 0.35. A phase flip and an inverted input cancel each other. In the last case
    // the onset RMS is zero, so raw level and peak are used: 0.8 / 0.5 * 0.5 = 0.8.
    const struct {
        float tracking, onsetRms;
        bool fromRms, flip, inverted;
        float gain;
    } cases[] = {
        {1.0f, 0.1f, false, false, false, 0.2f},  {0.0f, 0.1f, false, false, false, 0.5f},
        {0.5f, 0.1f, false, true, false, -0.35f}, {1.0f, 0.1f, true, true, true, 1.0f},
        {1.0f, 0.0f, true, false, true, -0.8f},
    };
    for (const auto& c : cases) {
        set.instrument.onsetRms = {c.onsetRms};
        rig.params.tracking = c.tracking;
        rig.params.phaseFlip = c.flip;
        rig.inputInverted = c.inverted;
        HitRecord hit = hitAt(0, 0.2f);
        hit.levelFromRms = c.fromRms;
        hit.rawLevel = 0.8f;
        EXPECT_FLOAT_EQ(rig.render(1, {hit})[0], c.gain);
        EXPECT_FLOAT_EQ(laneSampleGain(&set.instrument, rig.params, c.inverted, 1, {0.2f, 0.8f, c.fromRms}), c.gain);
        // Otherwise this voice would still sound in the next case's frame.
        rig.bank.releaseVoices();
    }
}

TEST_F(SteadyVoices, AMutedRoomLayerRunsAlongUntilItsFaderComesUp)
{
    set.instrument.roomGains[0] = 0.8f;
    rig.params.layerGain[1] = 0.0f;
    rig.params.layerCurve[1] = 2.0f;
    EXPECT_EQ(rig.render(100, {hitAt(0, 0.5f)}).back(), 0.5f);
    EXPECT_EQ(rig.bank.statistics().muted, 1);

    rig.params.layerGain[1] = 1.0f;
    rig.bank.applyLayerGains(rig.params.layerGain);
    // Sample 0.25, room gain 0.8, and the level 0.5 squared by the layer curve of 2: 0.05 in all.
    // The fader ramps over 220 frames, so half of it has arrived at frame 110.
    const float room = 0.25f * 0.8f * 0.5f * 0.5f;
    const Signal& out = rig.render(300);
    EXPECT_NEAR(out[110], 0.5f + room / 2, 1e-6f);
    EXPECT_FLOAT_EQ(out[220], 0.5f + room);
}

TEST_F(SteadyVoices, EnvelopeAndStartTrimShapeTheVoice)
{
    HitRecord trimmed = hitAt(0);
    // Starting inside the sample brings a fade-in of 32 frames, (i + 1) / 32, which is 0.5 at
    // frame 15. The remaining 100 frames end at frame 100.
    trimmed.startTrim = 29900;
    Signal out = rig.render(200, {trimmed});
    EXPECT_NEAR(out[15], 0.5f, 1e-6f);
    EXPECT_EQ(out[31], 1.0f);
    EXPECT_EQ(out[99], 1.0f);
    EXPECT_EQ(out[100], 0.0f);

    // 10 ms are 441 frames: the attack is 147 / 441 at frame 146, and the hold ends with frame
    // 881. The release takes 882 frames, of which 441 are done at 882 + 440.
    rig.params.layerEnvAttackMs[0] = rig.params.layerEnvHoldMs[0] = 10.0f;
    rig.params.layerEnvReleaseMs[0] = 20.0f;
    out = rig.render(2000, {hitAt(0)});
    EXPECT_FLOAT_EQ(out[146], 1.0f / 3);
    EXPECT_EQ(out[881], 1.0f);
    EXPECT_FLOAT_EQ(out[882 + 440], 0.5f);
    EXPECT_EQ(rig.bank.statistics().sounding, 0);
}

TEST_F(SteadyVoices, AChokeFadesOnlyTheMoreOpenZones)
{
    std::vector hits{hitAt(0, 0.125f), hitAt(0, 0.25f), hitAt(0, 0.5f)};
    for (std::int8_t zone = 0; zone < 3; ++zone)
        hits[zone].hatIndex = zone;
    rig.render(128, hits);
    // The arguments are offset, zone and fade length; only zones above the given one fade. Zone 1
    // is gone by frame 52. Zone 2 began its 100-frame fade at 10, so at 60 it is at half of 0.5,
    // and the choke at 20 doesn't shorten it.
    rig.bank.addChoke(20, 0, 32);
    rig.bank.addChoke(10, 1, 100);
    const Signal& out = rig.render(128);
    EXPECT_EQ(out[10], 0.875f);
    EXPECT_NEAR(out[60], 0.125f + 0.25f, 1e-5f) << "the voice that was fading keeps its slower fade";
    EXPECT_EQ(out[127], 0.125f);
}

TEST_F(SteadyVoices, ALaterLevelMovesOnlyItsOwnHit)
{
    std::vector hits{hitAt(0, 0.125f), hitAt(5, 0.25f)};
    hits[0].origin = hits[1].origin = HitOrigin::Envelope;
    // The event names its hit by position 5 and was heard at 127, the last frame of the first
    // render. The ramp from 0.25 to 0.75 therefore starts with the second render and is halfway,
    // at 0.5, on frame 110.
    rig.bank.addChokeEvent(5, 127, 44100, 0.75f);
    rig.render(128, hits);
    const Signal& out = rig.render(300);
    EXPECT_NEAR(out[110], 0.125f + 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(out[220], 0.125f + 0.75f);
}

TEST(VoiceBank, ALaterLevelTakesEffectAfterTheFrameItWasHeardWhereverTheBlocksEnd)
{
    const SignalInstrument set({{Signal(30000, 1.0f)}});
    constexpr int rampFrames = 220;
    // Heard after the hit's start, and before it: then the voices move from their start.
    for (const auto& [heardPos, movesFrom] : {std::pair{300, 301}, std::pair{2, 5}}) {
        for (const int block : {1, 32, 128, 2048}) {
            VoiceRig rig(set.instrument, block);
            auto hit = hitAt(5, 0.25f);
            hit.origin = HitOrigin::Envelope;
            rig.bank.addChokeEvent(5, heardPos, 44100, 0.75f);
            const Signal& out = rig.render(1000, {hit});
            const auto at = [&](int frame) { return out[static_cast<std::size_t>(frame)]; };
            EXPECT_FLOAT_EQ(at(movesFrom), 0.25f) << heardPos << " " << block;
            EXPECT_NEAR(at(movesFrom + rampFrames / 2), 0.5f, 0.01f) << heardPos << " " << block;
            EXPECT_FLOAT_EQ(at(movesFrom + rampFrames), 0.75f) << heardPos << " " << block;
        }
    }
}

TEST_F(SteadyVoices, AFullBankGivesUpMutedVoicesAndThenTheQuietest)
{
    set.instrument.roomGains[0] = 1.0f;
    rig.params.layerGain[1] = 0.0f;
    rig.bank.log().setTracing(true);
    // Each hit asks for a direct and a muted room voice. The direct ones get their places at the
    // expense of muted ones, which doesn't count as a steal.
    std::vector hits(256, hitAt(0));
    hits[77].level = 0.25f;
    EXPECT_EQ(rig.render(128, hits).back(), 255.25f);
    EXPECT_EQ(rig.bank.log().steals, 0u);
    // Now the voice at 0.25 is the quietest and makes way for the one at 0.5: 255.25 - 0.25 + 0.5.
    EXPECT_EQ(rig.render(128, {hitAt(0, 0.5f)}).back(), 255.5f);

    HitTrace last;
    EXPECT_EQ(rig.bank.log().traces.drain([&](const HitTrace& trace) { last = trace; }), 257u - 32u);
    EXPECT_EQ(last.layers[0].outcome, LayerOutcome::Started);
    EXPECT_EQ(last.layers[1].outcome, LayerOutcome::NoFreeSlot);
    EXPECT_EQ(last.layers[2].outcome, LayerOutcome::NoSampleMapped);
}

TEST_F(SteadyVoices, NeitherAJumpNorAChangeOfInstrumentClicks)
{
    rig.render(128, {hitAt(0)});
    rig.bank.reset();
    // A reset fades over 882 frames, 20 ms, so frame 441 is at one half.
    EXPECT_NEAR(rig.render(900)[441], 0.5f, 1e-4f);
    EXPECT_EQ(rig.left.back(), 0.0f);

    rig.render(128, {hitAt(0)});
    rig.bank.cutForInstrument(true);
    // The fading voice has to finish without the instrument, over 220 frames this time.
    rig.instrument = nullptr;
    const Signal& out = rig.render(300);
    for (int i = 0; i < 300; ++i)
        ASSERT_NEAR(out[i], std::max(0.0f, 1.0f - i / 220.0f), 1e-6f) << i;
}

TEST_F(SteadyVoices, MarksWhatPlayedOnlyWhileAskedTo)
{
    rig.render(128, {hitAt(3)});
    rig.bank.setRecordingPlayed(true);
    // The second hit names sample 3, which this set lacks, so it leaves no mark. The first one's
    // velocity of 1.5 is limited to 1.
    rig.render(128, {hitAt(7, 1.5f, 2), hitAt(9, 1.0f, 3)});
    const auto mark = rig.bank.takePlayed();
    ASSERT_TRUE(mark);
    EXPECT_EQ(std::tuple(mark->velocity, mark->startFrame, mark->sample), std::tuple(1.0f, 7, 2u));
    EXPECT_FALSE(rig.bank.takePlayed());
}

TEST(VoiceBank, StretchesPitchAndSpeedApartWithoutAGapAtTheHandOver)
{
    const SignalInstrument set({{test::sine(30000, 441.0, rate, 0.5f)}});
    for (const auto& [pitch, speed] : {std::pair{2.0, 1.0}, {0.5, 2.0}, {1.0, 0.5}}) {
        for (const int block : {16, 4096}) {
            VoiceRig rig(set.instrument, block);
            rig.params.pitchRatio = pitch;
            rig.params.speedRatio = speed;
            const std::span<const float> out = rig.render(62000, {hitAt(0)});

            // The first 882 output frames read 882 * pitch sample frames; the rest is passed at
            // `speed`. At pitch 2 and speed 1 that gives 882 + 28236 = 29118 frames.
            const auto length = static_cast<std::size_t>(882 + (30000 - 882 * pitch) / speed);
            EXPECT_LT(test::errorDb(out.subspan(100, 700),
                                    std::span<const float>(test::sine(800, 441.0 * pitch, rate, 0.5f)).last(700)),
                      -80.0);
            // A sine at 0.5 has an RMS of 0.35, so a gap or a cancellation just after the
            // hand-over would pull it below the limit.
            EXPECT_GT(test::rms(out.subspan(882, 600)), 0.15) << pitch << " " << speed;
            EXPECT_NEAR(test::amplitudeAt(out.first(length - 3000).last(6000), 441.0 * pitch, rate), 0.5, 0.06);
            EXPECT_GT(test::rms(out.first(length).last(1000)), 0.1);
            EXPECT_EQ(test::peak(out.subspan(length + 1)), 0.0f);
            EXPECT_EQ(rig.allocations, 0u);
        }
    }
}

TEST(VoiceBank, AHitWithoutAStretcherPlaysAtItsPitchsSpeed)
{
    const SignalInstrument set({{Signal(10000, 1.0f)}});
    VoiceRig rig(set.instrument, 128, 1);
    rig.params.pitchRatio = 2.0;
    rig.params.speedRatio = 1.0;
    // The first hit takes the only stretcher and lasts about 9100 frames. The second reads at
    // double speed and is over after 5000, so one voice is left at 5100.
    rig.render(5100, {hitAt(0), hitAt(1)});
    EXPECT_EQ(rig.bank.statistics().sounding, 1);
    rig.render(5000);
    rig.render(128, {hitAt(0)});
    EXPECT_EQ(rig.bank.log().unstretchedHits, 1u) << "the first voice has given its stretcher back";
}

} // namespace
} // namespace bt6::engine
