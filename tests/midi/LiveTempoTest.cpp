/*
 * Plays made-up songs through the tracker and the map builder and measures how far the resulting
 * map strays from the song. play() hands blocks to the tracker, then drains the finished spans
 * into the builder, whose snapshots the tests read. The tracker lives through a whole test, so a
 * second play() acts as a loop or a jump in the same host. Tests that need exact spans feed the
 * builder from spanAt() instead.
 */
#include "midi/time/HostTempoMapBuilder.h"
#include "midi/time/HostTempoTracker.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

namespace bt6::midi {
namespace {

constexpr double rate = 48000.0;

/// A host's song: the tempo runs in straight lines between its knots, so positions have a closed form.
struct Song {
    struct Knot {
        double seconds, bpm;
    };

    /// The tempo and the quarter position.
    std::pair<double, double> at(double sample) const
    {
        const double seconds = sample / rate;
        double ppq = 0.0;
        auto from = knots.front();
        // Adds up the area under the tempo line: a ramp covers its mean tempo times its duration,
        // hence 120 instead of 60 as the divisor. Two knots at the same time make a step. With {0,
        // 120}, {4, 120}, {4, 90}, second 6 gives 8 + 2 * 90 / 60 = 11 quarters. The sample must
        // not lie before the first knot.
        for (const auto& to : knots) {
            if (seconds < to.seconds) {
                const double bpm = std::lerp(from.bpm, to.bpm, (seconds - from.seconds) / (to.seconds - from.seconds));
                return {bpm, ppq + (seconds - from.seconds) * (from.bpm + bpm) / 120.0};
            }
            ppq += (to.seconds - from.seconds) * (from.bpm + to.bpm) / 120.0;
            from = to;
        }
        return {from.bpm, ppq + (seconds - from.seconds) * from.bpm / 60.0};
    }

    std::vector<Knot> knots;
    std::vector<MeterEntry> meters{{}};
};

class LiveTempo : public testing::Test {
protected:
    /// With `splits`, each buffer arrives as so many blocks that all report the buffer's position.
    void play(const Song& song, double fromSeconds, double toSeconds, int bufferSize, int splits = 1)
    {
        for (auto sample = std::llround(fromSeconds * rate); sample < toSeconds * rate; sample += bufferSize) {
            const auto [bpm, ppq] = song.at(sample);
            const auto& meter = song.meters[meterIndexAt(song.meters, ppq)];
            for (int i = 0; i < splits; ++i) {
                const test::AllocationGuard audioThread;
                tracker->onBlock({rate, sample, bufferSize / splits, ppq, bpm, meter.numerator, meter.denominator,
                                  meter.barStartAt(ppq)});
            }
            // Draining stays outside the allocation guard, as the builder's work is not part of
            // the audio callback.
            tracker->drain([this](const HostBlockSpan& span) { builder.ingest(span); });
        }
    }

    // Takes the song's quarter at a sample and asks the map which sample that is. The step of 37
    // moves the probes through the blocks instead of along their edges. Needs a snapshot, so
    // something must have been played.
    double worstErrorSamples(const Song& song, double fromSeconds, double toSeconds)
    {
        const auto map = builder.snapshot();
        double worst = 0.0;
        for (double sample = fromSeconds * rate; sample < toSeconds * rate; sample += 37)
            worst = std::max(worst, std::abs(map->sampleAt(song.at(sample).second) - sample));
        return worst;
    }

    static HostBlockSpan spanAt(std::int64_t start, std::int64_t end, double ppq, double bpm)
    {
        return {.sampleRate = rate, .startSample = start, .endSample = end, .startPpq = ppq, .bpm = bpm, .lastBlockStart = end};
    }

