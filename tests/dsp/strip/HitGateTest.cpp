/*
 * Drives the gate block by block as a host would: hits are scheduled first, which returns their
 * delayed offsets, and then the same block is mixed from the original and its replacement. The
 * tests follow one crossfade there and back, compare in-place mixing with a separate output, and
 * check which hits are accepted. A gate carries its fade and hit spacing across calls, so each
 * scenario starts with a fresh one.
 */
#include "dsp/strip/HitGate.h"

#include <gtest/gtest.h>

#include <vector>

namespace bt6::dsp {
namespace {

HitGate gateThatIs(bool on)
{
    HitGate gate;
    HitGateSettings settings{.on = on};
    gate.configure(settings);
    gate.prepare(44100.0);
    return gate;
}

TEST(HitGate, HandsOverToTheReplacementAndBack)
{
    // In samples: the hit at 100 fades the original out until 1600, where the replacement starts;
    // that ends at 3600, and after 1000 samples of silence the original fades back in from 4600 to
    // 6100.
    constexpr int block = 512, hit = 100, start = hit + 1500, end = start + 2000, closing = end + 1000;
    std::vector<float> original(16 * block, 1.0f), replacement(original.size()), out(original.size());
    std::fill(replacement.begin() + start, replacement.begin() + end, -0.5f);

    auto gate = gateThatIs(true);
    std::vector<int> starts;
    for (std::size_t at = 0; at < out.size(); at += block) {
        std::array<int, 4> delayed{};
        const auto count = gate.scheduleHits(at == 0 ? std::vector{hit} : std::vector<int>{}, block, delayed);
        // Offsets count from the start of the block, so the block's position is added to compare
        // them with the song's timeline.
        for (const int offset : std::span(delayed).first(count))
            starts.push_back(static_cast<int>(at) + offset);
        gate.process({&original[at], block}, {}, {&replacement[at], block}, {}, {&out[at], block}, {});
    }

    EXPECT_EQ(starts, std::vector{start});
    EXPECT_EQ(out[hit - 1], 1.0f);
    // The 750th of 1500 fade samples, so half the original remains; the replacement is still
    // silent here.
    EXPECT_EQ(out[hit + 749], 0.5f);
    EXPECT_EQ(out[start], -0.5f);
    EXPECT_EQ(out[closing - 1], 0.0f);
    EXPECT_EQ(out[closing + 749], 0.5f);
    EXPECT_EQ(out[closing + 1499], 1.0f);
}

// The lane mixes the stealth stage over its voices in place; that must give what a separate output gets.
TEST(HitGate, MixesInPlaceAsIntoAnotherBuffer)
{
    constexpr int block = 256, blocks = 24;
    std::vector<float> original(block * blocks), replacement(original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        original[i] = 0.25f + 0.001f * static_cast<float>(i % 97);
        // Sounds for 700 samples, then stays at zero for 1400, longer than the 1000 after which
        // the gate hands back to the original.
        replacement[i] = (i / 700) % 3 == 0 ? 0.8f - 0.002f * static_cast<float>(i % 300) : 0.0f;
    }
    for (const bool on : {false, true}) {
        auto apart = gateThatIs(on), inPlace = gateThatIs(on);
        std::vector<float> outLeft(original.size()), outRight(original.size());
        std::vector<float> mixedLeft = replacement, mixedRight = replacement;
        for (std::size_t at = 0; at < original.size(); at += block) {
            std::array<int, 4> delayed{};
            // Hits come 1024 samples apart, inside the 1500-sample fade, so the gate must also
            // turn some down.
            const auto hits = at % (4 * block) == 0 ? std::vector{17} : std::vector<int>{};
            apart.scheduleHits(hits, block, delayed);
            inPlace.scheduleHits(hits, block, delayed);
            const std::span pass(&original[at], block), main(&replacement[at], block);
            apart.process(pass, pass, main, main, {&outLeft[at], block}, {&outRight[at], block});
            const std::span left(&mixedLeft[at], block), right(&mixedRight[at], block);
            // The outputs alias the replacement inputs, so a sample written before it is read
            // would spoil the mix.
            inPlace.process(pass, pass, left, right, left, right);
        }
        EXPECT_EQ(mixedLeft, outLeft) << on;
        EXPECT_EQ(mixedRight, outRight) << on;
        EXPECT_EQ(outLeft == replacement, !on) << "off, the output is the replacement";
    }
}

TEST(HitGate, RejectsHitsWithinTheFadeAndBeyondEight)
{
    // 1500 is still within the fade of the hit at 0, while 1501 is just clear of it; 16000 would
    // be the ninth accepted hit.
    const std::array hits{0, 1500, 1501, 4000, 6000, 8000, 10000, 12000, 14000, 16000};
    std::array<int, 10> delayed{};
    std::array<bool, 10> accepted{};
    EXPECT_EQ(gateThatIs(true).scheduleHits(hits, 20000, delayed, accepted), 8u);
    EXPECT_EQ(accepted, (std::array{true, false, true, true, true, true, true, true, true, false}));

    EXPECT_EQ(gateThatIs(false).scheduleHits(hits, 20000, delayed, accepted), 10u);
    EXPECT_EQ(delayed, hits);

    auto gate = gateThatIs(true);
    // A hit reported this way starts the same spacing, so one 1000 samples later is refused.
    gate.keyHandledHit(0);
    EXPECT_EQ(gate.scheduleHits(std::array{1000}, 20000, delayed), 0u);
}

} // namespace
} // namespace bt6::dsp
