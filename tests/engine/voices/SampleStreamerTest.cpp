/*
 * Checks that a sample with only its head in memory sounds exactly like one converted in a single
 * go. StreamedSample joins a streamer, a VoiceRig and that reference conversion; its play()
 * renders one hit, and the result is compared with the reference sample for sample. Offline runs
 * render straight through, while real-time ones let the streamer's thread make passes between
 * renders, so that data is ready before it is needed. The streamer's counters then tell whether
 * data came from the source or the cache. The last two tests build their own streamer to follow a
 * stretched voice and the life of stream handles.
 */
#include "engine/voices/SampleStreamer.h"

#include "VoiceRig.h"
#include "dsp/resample/Resampler.h"

#include <gtest/gtest.h>

#include <thread>

namespace bt6::engine {
namespace {

using test::Signal;
using test::SignalInstrument;

/// Yields to the streamer's thread until the condition holds; false after half a minute.
template <class Condition>
bool eventually(SampleStreamer& streamer, Condition holds)
{
    // The deadline keeps a stalled thread from hanging the run. The condition is tested once more
    // on return, so one that came true at the last moment still counts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!holds() && std::chrono::steady_clock::now() < deadline) {
        streamer.wake();
        std::this_thread::yield();
    }
    return holds();
}

void letPassesRun(SampleStreamer& streamer, std::uint64_t passes)
{
    // The target is fixed when the lambda is made, so it does not move along with the epoch. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(eventually(streamer, [&, until = streamer.epoch() + passes] { return streamer.epoch() >= until; }));
}

/// A stereo sample of which only a head is resident, and what a one-shot conversion makes of it.
struct StreamedSample {
    StreamedSample(int nativeRate, std::size_t frames, bool offline)
        : set({{test::noise(frames, 1), test::noise(frames, 2)}}, 16384, nativeRate),
          expected(dsp::resampleBuffer(set.samples[0][1], nativeRate, 44100))
    {
        streamer.start({.offline = offline, .streams = 4});
        rig.bank.setStreamer(&streamer);
    }

    void cacheWith(std::uint64_t budgetBytes)
    {
        streamer.setSources(budgetBytes, {set.instrument.heads.generation}, {&set.instrument.heads});
    }

    /// The right channel of one hit, block by block, with `between` called after each.
    template <class Between>
    Signal play(Between between)
    {
        Signal out;
        while (out.size() < expected.size()) {
            // Only the first round carries the hit; later ones continue the same voice. Each round
            // is eight of the rig's 512-frame blocks.
            rig.render(4096, out.empty() ? std::vector{hitAt(0)} : std::vector<HitRecord>{});
            std::ranges::copy(rig.right, std::back_inserter(out));
            between();
        }
        out.resize(expected.size());
        return out;
    }

