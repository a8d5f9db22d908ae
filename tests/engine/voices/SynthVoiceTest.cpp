/*
 * Tests the synthesized drum voice by measuring what it renders. play() prepares a voice, queues
 * all triggers before the first render and returns half a second of stereo; the tests compare it
 * with amplitudes known from theory, with single frames whose value can be worked out, or with
 * another rendering that has to match exactly. Seeds make the random parts repeatable, which the
 * comparisons across block sizes, resets and paired notes rely on. The pair test also drives
 * SynthNote directly, below the voice.
 */
#include "engine/voices/SynthVoice.h"

#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace bt6::engine {
namespace {

using test::Signal;

// A 1 kHz sine has exactly 48 frames a period at this rate, and many frame numbers below are
// chosen by that.
constexpr double rate = 48000.0;

/// A steady full-scale sine at 1 kHz, with everything else out of the way.
constexpr SynthParams plainSine{.sound = {.wave = 4,
                                          .freqHz = 1000,
                                          .dropPct = 0,
                                          .decayMs = 1e7f,
                                          .noisePct = 0,
                                          .cutoffHz = 20000,
                                          .resoPct = 0,
                                          .driveDb = 0,
                                          .sweepPct = 0,
                                          .attackMs = 0},
                                .mix = 1};

struct Stereo {
    Signal left, right;
};

Stereo play(const SynthParams& params, std::vector<std::pair<int, float>> triggers, std::size_t block = 480,
            std::uint64_t seed = 1)
{
    // The buffers and prepare() come before the guard, as they may allocate; configuring,
    // triggering and rendering come after it.
    Stereo out{Signal(24000), Signal(24000)};
    SynthVoice synth;
    synth.prepare(rate, seed);
    test::AllocationGuard guard;
    synth.configure(params);
    for (const auto& [offset, velocity] : triggers)
        synth.trigger(offset, velocity);
    // Each call renders a full `block`, so the block size has to divide 24000, or the last spans
    // would run past the buffers. Triggers may lie in later blocks: the voice keeps them until
    // their frame comes.
    for (std::size_t at = 0; at < out.left.size(); at += block)
        synth.render({&out.left[at], block}, {&out.right[at], block});
    return out;
}

TEST(SynthVoice, ControlsGiveTheSpectrumThatTheoryPredicts)
{
    // The amplitudes follow from Fourier series and gain rules. A triangle's fundamental is 8/π² =
    // 0.8106, a saw's second harmonic 1/π = 0.3183, and a sine driven by 40 dB is nearly a square,
    // whose third harmonic is 4/(3π) = 0.4244. In "velocity closes", half velocity halves the 2000
    // Hz cutoff to 1000, where the filter passes 0.5, and halves the level too: 0.25. "Resonance"
    // mixes at 0.04 because the peak is 25 times the input.
    const struct {
        const char* name;
        std::function<void(SynthParams&)> change;
        float velocity;
        double hz, amplitude;
    } cases[] = {
        {"sine", [](auto&) {}, 0.5f, 1000, 0.5},
        {"triangle", [](auto& p) { p.sound.wave = 2; }, 1, 1000, 0.8106},
        {"saw", [](auto& p) { p.sound.wave = 3; }, 1, 2000, 0.3183},
        {"square", [](auto& p) { p.sound.wave = 5; }, 1, 1000, 1.1459},
        {"trapezoid", [](auto& p) { p.sound.wave = 1; }, 1, 1000, 1.2524},
        {"exponential", [](auto& p) { p.sound.wave = 0, p.sound.freqHz = 101; }, 1, 101, 0.2910},
        {"cluster", [](auto& p) { p.sound.wave = 6, p.sound.freqHz = 101; }, 1, 101 * 4.16, 0.1910},
        {"fifth", [](auto& p) { p.sound.osc2LevelPct = 100, p.sound.osc2Ratio = 2; }, 1, 1500, 0.5},
        {"squared velocity", [](auto& p) { p.sound.velLevelPct = 200; }, 0.5f, 1000, 0.25},
        {"no velocity", [](auto& p) { p.sound.velLevelPct = 0; }, 0.1f, 1000, 1},
        {"below the range", [](auto& p) { p.sound.velRangeMinPct = 50; }, 0.49f, 1000, 0},
        {"above the range", [](auto& p) { p.sound.velRangeMaxPct = 50; }, 0.51f, 1000, 0},
        {"at the cutoff", [](auto& p) { p.sound.cutoffHz = 1000; }, 1, 1000, 0.5},
        {"resonance", [](auto& p) { p.sound.cutoffHz = 1000, p.sound.resoPct = 100, p.mix = 0.04f; }, 1, 1000, 1},
        {"high-pass", [](auto& p) { p.sound.cutoffHz = 20, p.sound.filterMode = 2; }, 1, 1000, 1},
        {"velocity closes", [](auto& p) { p.sound.cutoffHz = 2000, p.sound.velCutoffPct = 100; }, 0.5f, 1000, 0.25},
        {"pitch envelope", [](auto& p) { p.sound.pitchEnvSt = 12, p.sound.pitchEnvMs = 1e9f; }, 1, 2000, 1},
        {"drop", [](auto& p) { p.sound.dropPct = 40, p.sound.decayMs = 1e9f; }, 1, 2000, 1},
        {"drive", [](auto& p) { p.sound.freqHz = 100, p.sound.driveDb = 40; }, 1, 300, 0.4244},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so no change carries over to the next.
        SynthParams params = plainSine;
        c.change(params);
        EXPECT_NEAR(test::amplitudeAt(play(params, {{0, c.velocity}}).left, c.hz, rate), c.amplitude, 0.006) << c.name;
    }
}

TEST(SynthVoice, StartsOnItsFrameAndFallsByThreeTimeConstantsInTheDecayTime)
{
    SynthParams params = plainSine;
    params.sound.decayMs = 60;
    params.sound.polarityFlip = true;
    const Signal out = play(params, {{1000, 1.0f}}).left;
    // Frame 1000 is silent as well, since the sine starts at phase zero; frame 1001 is the first
    // to move, downwards because of the flipped polarity.
    EXPECT_EQ(test::peak(std::span(out).first(1001)), 0.0f);
    EXPECT_LT(out[1001], 0.0f);
    // Frame 1060 is 60 frames, or 1.25 periods, into the note, where the sine peaks. 60 ms is 2880
    // frames, exactly 60 periods, so both frames have the same phase and their ratio is the
    // envelope's alone.
    EXPECT_NEAR(out[1060 + 2880] / out[1060], std::exp(-3.0), 1e-4);
    // Some eight decay times after the start the envelope would still be above zero, so an exact 0
    // means that the note has ended.
    EXPECT_EQ(out.back(), 0.0f);
}

TEST(SynthVoice, ClickDuckAndNoiseHaveTimesOfTheirOwn)
{
    SynthParams params = plainSine;
    const Signal tone = play(params, {{0, 1.0f}}).left;

    params.sound.clickPct = 50;
    const Signal clicked = play(params, {{0, 1.0f}}).left;
    // The tone is zero on its first frame, so this is the click alone.
    EXPECT_FLOAT_EQ(clicked[0], 0.45f);
    // The click lasts 6 ms, or 288 frames: 287 is the last one it changes.
    EXPECT_NE(clicked[287], tone[287]);
    EXPECT_EQ(clicked[288], tone[288]);

    params.sound.clickPct = 0;
    params.sound.attackDuckMs = 10.5f;
    // Frame 252 is 5.25 ms, half of the duck's 10.5 ms, so the tone is back at half its level. It
    // also falls on a peak of the sine, where the difference shows best.
    EXPECT_NEAR(play(params, {{0, 1.0f}}).left[252], tone[252] / 2, 1e-5f);

    params.sound.noisePct = 100;
    params.sound.noiseDecayMs = 30;
    const auto [left, right] = play(params, {{0, 1.0f}});
    EXPECT_GT(std::abs(left[600] - right[600]), 1e-3f);
    // After 20000 frames, more than 400 ms, noise with a 30 ms decay has vanished, while the tone
    // beneath goes on with its own long decay at 0.35 of its level.
    EXPECT_NEAR(left[20000], 0.35f * tone[20000], 1e-5f);
    params.sound.noiseWidthPct = 0;
    const auto narrow = play(params, {{0, 1.0f}});
    EXPECT_EQ(narrow.left, narrow.right);
}

TEST(SynthVoice, RepeatsExactlyForASeedAtAnyBlockSize)
{
    const SynthParams params{.sound = {.clickPct = 30, .humanizePct = 100}};
    // The later hit is triggered first, so the voice can't count on triggers arriving in order of
    // time.
    const std::vector<std::pair<int, float>> hits{{7000, 0.4f}, {100, 1.0f}};
    const Signal first = play(params, hits, 24000).left;
    EXPECT_EQ(play(params, hits, 16).left, first);
    EXPECT_GT(test::errorDb(play(params, hits, 24000, 2).left, first), -20.0);
}

// A start or a seek resets a voice, often again before it played: a note waiting or sounding is gone all the same,
// and the next note is the voice's first again.
TEST(SynthVoice, AResetStopsWhateverCameSinceTheLastOne)
{
    const SynthParams params{.sound = {.humanizePct = 100}};
    const Signal first = play(params, {{0, 1.0f}}).left;
    // false leaves the note waiting at frame 100, never rendered; true lets it sound for 480
    // frames before the reset.
    for (const bool played : {false, true}) {
        SynthVoice synth;
        synth.prepare(rate, 1);
        synth.configure(params);
        synth.reset();
        synth.trigger(played ? 0 : 100, 0.5f);
        Signal out(480), right(480);
        if (played)
            synth.render(out, right);
        synth.reset();
        synth.reset();
        // Clearing the buffer removes the played note, so that the peak shows only what comes
        // after the resets.
        std::ranges::fill(out, 0.0f);
        synth.render(out, right);
        EXPECT_EQ(test::peak(out), 0.0f) << played;
        synth.trigger(0, 1.0f);
        Signal again(first.size()), againRight(first.size());
        for (std::size_t at = 0; at < again.size(); at += 480)
            synth.render({&again[at], 480}, {&againRight[at], 480});
        // Humanizing draws from the seed, so equality holds only if the resets also take the
        // random sequence back to its first note.
        EXPECT_EQ(again, first) << played;
    }
}

std::vector<std::uint32_t> bitsOf(const Signal& signal)
{
    // Comparing bits is stricter than comparing floats: it tells -0.0 from 0.0, and a NaN equals
    // itself when its bits do.
    std::vector<std::uint32_t> bits(signal.size());
    std::ranges::transform(signal, bits.begin(), [](float s) { return std::bit_cast<std::uint32_t>(s); });
    return bits;
}

TEST(SynthVoice, APairAtTwoVelocitiesRendersAsTwoVoicesDo)
{
    const struct {
        const char* name;
        std::function<void(SynthParams&)> change;
    } cases[] = {
        {"defaults", [](auto&) {}},
        {"noise with a decay of its own", [](auto& p) { p.sound.noiseDecayMs = 40, p.sound.attackMs = 3; }},
        {"click, duck and pitch",
         [](auto& p) {
             p.sound.clickPct = 60, p.sound.clickTone = -40, p.sound.attackDuckMs = 2, p.sound.pitchEnvSt = 7;
         }},
        {"humanized and inverted", [](auto& p) { p.sound.humanizePct = 80, p.sound.polarityFlip = true; }},
        {"cluster and second oscillator",
         [](auto& p) { p.sound.wave = 6, p.sound.osc2LevelPct = 40, p.sound.osc2Ratio = 3; }},
        {"no velocity to level", [](auto& p) { p.sound.velLevelPct = 0; }},
        {"velocity to cutoff", [](auto& p) { p.sound.velCutoffPct = 100; }},
        {"velocity to decay and pitch",
         [](auto& p) { p.sound.velDecayPct = 50, p.sound.velPitchPct = 100, p.sound.pitchEnvSt = -12; }},
        {"the half-velocity hit out of range", [](auto& p) { p.sound.velRangeMinPct = 60; }},
    };
    constexpr std::size_t frames = 24000, block = 7000;
    for (const auto& c : cases) {
        SynthParams params{.sound = {.decayMs = 120, .clickPct = 0}, .mix = 0.8f};
        c.change(params);
        const auto single = [&](float velocity) {
            Stereo out{Signal(frames), Signal(frames)};
            SynthVoice synth;
            synth.prepare(rate, 3);
            synth.configure(params);
            synth.trigger(0, velocity);
            synth.render(out.left, out.right);
            return out;
        };
        const Stereo solid = single(1.0f), ghost = single(0.5f);

        // The buffers start at 1 instead of 0, so renderPair has to overwrite them; adding to them
        // would fail the comparison.
        Stereo pairSolid{Signal(frames, 1.0f), Signal(frames, 1.0f)}, pairGhost = pairSolid;
        SynthVoice synth;
        synth.prepare(rate, 3);
        synth.configure(params);
        {
            test::AllocationGuard guard;
            synth.renderPair(1.0f, 0.5f, pairSolid.left, pairSolid.right, pairGhost.left, pairGhost.right);
        }
        EXPECT_EQ(bitsOf(pairSolid.left), bitsOf(solid.left)) << c.name;
        EXPECT_EQ(bitsOf(pairSolid.right), bitsOf(solid.right)) << c.name;
        EXPECT_EQ(bitsOf(pairGhost.left), bitsOf(ghost.left)) << c.name;
        EXPECT_EQ(bitsOf(pairGhost.right), bitsOf(ghost.right)) << c.name;

        // Block by block the twin keeps up with the note that renders for it.
        const SynthPatch patch(params, rate);
        SynthNote note, twin, alone;
        // Seed 3 and the final 1 have to yield the first note of a voice prepared with seed 3, as
        // the blocks are compared with `solid` below.
        note.start(patch, 1.0f, 3, 1);
        twin.start(patch, 0.5f, 3, 1);
        alone.start(patch, 0.5f, 3, 1);
        Stereo blockSolid{Signal(frames), Signal(frames)}, blockGhost = blockSolid, aloneGhost = blockSolid;
        for (std::size_t at = 0; at < frames; at += block) {
            // 24000 is no multiple of 7000, so the last block has just 3000 frames.
            const std::size_t n = std::min(block, frames - at);
            note.renderWithTwin(twin, std::span(blockSolid.left).subspan(at, n),
                                std::span(blockSolid.right).subspan(at, n), std::span(blockGhost.left).subspan(at, n),
                                std::span(blockGhost.right).subspan(at, n));
        }
        alone.render(aloneGhost.left, aloneGhost.right);
        EXPECT_EQ(bitsOf(blockSolid.right), bitsOf(solid.right)) << c.name;
        EXPECT_EQ(bitsOf(blockGhost.left), bitsOf(aloneGhost.left)) << c.name;
    }
}

TEST(SynthVoice, ANinthNoteTakesTheOldestsPlace)
{
    // The hits are whole periods apart and therefore in phase, so their peaks add up. Eight at
    // 0.01 make 0.08; if the loud first note were still there, the peak would exceed 1.
    std::vector<std::pair<int, float>> hits{{0, 1.0f}};
    for (int i = 1; i <= 8; ++i)
        hits.emplace_back(48 * i, 0.01f);
    EXPECT_NEAR(test::peak(std::span<const float>(play(plainSine, hits).left).last(480)), 0.08f, 0.001f);
}

} // namespace
} // namespace bt6::engine