    const Song steady{{{0, 120}}};
    const Song ramps{{{0, 120}, {2.001, 120}, {5.003, 170}, {7.002, 80}, {9, 80}}};
    std::unique_ptr<HostTempoTracker> tracker = std::make_unique<HostTempoTracker>();
    HostTempoMapBuilder builder;
};

} // namespace

TEST_F(LiveTempo, ASteadySongStaysOneSegmentThroughLoopsAndJumps)
{
    EXPECT_FALSE(builder.snapshot());
    play(steady, 0, 4, 512);
    const auto first = builder.snapshot();
    ASSERT_TRUE(first->isPlainTempo());

    // A loop inside what was heard, a jump past its end and a run across the gap must all leave
    // the snapshot as it was.
    play(steady, 1, 3, 480);
    play(steady, 20, 22, 512, 2);
    play(steady, 0, 25, 64);
    EXPECT_EQ(builder.snapshot(), first);
}

TEST_F(LiveTempo, FollowsRampsWithinASampleAtAnyBufferSizeAndSplit)
{
    for (const auto& [bufferSize, splits] : {std::pair(64, 1), {512, 1}, {512, 4}, {4096, 2}}) {
        // The tracker is kept, so each later combination begins with a jump back to the start.
        builder = {};
        play(ramps, 0, 10, bufferSize, splits);
        EXPECT_LT(worstErrorSamples(ramps, 0, 12), 1.0) << bufferSize << " in " << splits;
    }
}

TEST_F(LiveTempo, LoopingOverARampKeepsTheWholeSongAndDoesNotGrowTheMap)
{
    play(ramps, 0, 10, 512);
    const auto segmentsAfterOnePass = builder.snapshot()->segmentCount();
    for (int pass = 0; pass < 20; ++pass)
        play(ramps, 1.5 + pass * 0.0013, 6, 512);
    EXPECT_LT(worstErrorSamples(ramps, 0, 12), 1.0);
    EXPECT_LT(builder.snapshot()->segmentCount(), segmentsAfterOnePass * 11 / 10);
}

TEST_F(LiveTempo, WhatWasPlayedLastIsRightWhereverPlaybackStarts)
{
    for (const double start : {6, 3, 0, 3, 6}) {
        play(ramps, start, start + 3.5, 256);
        EXPECT_LT(worstErrorSamples(ramps, start, start + 3.2), 1.0) << start;
    }
    // The passes together cover 0 to 9.5 s, and from 9 s on the tempo holds, so the map's end must
    // carry on to 12 s.
    EXPECT_LT(worstErrorSamples(ramps, 0, 12), 1.0);
}

TEST_F(LiveTempo, FindsStepsOfTempoAndMeter)
{
    // Both changes fall on edges of 500-sample blocks, quarter 8 at sample 192000 and quarter 15
    // at 416000, which allows the tight error limit below.
    const Song song{{{0, 120}, {4, 120}, {4, 90}}, {{0, 4, 4}, {8, 7, 8}, {15, 3, 4}}};
    play(song, 0, 12, 500);
    play(song, 3, 10, 500);

    const auto map = builder.snapshot();
    EXPECT_EQ(map->segmentCount(), 2u);
    EXPECT_LT(worstErrorSamples(song, 0, 14), 0.001);
    EXPECT_EQ(map->meter().entries, song.meters);
}

TEST_F(LiveTempo, ForgetsWhatAnEditedSongContradictsButOldSnapshotsStay)
{
    play(ramps, 0, 10, 512);
    const auto before = builder.snapshot();
    const double ppqBefore = before->ppqAt(8 * rate);

    // The step at 1.024 s is sample 49152, an edge of the 512-sample blocks. Two seconds are
    // played, yet the old ramps up to 10 s must be gone.
    const Song edited{{{0, 120}, {1.024, 120}, {1.024, 150}}, {{0, 3, 4}}};
    play(edited, 0, 2, 512);
    EXPECT_LT(worstErrorSamples(edited, 0, 12), 1.0);
    EXPECT_EQ(builder.snapshot()->meter().entries, edited.meters);
    EXPECT_EQ(before->ppqAt(8 * rate), ppqBefore);
}

TEST_F(LiveTempo, StartsOverWhenTheTimelineMovedOrTheRateChanged)
{
    constexpr double ppqPerSample = 2.0 / rate;
    const auto firstStartAfter = [&](const HostBlockSpan& span) {
        builder = {};
        builder.ingest(spanAt(0, 96000, 0, 120));
        builder.ingest(span);
        return builder.snapshot()->segmentAt(0).startSample;
    };
    // At 120 bpm sample 48000 belongs at quarter 2. One sample's worth of drift is tolerated; five
    // make the map start again at the new span.
    EXPECT_EQ(firstStartAfter(spanAt(48000, 49000, 2 + ppqPerSample, 120)), 0);
    EXPECT_EQ(firstStartAfter(spanAt(48000, 49000, 2 + 5 * ppqPerSample, 120)), 48000);

    auto otherRate = spanAt(48000, 49000, 2, 120);
    otherRate.sampleRate = 44100;
    EXPECT_EQ(firstStartAfter(otherRate), 48000);
}

TEST_F(LiveTempo, FitsOneTempoToSegmentsThatBarelyDiffer)
{
    // Each span begins at the quarter where the one before it ends, so the tempos are all that
    // differ.
    const double second = quartersIn(512, 120.0, rate), third = second + quartersIn(512, 120.05, rate);
    builder.ingest(spanAt(0, 512, 0, 120.0));
    builder.ingest(spanAt(512, 1024, second, 120.05));
    builder.ingest(spanAt(1024, 1536, third, 130.0));

    const auto map = builder.snapshot();
    EXPECT_EQ(map->segmentCount(), 2u);
    // The two spans are equally long, so the fit is the mean of 120 and 120.05.
    EXPECT_NEAR(map->segmentAt(600).bpm, 120.025, 1e-9);
    EXPECT_TRUE(map->segmentAt(600).provisional);
}

TEST_F(LiveTempo, TheTrackerSkipsThePreRollAndCountsWhatAFullRingLoses)
{
    // Even the block at sample 0 is still at quarter -1, so none of these may yield a span.
    for (int block = -9; block <= 0; ++block)
        tracker->onBlock({rate, block * 512, 512, block * 512 * 2.0 / rate - 1.0, 120.0});
    tracker->drain([](const HostBlockSpan&) { ADD_FAILURE(); });

    // Nothing is drained between the jumps, so their spans pile up in the ring until one is lost.
    for (int jump = 0; jump < 1025; ++jump)
        for (const int sample : {jump * 48000, jump * 48000 + 480})
            tracker->onBlock({rate, sample, 480, sample * 2.0 / rate, 120.0});
    EXPECT_EQ(tracker->droppedSpans(), 1u);
}

} // namespace bt6::midi
