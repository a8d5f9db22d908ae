/*
 * Checks two PCM sources that work chunk by chunk: one fills a bounded cache through a host's read
 * callback, the other converts an inner source to a new sample rate. The chunk reader runs against
 * a fake host whose sample values give away their channel and frame, so a misplaced chunk shows up
 * as a wrong number. Load and conversion counters tell a cached read from a fresh one, which makes
 * the order of reads within a test part of what it checks.
 */
#include "map/pcm/AnalysisRateSource.h"
#include "map/pcm/ChunkedReadSource.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bt6::map {
namespace {

using test::Signal;

Signal read(PcmSource& source, int channel, std::int64_t start, std::size_t count)
{
    // No test here expects a 9, so a source that skips samples instead of writing silence is
    // caught.
    Signal samples(count, 9.0f);
    source.read(channel, start, samples);
    return samples;
}

/// A stereo ramp behind a chunk reader that records what it is asked and what it is told.
struct RampHost {
    std::int64_t length = 0;
    int reads = 0;
    bool fail = false;
    bool allow = true;
    std::vector<std::pair<bool, std::int64_t>> told;

    static float value(int channel, std::int64_t position) { return static_cast<float>(position + 1000 * channel); }

    // The source keeps callbacks that capture this host, so the host must outlive it and stay
    // where it is. The budget counts frames, not samples across channels: 4 frames in chunks of 2
    // hold two stereo chunks.
    ChunkedReadSource source(int chunkSize, std::int64_t budget, int channels = 2)
    {
        auto readChunk = [this](float* const* dests, int count, std::int64_t offset, int frames) {
            // Counted before the failure check, so a failed attempt counts as a read too.
            ++reads;
            if (fail)
                return false;
            for (int channel = 0; channel < count; ++channel)
                for (int i = 0; i < frames; ++i)
                    dests[channel][i] = value(channel, offset + i);
            return true;
        };
        return ChunkedReadSource(readChunk,
                                 {[this] { return allow; },
                                  [this](bool ok, std::int64_t fresh) {
                                      // The second value is the number of frames that no earlier
                                      // load had brought, hence 0 for a reload.
                                      told.emplace_back(ok, fresh);
                                      return true;
                                  }},
                                 length, channels, chunkSize, budget);
    }
};

TEST(ChunkedReadSource, CopiesAcrossChunksWithSilenceOutside)
{
    RampHost host{.length = 5};
    auto source = host.source(2, 4);
    EXPECT_EQ(read(source, 0, -10, 20), (Signal{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(read(source, 1, 1, 3), (Signal{1001, 1002, 1003}));
    EXPECT_EQ(read(source, 2, 0, 2), Signal(2));
    // Three chunks, the last one short. Two fit the budget, so the second read brings chunks 0 and 1 back, which
    // reads no new frames.
    EXPECT_EQ(host.told,
              (std::vector<std::pair<bool, std::int64_t>>{{true, 2}, {true, 2}, {true, 1}, {true, 0}, {true, 0}}));
    EXPECT_EQ(source.reloads(), 2);
}

TEST(ChunkedReadSource, EvictsTheLeastRecentlyUsedChunkAndCountsItsReload)
{
    RampHost host{.length = 30};
    auto source = host.source(10, 20, 1);
    read(source, 0, 0, 1);  // chunk 0
    read(source, 0, 10, 1); // chunk 1
    read(source, 0, 0, 1);  // chunk 0 again: chunk 1 is now the oldest
    read(source, 0, 20, 1); // chunk 2 takes chunk 1's slot
    EXPECT_EQ(source.loads(), 3);
    // Frame 5 lies in chunk 0, which kept its slot, so the count stays at 3. Frame 15 needs chunk
    // 1 again: a fourth load, and the one reload.
    EXPECT_EQ(read(source, 0, 5, 1), Signal{5});
    EXPECT_EQ(source.loads(), 3);
    EXPECT_EQ(read(source, 0, 15, 1), Signal{15});
    EXPECT_EQ(source.loads(), 4);
    EXPECT_EQ(source.reloads(), 1);
    EXPECT_EQ(host.told.back(), (std::pair<bool, std::int64_t>{true, 0}));
}

TEST(ChunkedReadSource, StopsReadingForGoodAfterARefusalOrAFailure)
{
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "refused" : "failed");
        RampHost host{.length = 40};
        auto source = host.source(10, 40);
        EXPECT_EQ(read(source, 0, 3, 1), Signal{3});
        if (refuse)
            host.allow = false;
        else
            host.fail = true;
        EXPECT_EQ(read(source, 0, 12, 2), Signal(2));
        // From here the count must stand still, whichever way the source was stopped.
        const int readsAfter = host.reads;
        // The host is willing and able again, so the silence below can come only from what the
        // source remembers.
        host.allow = true;
        host.fail = false;
        EXPECT_EQ(read(source, 0, 25, 2), Signal(2));
        EXPECT_EQ(read(source, 0, 3, 1), Signal(1)); // even what is cached
        EXPECT_EQ(host.reads, readsAfter);
        EXPECT_EQ(source.refused(), refuse);
        EXPECT_EQ(source.failed(), !refuse);
        if (!refuse) {
            // A failure is reported as not ok with no fresh frames.
            EXPECT_EQ(host.told.back(), (std::pair<bool, std::int64_t>{false, 0}));
        }
    }
}

TEST(ChunkedReadSource, LoadsEverythingOnlyWhenItFits)
{
    RampHost host{.length = 30};
    // With no budget the answer has to come before the host is asked for anything.
    auto tooSmall = host.source(10, 0);
    EXPECT_FALSE(tooSmall.loadAll());
    EXPECT_EQ(host.reads, 0);

    auto fits = host.source(10, 30);
    EXPECT_TRUE(fits.loadAll());
    EXPECT_EQ(host.reads, 3);
    // One read per chunk brings both channels, so channel 1 is served without a fourth read.
    EXPECT_EQ(read(fits, 1, 28, 2), (Signal{1028, 1029}));
    EXPECT_EQ(host.reads, 3);

    host.fail = true;
    auto failing = host.source(10, 30);
    EXPECT_FALSE(failing.loadAll());
}

TEST(AnalysisRateSource, Converts48kHzTo44100InWholeChunks)
{
    Signal samples(96000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 48000.0));
    BufferPcmSource inner(samples);
    AnalysisRateSource source(inner, 48000.0, 44100.0);
    EXPECT_EQ(source.lengthSamples(), 88200);
    EXPECT_EQ(source.numChannels(), 1);

    // The second chunk holds the last 22664 samples: the sine continues across the chunk boundary.
    const Signal around = read(source, 0, 65530, 12);
    EXPECT_EQ(source.conversions(), 2);
    for (std::size_t i = 0; i < around.size(); ++i) {
        // Two seconds of input become 88200 samples. Output sample i is the sine at i / 44100
        // seconds, and the 12 samples read lie six on each side of frame 65536.
        const double expected = std::sin(2.0 * M_PI * 440.0 * static_cast<double>(65530 + i) / 44100.0);
        EXPECT_NEAR(around[i], expected, 1e-3) << i;
    }
    // A read past the end is silent and converts nothing; one ten samples before the end is still
    // sound and comes from the second chunk, already held.
    EXPECT_EQ(read(source, 0, 88200, 4), Signal(4));
    EXPECT_NE(read(source, 0, 88190, 1)[0], 0.0f);
    EXPECT_EQ(source.conversions(), 2);
}

TEST(AnalysisRateSource, KeepsTheLastFourChunksAndTwoChannels)
{
    // 420000 samples reach into a seventh chunk of 65536, and floats hold whole numbers of this
    // size exactly, so the ramp can be compared without a tolerance.
    Signal left(70000 * 6), right(left.size());
    std::iota(left.begin(), left.end(), 0.0f);
    std::ranges::transform(left, right.begin(), [](float v) { return -v; });
    BufferPcmSource inner(left, right);
    AnalysisRateSource source(inner, 44100.0, 44100.0);
    EXPECT_EQ(source.numChannels(), 2);
    for (std::int64_t chunk = 0; chunk < 4; ++chunk)
        read(source, 0, chunk * 65536, 1);
    // Chunk 3 was converted by a read of channel 0. Channel 1 comes from the same conversion, so
    // the count stays at 4, one per chunk even at equal rates.
    EXPECT_EQ(read(source, 1, 3 * 65536 + 7, 1), Signal{-(3 * 65536 + 7.0f)});
    EXPECT_EQ(source.conversions(), 4);
    read(source, 0, 4 * 65536, 1); // evicts chunk 0
    // Chunk 1 is still held, so the fifth conversion was chunk 4's; going back to chunk 0 costs
    // the sixth.
    read(source, 0, 65536, 1);
    EXPECT_EQ(source.conversions(), 5);
    EXPECT_EQ(read(source, 0, 5, 1), Signal{5.0f});
    EXPECT_EQ(source.conversions(), 6);
}

} // namespace
} // namespace bt6::map
