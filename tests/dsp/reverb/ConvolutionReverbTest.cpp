/*
 * Drives the reverb with clicks, tones and noise and reads its gains, delays and lengths straight
 * from the output. Where an impulse is made of unit samples, a click shows the wet gain itself,
 * 0.6 at full mix. run() renders under an allocation guard and returns the left channel only, so
 * the right one is fed but not compared. The morph stage and the impulse cache are tested on their
 * own, without the fixture.
 */
#include "dsp/reverb/ConvolutionReverb.h"

#include "dsp/reverb/IrCache.h"
#include "dsp/reverb/MorphStage.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace bt6::reverb {
namespace {

using test::Signal;

constexpr double rate = 48000.0;
/// An impulse sample that comes out as 1.
constexpr float unit = 1.0f / 0.06688964f;

struct ReverbTest : testing::Test {
    ReverbTest()
    {
        reverb.prepare(rate, 12.0, 640);
        reverb.setEnabled(true);
    }

    // The copy for the right channel is made before the guard starts, so that only the rendering
    // is under it. Rendering is in place: left holds the input first and the output afterwards.
    Signal run(Signal left)
    {
        Signal right = left;
        test::AllocationGuard guard;
        reverb.renderWet(left, right);
        return left;
    }

    // Resets first, so that no earlier tail adds to the response; length must be at least 1.
    Signal impulseResponse(std::size_t length)
    {
        reverb.reset();
        Signal click(length);
        click[0] = 1.0f;
        return run(click);
    }

