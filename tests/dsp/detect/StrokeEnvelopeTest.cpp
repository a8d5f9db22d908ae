#include "dsp/detect/spectral/StrokeEnvelope.h"

#include <gtest/gtest.h>

namespace bt6::dsp {
namespace {

constexpr int hop = 10;
constexpr float rate = 44100.0f;

/// Plays a stroke of `level` at `onset` whose hops peak at `shares` of it, one after another.
void play(StrokeEnvelope& envelope, std::int64_t onset, float level, std::initializer_list<float> shares)
{
    envelope.beginStroke(onset, level);
    std::int64_t end = onset;
    for (const float share : shares) {
        end += hop;
        envelope.observeHop(end - 1, share * level);
    }
}

TEST(StrokeEnvelope, KnowsHowLoudTheLanesStrokesSoundOnOnceItHeardEnoughOfThem)
{
    // A take that fades to 0.3 and swells back to 0.9 of its level four hops after its onset.
    StrokeEnvelope envelope;
    envelope.prepare(hop, rate);
    for (int stroke = 0; stroke < 3; ++stroke)
        play(envelope, stroke * 1000, 1.0f, {1.0f, 0.6f, 0.3f, 0.3f, 0.9f, 0.5f});
    envelope.beginStroke(3000, 1.0f);
    EXPECT_LT(envelope.expectedLevel(3040, 3049), 0.0f) << "three strokes are too few";

    play(envelope, 3000, 1.0f, {1.0f, 0.6f, 0.3f, 0.3f, 0.9f, 0.5f});
    envelope.beginStroke(4000, 0.5f);
    EXPECT_FLOAT_EQ(envelope.expectedLevel(4020, 4039), 0.15f) << "where it has faded";
    EXPECT_FLOAT_EQ(envelope.expectedLevel(4030, 4059), 0.45f) << "the loudest of the span: the swell";
    EXPECT_LT(envelope.expectedLevel(4030, 4069), 0.0f) << "past what was heard";
}

TEST(StrokeEnvelope, AStrokeSoundsOnlyUntilTheNextOne)
{
    // Each stroke of level 1 sounds at half its level until a stroke of 0.2 follows three hops on. The softer stroke
    // is accepted two hops after its onset, as the tracker accepts one: those two hops are heard while the louder
    // stroke is still the last, then again for the softer one, and they are the softer one's alone.
    StrokeEnvelope envelope;
    envelope.prepare(hop, rate);
    for (int pair = 0; pair < 4; ++pair) {
        const std::int64_t onset = pair * 1000;
        play(envelope, onset, 1.0f, {0.5f, 0.5f, 0.5f});
        envelope.observeHop(onset + 39, 0.2f);
        envelope.observeHop(onset + 49, 0.2f);
        play(envelope, onset + 30, 0.2f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    }
    envelope.beginStroke(5000, 1.0f);
    EXPECT_FLOAT_EQ(envelope.expectedLevel(5030, 5049), 1.0f);
}

TEST(StrokeEnvelope, AHopThatHoldsTheNextOnsetIsNotTheEarlierStrokes)
{
    // The hops lie five samples off the onsets. A stroke sounds at half its level until the next one begins in the
    // middle of its third hop, which peaks at that next stroke's attack; each next stroke sounds at a tenth of its own.
    StrokeEnvelope envelope;
    envelope.prepare(hop, rate);
    for (int pair = 0; pair < 4; ++pair) {
        const std::int64_t onset = pair * 1000;
        envelope.beginStroke(onset, 1.0f);
        envelope.observeHop(onset + 14, 0.5f);
        envelope.observeHop(onset + 24, 0.5f);
        envelope.observeHop(onset + 34, 1.0f);
        envelope.beginStroke(onset + 30, 1.0f);
        for (std::int64_t end = onset + 44; end < onset + 100; end += hop)
            envelope.observeHop(end, 0.1f);
    }
    envelope.beginStroke(5000, 1.0f);
    EXPECT_FLOAT_EQ(envelope.expectedLevel(5020, 5029), 0.1f);
}

TEST(StrokeEnvelope, FollowsAStrokeAsLongAtEveryAnalysisRate)
{
    // A tracker's hop of 256 samples is shorter at a higher rate: the envelope reaches as far in time, 186 ms.
    for (const float analysisRate : {44100.0f, 48000.0f, 96000.0f}) {
        constexpr int trackerHop = 256;
        StrokeEnvelope envelope;
        envelope.prepare(trackerHop, analysisRate);
        const auto reached = static_cast<std::int64_t>(0.18 * analysisRate);
        for (int stroke = 0; stroke < 5; ++stroke) {
            const std::int64_t onset = stroke * 100'000;
            envelope.beginStroke(onset, 1.0f);
            for (std::int64_t end = onset + trackerHop; end <= onset + 2 * reached; end += trackerHop)
                envelope.observeHop(end - 1, 0.25f);
        }
        constexpr std::int64_t last = 500'000;
        envelope.beginStroke(last, 1.0f);
        EXPECT_FLOAT_EQ(envelope.expectedLevel(last + reached - trackerHop, last + reached), 0.25f) << analysisRate;
        EXPECT_LT(envelope.expectedLevel(last + 2 * reached - trackerHop, last + 2 * reached), 0.0f) << analysisRate;
    }
}

} // namespace
} // namespace bt6::dsp