    // The order of these members matters: `expected` is computed from `set`, and `rig`, which
    // points at both the instrument and the streamer, has to be destroyed before them.
    SignalInstrument set;
    Signal expected;
    SampleStreamer streamer;
    VoiceRig rig{set.instrument, 512};
};

TEST(SampleStreamer, OfflineEqualsOneShotConversionToTheLastFrame)
{
    for (const int nativeRate : {44100, 48000, 22050, 96000}) {
        StreamedSample sample(nativeRate, 2 * nativeRate + 17, true);
        EXPECT_TRUE(sample.play([] {}) == sample.expected) << nativeRate;
        EXPECT_EQ(sample.streamer.counters().activeStreams, 0);
        EXPECT_EQ(sample.rig.allocations, 0u) << nativeRate;
    }
}

TEST(SampleStreamer, TenSecondsPlayToTheLastFrameInRealTimeWithoutAllocating)
{
    StreamedSample sample(48000, 480000, false);
    EXPECT_TRUE(sample.play([&] { letPassesRun(sample.streamer, 3); }) == sample.expected);
    EXPECT_EQ(sample.rig.allocations, 0u);
}

TEST(SampleStreamer, SurvivesGoingOfflineAndBackInTheMiddleOfASample)
{
    StreamedSample sample(48000, 200000, false);
    const Signal out = sample.play([&] {
        // Playback starts in real time, so the first switch, after 4096 frames, goes offline. Back
        // in real time, the thread needs its passes before the next render asks for data.
        sample.streamer.setOffline(!sample.streamer.isOffline());
        if (!sample.streamer.isOffline())
            letPassesRun(sample.streamer, 3);
    });
    EXPECT_TRUE(out == sample.expected);
}

TEST(SampleStreamer, JoinsWarmedChunksAndFreshOnesWithoutASeam)
{
    StreamedSample sample(48000, 100000, false);
    // The budget is 3 * 8232 stereo frames, 197568 bytes, and has to come out as exactly three
    // warmed chunks, each of them hit once by the playback below.
    sample.cacheWith(3 * 8232 * 2 * sizeof(float));
    ASSERT_TRUE(eventually(sample.streamer, [&] { return !sample.streamer.isWarming(); }));
    EXPECT_EQ(sample.streamer.counters().chunksWarmed, 3u);

    sample.streamer.setOffline(true);
    EXPECT_TRUE(sample.play([] {}) == sample.expected);
    EXPECT_EQ(sample.streamer.counters().cacheHits, 3u);
}

TEST(SampleStreamer, KeepsWhatItStreamedUntilTheSourceIsUninstalled)
{
    StreamedSample sample(48000, 60000, true);
    sample.cacheWith(1 << 20);
    sample.play([] {});
    const std::uint64_t reads = sample.streamer.counters().sourceReads;
    EXPECT_TRUE(sample.play([] {}) == sample.expected);
    EXPECT_EQ(sample.streamer.counters().sourceReads, reads);

    sample.streamer.setSources(1 << 20, {}, {});
    sample.play([] {});
    // Without the source nothing is cached, so the third playback reads as much as the first did,
    // and the total doubles.
    EXPECT_EQ(sample.streamer.counters().sourceReads, 2 * reads);
}

TEST(SampleStreamer, AVoiceEndsWhenItsSourceFails)
{
    StreamedSample sample(44100, 100000, true);
    // At 44100 Hz source and output frames coincide, so output is exact up to frame 30000. The
    // 4000 frames after that are left unchecked.
    sample.set.unreadableFrom = 30000;
    const Signal out = sample.play([] {});
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 30000, sample.expected.begin()));
    EXPECT_EQ(test::peak(std::span(out).subspan(34000)), 0.0f);
    EXPECT_EQ(sample.rig.bank.log().underruns, 1u);
}

TEST(SampleStreamer, FeedsAStretchedVoiceThatStartsDeepInItsTail)
{
    const SignalInstrument whole({{test::noise(150000)}}), streamed({{test::noise(150000)}}, 8192);
    SampleStreamer streamer;
    streamer.start({.offline = true, .streams = 1});
    const auto play = [&](const Instrument& instrument) {
        VoiceRig rig(instrument, 16384);
        rig.bank.setStreamer(&streamer);
        rig.params.pitchRatio = 0.5;
        rig.params.speedRatio = 2.0;
        HitRecord hit = hitAt(0);
        // The start lies far beyond the 8192 resident frames, so the voice depends on the stream
        // from its first frame.
        hit.startTrim = 60000;
        return rig.render(50000, {hit});
    };
    EXPECT_TRUE(play(streamed.instrument) == play(whole.instrument));
}

TEST(SampleStreamer, LendsOnlyProvidedStreamsAndReusesThemAfterTwoPasses)
{
    const SignalInstrument set({{Signal(20000)}}, 8192);
    SampleStreamer streamer;
    const auto open = [&] { return streamer.openStream(set.instrument.heads, 0); };
    streamer.start({.streams = 4, .lazy = true});
    EXPECT_FALSE(open());

    streamer.provideStreams(1);
    StreamHandle first = open();
    ASSERT_TRUE(first);
    // With the thread stopped no pass can follow the release, so the stream can't be lent again
    // yet.
    streamer.stop();
    streamer.releaseStream(first);
    EXPECT_FALSE(open()) << "no pass has run since the release";

    streamer.setOffline(true);
    const StreamHandle second = open();
    ASSERT_TRUE(second);
    streamer.releaseStream(first);
    streamer.fillNow(second, 1);
    EXPECT_GT(streamer.streamOf(second)->written, 0u) << "a stale handle releases nothing";

    streamer.provideStreams(0);
    streamer.releaseStream(second);
    // The limit is zero by now, so the reclaimed stream is not lent until streams are provided
    // again.
    streamer.reclaimStreams();
    EXPECT_FALSE(open());
    streamer.provideStreams(1);
    EXPECT_TRUE(open());
}

} // namespace
} // namespace bt6::engine