    ConvolutionReverb reverb;
};

TEST_F(ReverbTest, FollowsTheMixLawsAndThePreDelay)
{
    reverb.loadImpulse(Signal{unit}, Signal{unit});
    // 200 ms is held to 120 ms, which puts the wet click at frame 5760 (0.12 * 48000), well clear
    // of the dry one at frame 0.
    reverb.setPreDelay(200.0f);
    const struct {
        bool manual;
        float mix, wet, dry;
    } cases[] = {{false, 0, 0, 1},    {false, 0.25f, 0.3f, 1},  {false, 0.75f, 0.6f, 0.5f},
                 {false, 1, 0.6f, 0}, {true, 0.5f, 0.4f, 0.8f}, {true, 1, 0.6f, 0.6f}};
    for (const auto& [manual, mix, wet, dry] : cases) {
        manual ? reverb.setManualMix(mix) : reverb.setMix(mix);
        const Signal response = impulseResponse(6000);
        EXPECT_NEAR(response[0], dry, 1e-6f) << mix;
        EXPECT_NEAR(response[5760], wet, 1e-6f) << mix;
    }
}

TEST_F(ReverbTest, DelaysByThePreDelayAtAnyBlockSize)
{
    reverb.loadImpulse(Signal{unit}, Signal{unit});
    reverb.setMix(1.0f);
    const Signal input = test::noise(20000);
    for (const float ms : {0.0f, 35.0f, 120.0f}) {
        const Signal expected = test::delayed(input, static_cast<std::size_t>(std::lround(ms * rate / 1000.0)));
        for (const std::size_t block : {1, 100, 3000, 10000}) {
            reverb.setPreDelay(ms);
            reverb.reset();
            Signal out;
            for (std::size_t at = 0; at < input.size(); at += block)
                std::ranges::copy(run({&input[at], &input[at] + std::min(block, input.size() - at)}),
                                  std::back_inserter(out));
            // At full mix the dry part is gone and the wet gain is 0.6; dividing by it leaves the
            // delayed input.
            for (float& sample : out)
                sample /= 0.6f;
            EXPECT_LT(test::errorDb(out, expected), -100.0) << ms << " ms in blocks of " << block;
        }
    }
}

TEST_F(ReverbTest, SizeCutsTheImpulseInWholePercentWithAFade)
{
    reverb.loadImpulse(Signal(192000, unit), {});
    reverb.setMix(1.0f);
    // A size of 0.1 keeps 19200 of the 192000 frames. 0.01 would keep 1920, but the size is held
    // at 6 percent, which is 11520.
    for (const auto& [size, length] : {std::pair{0.1f, 19200}, {0.01f, 11520}}) {
        reverb.setSize(size);
        const Signal response = impulseResponse(24000);
        // The last 256 frames fade in a straight line: the first of them still has full gain, the
        // last has 1/256 of it.
        EXPECT_NEAR(response[length - 256], 0.6f, 1e-5f);
        EXPECT_NEAR(response[length - 1], 0.6f / 256, 1e-5f);
        EXPECT_LT(test::peak(std::span(response).subspan(length)), 1e-5f);
    }
}

TEST_F(ReverbTest, QuickChangesDoNotClickAndOffIsBitExact)
{
    reverb.loadImpulse(Signal{unit}, Signal{unit});
    reverb.setMix(1.0f);
    const Signal tone = test::sine(12000, 50.0, rate);
    Signal out;
    for (std::size_t at = 0; at < tone.size(); at += 100) {
        // The pre-delay goes from 7 to 35 ms in five steps, one every 100 frames. As at is 6000 or
        // more here, the unsigned at - 5900 cannot wrap.
        if (at >= 6000 && at < 6500)
            reverb.setPreDelay(static_cast<float>(at - 5900) * 0.07f);
        reverb.setEnabled(at < 10000);
        std::ranges::copy(run({&tone[at], &tone[at] + 100}), std::back_inserter(out));
    }
    // A 50 Hz tone at full scale moves by at most 2 * pi * 50 / 48000, about 0.0065, per frame, so
    // a limit of 0.01 leaves little room for a click.
    for (std::size_t i = 1; i < out.size(); ++i)
        ASSERT_LT(std::abs(out[i] - out[i - 1]), 0.01f) << i;
    EXPECT_NEAR(out[9000], 0.6f * tone[9000 - 35 * 48], 1e-5f);
    // Switched off at frame 10000, the reverb has 720 frames, or 15 ms, to fade out; after that
    // the input must pass unchanged.
    EXPECT_TRUE(std::equal(out.begin() + 10720, out.end(), tone.begin() + 10720));
}

TEST_F(ReverbTest, InputThatIsNotFiniteLeavesNoTail)
{
    reverb.loadImpulse(test::noise(9000), test::noise(9000));
    run({1.0f, NAN, INFINITY});
    // A NaN kept in the convolver's history would come back in later blocks, so the silence that
    // follows is longer than the 9000 frames of the impulse.
    EXPECT_TRUE(test::allFinite(run(Signal(10000))));
}

// Stricter than ==, which takes -0 and +0 for equal. Sizes are compared first, so that memcmp does
// not read past the shorter signal.
bool sameBits(const Signal& a, const Signal& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A reset leaves nothing of a sound that is still ringing in every stage and in the pre-delay, and one after a reset
// or after silence alone gives the same as a new reverb, to the bit.
TEST_F(ReverbTest, AResetLeavesWhatANewReverbHas)
{
    const Signal impulse = test::noise(60000);
    const auto prepared = [&](ConvolutionReverb& target) {
        target.prepare(rate, 12.0, 640);
        target.setEnabled(true);
        target.loadImpulse(impulse, impulse);
        target.setMix(0.75f);
        target.setPreDelay(40.0f);
        target.reset();
    };
    ConvolutionReverb fresh;
    prepared(fresh);
    // renderWet overwrites click with the response, which then serves as the reference; later runs
    // take their input from clickAgain. 70000 frames outlast the 60000 of the impulse plus 1920 of
    // pre-delay.
    Signal click(70000), clickRight(70000);
    click[0] = clickRight[0] = 1.0f;
    fresh.renderWet(click, clickRight);

    prepared(reverb);
    const Signal clickAgain = [] {
        Signal signal(70000);
        signal[0] = 1.0f;
        return signal;
    }();
    for (const bool heardSound : {true, false, false}) {
        if (heardSound)
            run(test::noise(30000));
        reverb.reset();
        EXPECT_TRUE(sameBits(run(clickAgain), click)) << heardSound;
        reverb.reset();
        run(Signal(5000));
        reverb.reset();
        EXPECT_TRUE(sameBits(run(clickAgain), click)) << heardSound;
    }
}

// The scaled impulse gives its pages back once the convolver has it: a size change after a load, growing or
// shrinking, sounds as a reverb that had that size before the load, to the bit.
TEST_F(ReverbTest, ASizeChangeAfterALoadSoundsAsThatSizeFromTheStart)
{
    const Signal left = test::noise(96000, 3), right = test::noise(90000, 4);
    const Signal click = [] {
        Signal signal(100000);
        signal[0] = 1.0f;
        return signal;
    }();
    reverb.setMix(1.0f);
    reverb.setSize(0.3f);
    reverb.loadImpulse(left, right);
    // From 0.3 the size grows to 0.6, shrinks to 0.1 and grows to 1.0, all on the one load.
    for (const float size : {0.6f, 0.1f, 1.0f}) {
        reverb.setSize(size);
        ConvolutionReverb sized;
        sized.prepare(rate, 12.0, 640);
        sized.setEnabled(true);
        sized.setMix(1.0f);
        sized.setSize(size);
        sized.loadImpulse(left, right);
        sized.reset();
        Signal expected = click, expectedRight = click;
        sized.renderWet(expected, expectedRight);
        EXPECT_TRUE(sameBits(impulseResponse(click.size()), expected)) << size;
    }
}

/// What a morph stage at full mix adds to a tone, as a share of it. Item 1 of its bank is a unit impulse.
double morphWetShare(double sampleRate, int variation, float hue, float velocity, double hz)
{
    MorphStage morph;
    morph.prepare(sampleRate, 320);
    morph.setBank(std::make_shared<ResampledMorphBank>(ResampledMorphBank{{{}, {{unit}, {unit}}}}));
    morph.setVariation(variation);
    const Signal tone = test::sine(24000, hz, sampleRate);
    Signal left = tone, right = tone;
    {
        test::AllocationGuard guard;
        morph.setOn(true);
        morph.setTone(hue, 1.0f);
        morph.trackVelocity(velocity);
        morph.reset();
        morph.process(left, right);
    }
    // At full mix the output is 0.6 * (tone + wet), so dividing by 0.6 and taking the tone away
    // leaves the wet part.
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = left[i] / 0.6f - tone[i];
    return test::amplitudeAt(left, hz, sampleRate);
}

TEST(MorphStage, FiltersByHueAndVelocity)
{
    EXPECT_NEAR(morphWetShare(rate, 2, 1.0f, 1.0f, 100), 1.0, 0.01);
    EXPECT_NEAR(morphWetShare(rate, 2, 1.0f, 0.0f, 20), 0.707, 0.01);
    // At the cutoff, each section has the gain of its Q.
    EXPECT_NEAR(morphWetShare(rate, 2, 1.0f, 0.0f, 308.45), 0.707 * 1.35 * 1.35 / std::sqrt(2.0), 0.01);
    // This variation has its cutoff at 148.92 Hz and a slightly different Q; the expected share is
    // about 0.904.
    EXPECT_NEAR(morphWetShare(rate, 11, 1.0f, 0.0f, 148.92), 0.7069 * 1.3448 * 1.3448 / std::sqrt(2.0), 0.01);
    EXPECT_GT(morphWetShare(rate, 2, 0.0f, 1.0f, 8000), 2.7);
    EXPECT_LT(morphWetShare(rate, 7, 1.0f, 1.0f, 100), 1e-5) << "the bank has no such item";
    EXPECT_NEAR(morphWetShare(32000.0, 2, 1.0f, 1.0f, 100), 1.0, 0.01) << "the cutoff would pass Nyquist";
}

TEST(IrCache, SharesOneCopyForEachFileAndRateWhileItIsHeld)
{
    int reads = 0;
    IrCache cache([&](const std::string& path) -> fmt::Result<fmt::IrWav> {
        ++reads;
        if (path != "room.wav")
            return fmt::Error{.message = "cannot open: " + path};
        return fmt::IrWav{Signal(441), Signal(441), 44100};
    });

    auto held = cache.getIr("room.wav", 48000).ir;
    EXPECT_EQ(held->right.size(), 480u);
    EXPECT_EQ(cache.getIr("room.wav", 48000).ir, held);
    EXPECT_EQ(cache.getIr("room.wav", 44100).ir->left.size(), 441u);
    // Two reads for three lookups: the second at 48000 shared the held copy, while 44100 needed
    // one of its own.
    EXPECT_EQ(reads, 2);
    // This gives up the last hold on the 48000 copy, so the next lookup has to read the file
    // again.
    held.reset();
    cache.getIr("room.wav", 48000);
    EXPECT_EQ(reads, 3);

    const IrLookup missing = cache.getIr("hall.wav", 48000);
    EXPECT_EQ(missing.ir, nullptr);
    EXPECT_EQ(missing.error, "cannot open: hall.wav");
}

} // namespace
} // namespace bt6::reverb
