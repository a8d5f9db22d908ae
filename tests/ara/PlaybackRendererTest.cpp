/*
 * Drives the playback renderer and the host-reading helpers against a test host, comparing what
 * comes out with the noise or tones put in. Rig joins host, controller and renderer: a test adds a
 * track, calls prepareToPlay, then renders blocks at explicit play positions. Offline blocks serve
 * the sample-by-sample comparisons because they wait for their audio; real-time blocks appear
 * where allocation or concurrent edits matter. Readers are reopened while messages are pumped, so
 * tests pump before they look at the result.
 */
#include "ara/render/AraPlaybackRenderer6.h"

#include "ara/controller/AraDocumentController6.h"
#include "ara/document/EditLock.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"
#include "support/ara/TestHost.h"

#include <gmock/gmock.h>

#include <numbers>
#include <thread>

namespace bt6::ara {
namespace {

using test::TestHost;

// Both signals must have the same length: the buffer is sized from the left one, and a longer
// right one would be copied past the end of its channel.
juce::AudioBuffer<float> bufferOf(const test::Signal& left, const test::Signal& right)
{
    juce::AudioBuffer<float> audio(2, static_cast<int>(left.size()));
    std::copy(left.begin(), left.end(), audio.getWritePointer(0));
    std::copy(right.begin(), right.end(), audio.getWritePointer(1));
    return audio;
}

juce::AudioPlayHead::PositionInfo playingAt(std::int64_t sample, bool playing = true)
{
    juce::AudioPlayHead::PositionInfo position;
    position.setIsPlaying(playing);
    position.setTimeInSamples(sample);
    return position;
}

// Declaration order matters: the controller takes the host and creates the renderer, and
// destruction runs the other way, so the host outlives the controller.
struct Rig {
    TestHost host;
    AraDocumentController6 controller{host};
    AraPlaybackRenderer6& renderer = dynamic_cast<AraPlaybackRenderer6&>(controller.createPlaybackRenderer());

    // Puts a track with one region on the renderer, inside an edit as the document calls need.
    // Tests call it before prepareToPlay, except the one that also calls ensureSourceReaders for a
    // track added later.
    test::TestTrack track(juce::AudioBuffer<float> audio, double rate = 44100, double startSeconds = 0)
    {
        auto made = test::addTrack(controller, host,
                                   {.name = "Kick", .sourceId = "src", .modificationId = "mod", .sampleRate = rate,
                                    .startSeconds = startSeconds},
                                   std::move(audio));
        controller.beginEditing();
        renderer.addPlaybackRegion(*made.region);
        controller.endEditing();
        return made;
    }

    /// Renders `frames` from `start` in blocks, offline, so that every read waits for its audio.
    juce::AudioBuffer<float> render(std::int64_t start, int frames, int block = 512)
    {
        juce::AudioBuffer<float> out(2, frames), piece(2, block);
        for (int done = 0; done < frames; done += block) {
            // The last block may be shorter: 22000 frames in blocks of 512 give 42 full blocks, up
            // to 21504, and one of 496.
            const int n = std::min(block, frames - done);
            // Shrinks the length without reallocating or clearing, so samples the renderer failed
            // to write would show up in the output.
            piece.setSize(2, n, false, false, true);
            EXPECT_TRUE(renderer.processBlock(piece, false, playingAt(start + done)));
            for (int channel = 0; channel < 2; ++channel)
                out.copyFrom(channel, done, piece, channel, 0, n);
        }
        return out;
    }
};

// Returns a view, so the buffer must outlive its use; a temporary buffer lasts just to the end of
// the full expression. A negative count means up to the end: from 21000 in a buffer of 22000 gives
// 1000 samples.
std::span<const float> channelOf(const juce::AudioBuffer<float>& buffer, int channel, int from = 0, int count = -1)
{
    return {buffer.getReadPointer(channel, from),
            static_cast<std::size_t>(count < 0 ? buffer.getNumSamples() - from : count)};
}

TEST(PlaybackRenderer, TheScratchAreaFitsAResampledReadOfAnyBlock)
{
    // The values fit eight times the block length plus 16, with the block counted as at least
    // 8192: 8192 * 8 + 16 = 65552 and 10000 * 8 + 16 = 80016.
    EXPECT_EQ(AraPlaybackRenderer6::scratchLength(1024), 65552);
    EXPECT_EQ(AraPlaybackRenderer6::scratchLength(8192), 65552);
    EXPECT_EQ(AraPlaybackRenderer6::scratchLength(10000), 80016);

    Rig rig;
    rig.renderer.releaseResources();
    EXPECT_EQ(rig.renderer.scratchBuffer().getNumSamples(), 0);
    rig.renderer.prepareToPlay(44100, 1024, 2, false);
    // A block of 4096 still needs 65552 samples, so preparing again must keep the same memory
    // while the maximum block size changes.
    const float* first = rig.renderer.scratchBuffer().getReadPointer(0);
    rig.renderer.prepareToPlay(44100, 4096, 2, false);
    EXPECT_EQ(rig.renderer.scratchBuffer().getReadPointer(0), first);
    EXPECT_EQ(rig.renderer.maximumBlockSize(), 4096);
    rig.renderer.prepareToPlay(44100, 10000, 2, false);
    EXPECT_EQ(rig.renderer.scratchBuffer().getNumChannels(), 2);
    EXPECT_EQ(rig.renderer.scratchBuffer().getNumSamples(), 80016);
    rig.renderer.releaseResources();
    EXPECT_EQ(rig.renderer.scratchBuffer().getNumChannels(), 0);
    EXPECT_TRUE(rig.renderer.readerCache().empty());
}

TEST(PlaybackRenderer, PlaysTheRegionsSampleExactAtOneRate)
{
    Rig rig;
    const auto left = test::noise(20000, 1), right = test::noise(20000, 2);
    rig.track(bufferOf(left, right), 44100, 1000 / 44100.0);
    rig.renderer.prepareToPlay(44100, 512, 2, false);
    const auto out = rig.render(0, 22000);
    // The region covers output samples 1000 to 20999, which leaves 1000 silent samples on either
    // side. The comparison is exact because source and session share a rate, so nothing may be
    // interpolated.
    EXPECT_EQ(test::peak(channelOf(out, 0, 0, 1000)), 0.0f) << "before the region";
    EXPECT_TRUE(std::equal(left.begin(), left.end(), out.getReadPointer(0, 1000)));
    EXPECT_TRUE(std::equal(right.begin(), right.end(), out.getReadPointer(1, 1000)));
    EXPECT_EQ(test::peak(channelOf(out, 0, 21000)), 0.0f) << "after the region";
}

TEST(PlaybackRenderer, ConvertsASourceAtAnotherRateWithSixteenTaps)
{
    Rig rig;
    // One second at either rate: 48000 source samples become 44100 output samples, about 1.088
    // source samples per step, so the same tone generated at 44100 is the reference.
    const auto tone = test::sine(48000, 1000, 48000, 0.5f);
    rig.track(bufferOf(tone, tone), 48000);
    rig.renderer.prepareToPlay(44100, 512, 2, false);
    const auto out = rig.render(0, 44100);
    const auto expected = test::sine(44100, 1000, 44100, 0.5f);
    // Away from the region's edges, where the filter sees the source's ends.
    EXPECT_LT(test::errorDb(channelOf(out, 0, 1000, 40000), std::span(expected).subspan(1000, 40000)), -60.0);
}

TEST(PlaybackRenderer, IsSilentWhereItMustNotPlay)
{
    Rig rig;
    const auto noise = test::noise(8000, 3);
    const auto kick = rig.track(bufferOf(noise, noise));
    juce::AudioBuffer<float> block(2, 256);
    // The single full-scale sample stands for leftovers in the host's buffer. A renderer that
    // returned without clearing would leave a magnitude of 1 and count as loud. The silent cases
    // must return true as well.
    const auto loud = [&](bool realtime, const juce::AudioPlayHead::PositionInfo& position) {
        block.applyGain(0.0f);
        block.setSample(0, 0, 1.0f);
        EXPECT_TRUE(rig.renderer.processBlock(block, realtime, position));
        return block.getMagnitude(0, 256) > 0.0f;
    };
    EXPECT_FALSE(loud(false, playingAt(0))) << "before prepareToPlay";
    rig.renderer.prepareToPlay(44100, 256, 2, false);
    // Shows that this region is audible at this position, so the silences that follow have the
    // cause under test.
    EXPECT_TRUE(loud(false, playingAt(0)));
    EXPECT_FALSE(loud(false, playingAt(0, false))) << "while the host is stopped";
    rig.controller.beginEditing();
    // The edit is open on this same thread, so a block that waited for its end would hang here;
    // silence is the expected answer.
    EXPECT_FALSE(loud(false, playingAt(0))) << "during an edit";
    rig.controller.endEditing();

    rig.controller.beginEditing();
    // Twice as long in playback as in the modification, 0.2 against 0.1 seconds, which makes it a
    // stretched region.
    rig.controller.updatePlaybackRegionProperties(*kick.region, {.sequence = kick.sequence,
                                                                 .durationInPlaybackSeconds = 0.2,
                                                                 .durationInModificationSeconds = 0.1});
    rig.controller.endEditing();
    EXPECT_FALSE(loud(false, playingAt(0))) << "a stretched region";

    rig.renderer.releaseResources();
    EXPECT_FALSE(loud(false, playingAt(0))) << "after releaseResources";
    // Double-precision blocks are refused with false, unlike the silent float blocks above.
    juce::AudioBuffer<double> precise(2, 16);
    EXPECT_FALSE(rig.renderer.processBlock(precise, false, playingAt(0)));
}

TEST(PlaybackRenderer, AnOfflineBlockWaitsForAnEditOfTheDocumentToEndRatherThanPlaySilence)
{
    Rig rig;
    const auto left = test::noise(4096, 10), right = test::noise(4096, 11);
    rig.track(bufferOf(left, right));
    rig.renderer.prepareToPlay(44100, 512, 2, false);
    const auto heard = rig.render(0, 4096);
    ASSERT_TRUE(std::equal(left.begin(), left.end(), heard.getReadPointer(0)));

    std::atomic<int> begun{0};
    juce::AudioBuffer<float> bounced(2, 4096);
    // Declared outside the edit's scope because it must be joined after the edit ends; joining
    // inside would wait for a thread that itself waits for the edit.
    std::thread audio;
    {
        const EditScope edit(rig.controller.editLock());
        audio = std::thread([&] {
            juce::AudioBuffer<float> block(2, 512);
            for (int at = 0; at < 4096; at += 512) {
                // Counted before the block is processed, so a waiting block leaves the count at 1
                // and the pump below runs to its time limit before the edit is released.
                begun.fetch_add(1);
                EXPECT_TRUE(rig.renderer.processBlock(block, false, playingAt(at)));
                for (int channel = 0; channel < 2; ++channel)
                    bounced.copyFrom(channel, at, block, channel, 0, 512);
            }
        });
        // A block that plays silence lets the next one begin; one that waits holds the bounce until the edit ends.
        test::pumpUntil([&] { return begun.load() >= 2; }, 200);
    }
    audio.join();
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_TRUE(std::equal(heard.getReadPointer(channel), heard.getReadPointer(channel) + 4096,
                               bounced.getReadPointer(channel)))
            << channel;
}

TEST(PlaybackRenderer, SkipsTheSourceThatAnAnalysisReads)
{
    Rig rig;
    const auto noise = test::noise(8000, 4);
    const auto kick = rig.track(bufferOf(noise, noise));
    rig.renderer.prepareToPlay(44100, 512, 2, false);
    // The exclusion lasts until another id is exchanged in; noObject lifts it without a new
    // prepareToPlay.
    rig.controller.exchangeExcludedSource(kick.source->id);
    EXPECT_EQ(test::peak(channelOf(rig.render(0, 2048), 0)), 0.0f);
    rig.controller.exchangeExcludedSource(noObject);
    EXPECT_GT(test::peak(channelOf(rig.render(0, 2048), 0)), 0.0f);
}

TEST(PlaybackRenderer, AChangedSignalIsReadThroughNewReadersOneGenerationOn)
{
    Rig rig;
    const auto before = test::noise(8000, 5), after = test::noise(8000, 6);
    const auto kick = rig.track(bufferOf(before, before));
    rig.renderer.prepareToPlay(44100, 512, 2, false);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 2048, rig.render(0, 2048).getReadPointer(0)));

    // The host's audio is replaced first and announced second, so readers opened in response find
    // the new signal. The wait for the reopen count then keeps the second render from running too
    // early.
    rig.host.replaceAudio(kick.source->hostRef, bufferOf(after, after));
    rig.controller.updateAudioSourceContent(*kick.source, 0);
    EXPECT_TRUE(test::pumpUntil([&] { return rig.controller.sourceReopenCount() == 1; }));
    EXPECT_EQ(rig.renderer.readerCache().at(kick.source->id).creatorValue, 1.0);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 2048, rig.render(0, 2048).getReadPointer(0)));
}

TEST(PlaybackRenderer, ADestroyedSourceTakesItsReadersAlong)
{
    Rig rig;
    const auto noise = test::noise(8000, 7);
    const auto kick = rig.track(bufferOf(noise, noise));
    rig.renderer.prepareToPlay(44100, 512, 2, false);
    // Copied now, because the source object is gone by the time the cache is searched.
    const auto id = kick.source->id;
    rig.controller.beginEditing();
    // The region is not removed from the renderer by hand; destroying its source has to do that
    // too.
    rig.controller.destroyAudioSource(*kick.source);
    rig.controller.endEditing();
    EXPECT_FALSE(rig.renderer.readerCache().contains(id));
    EXPECT_TRUE(rig.renderer.playbackRegions().empty());
}

TEST(PlaybackRenderer, ARealTimeBlockDoesNotAllocate)
{
    Rig rig;
    const auto noise = test::noise(44100, 8);
    rig.track(bufferOf(noise, noise), 48000);
    rig.renderer.prepareToPlay(44100, 512, 2, false);
    (void)rig.render(0, 512);
    // Block and position are built before the guard, and one offline block has been rendered, so
    // processBlock alone runs under it. The 48000 source in a 44100 session brings the rate
    // conversion into the guarded path.
    juce::AudioBuffer<float> block(2, 512);
    const auto position = playingAt(512);
    {
        const test::AllocationGuard guard;
        for (int i = 0; i < 8; ++i)
            (void)rig.renderer.processBlock(block, true, position);
    }
}

TEST(PlaybackRenderer, PlaysOnWhileTheHostEditsDestroysSourcesAndReopensReaders)
{
    Rig rig;
    const auto noise = test::noise(44100, 9);
    auto kick = rig.track(bufferOf(noise, noise));
    rig.renderer.prepareToPlay(44100, 256, 2, false);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // The loop watches the atomic flag, not the jthread's stop token, so the flag must be set
    // before the thread object is destroyed, or its joining destructor never returns. An ASSERT
    // that returned early would skip that and hang.
    std::jthread audio([&] {
        juce::AudioBuffer<float> block(2, 256);
        // The wrap leaves the block grid: after 39936 comes 40192 % 40000 = 192, so later passes
        // read at other offsets.
        for (std::int64_t at = 0; !stop; at = (at + 256) % 40000) {
            (void)rig.renderer.processBlock(block, true, playingAt(at));
            EXPECT_LE(block.getMagnitude(0, 256), 1.0f);
            ++blocks;
        }
    });
    for (int round = 0; round < 40; ++round) {
        rig.controller.beginEditing();
        // The start cycles through 0, 0.01 and 0.02 seconds. Equal durations keep the region
        // unstretched; a stretched one would play silence.
        rig.controller.updatePlaybackRegionProperties(*kick.region, {.sequence = kick.sequence,
                                                                     .startInPlaybackSeconds = round % 3 * 0.01,
                                                                     .durationInPlaybackSeconds = 0.5,
                                                                     .durationInModificationSeconds = 0.5});
        rig.controller.endEditing();
        rig.controller.updateAudioSourceContent(*kick.source, 0);
        test::pumpPending();
        // True in rounds 9, 19, 29 and 39, so the source is replaced four times.
        if (round % 10 == 9) {
            // The source goes with its regions, and a new one takes its place on the renderer.
            rig.controller.beginEditing();
            rig.controller.destroyAudioSource(*kick.source);
            rig.controller.destroyRegionSequence(*kick.sequence);
            rig.controller.endEditing();
            // The old pointers in kick died with the source and sequence, so it must be renewed
            // before the next round edits its region.
            kick = rig.track(bufferOf(noise, noise));
            rig.controller.beginEditing();
            // This source arrives after prepareToPlay, so its readers are asked for explicitly,
            // within an edit.
            rig.renderer.ensureSourceReaders();
            rig.controller.endEditing();
        }
    }
    // Lets four more blocks finish, so the audio thread plays on after the last edit before it is
    // stopped.
    const int before = blocks;
    while (blocks < before + 4)
        std::this_thread::yield();
    stop = true;
    EXPECT_GE(rig.controller.sourceReopenCount(), 1);
    EXPECT_EQ(rig.renderer.readerCache().size(), 1u) << "the readers of every source that went are gone";
}

TEST(HostReaders, ReadAheadCoversTwoSecondsAndFourBlocksInWholeBufferBlocks)
{
    // Two seconds at 48000 are 96000 samples, rounded up to 98304. In the last case four blocks of
    // 65536 make 262144, more than two seconds, and decide the result; zero inputs still give a
    // usable length.
    EXPECT_EQ(readAheadSamples(48000, 512, 44100), 98304);
    EXPECT_EQ(readAheadSamples(0, 0, 0), 98304);
    EXPECT_EQ(readAheadSamples(44100, 65536, 44100), 262144);
}

TEST(HostReaders, AWholeRangeIsReadInChunksUntilDoneOrCancelled)
{
    Rig rig;
    const auto left = test::noise(10000, 10), right = test::noise(10000, 11);
    const auto kick = rig.track(bufferOf(left, right));
    SourceReader reader(kick.source->access);
    juce::AudioBuffer<float> buffer;
    std::vector<std::int64_t> steps;
    ASSERT_TRUE(readReaderInChunks(reader, 1000, 5000, buffer, nullptr, [&](std::int64_t done) { steps.push_back(done); },
                                   2048));
    // Progress is cumulative: two chunks of 2048 and a last one of 904 make 5000. The buffer
    // starts at the requested position, so its index 0 holds source sample 1000.
    EXPECT_THAT(steps, testing::ElementsAre(2048, 4096, 5000));
    EXPECT_TRUE(std::equal(right.begin() + 1000, right.begin() + 6000, buffer.getReadPointer(1)));

    std::atomic<bool> cancel{true};
    EXPECT_FALSE(readReaderInChunks(reader, 0, 100, buffer, &cancel, {}, 0));
    EXPECT_FALSE(readReaderInChunks(reader, -1, 100, buffer, nullptr, {}, 0));
    EXPECT_FALSE(readReaderInChunks(reader, 0, 0, buffer, nullptr, {}, 0));

    rig.controller.enableAudioSourceSamplesAccess(*kick.source, false);
    EXPECT_FALSE(readReaderInChunks(reader, 0, 100, buffer, nullptr, {}, 0)) << "without sample access";
    // Access is restored before the content change, so the refusals below cannot come from missing
    // access.
    rig.controller.enableAudioSourceSamplesAccess(*kick.source, true);
    rig.controller.updateAudioSourceContent(*kick.source, 0);
    EXPECT_FALSE(reader.isValid()) << "opened before the signal changed";
    EXPECT_FALSE(readReaderInChunks(reader, 0, 100, buffer, nullptr, {}, 0));
}

TEST(HostReaders, TheInterpolatorIsExactOnSamplesAndHoldsTheEdges)
{
    const std::vector<float> ramp{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // Sixteen samples centred on 10.5 are samples 3 to 18, inside the 21 given, so no edge takes
    // part.
    EXPECT_FLOAT_EQ(interpolate16(ramp.data(), 21, 10.0), 10.0f);
    EXPECT_NEAR(interpolate16(ramp.data(), 21, 10.5), 10.5f, 1e-3);
    // Position -3 lies before the first of just four samples; getting 0.25 back means the edge
    // value is repeated, not replaced by zeros.
    EXPECT_FLOAT_EQ(interpolate16(std::vector<float>(4, 0.25f).data(), 4, -3.0), 0.25f);
}

TEST(HostReaders, PrefetchKeepsTheEarliestPositionOfEachSource)
{
    Rig rig;
    const auto kick = rig.track(bufferOf(test::noise(44100), test::noise(44100)), 44100, 1.0);
    rig.controller.beginEditing();
    auto& early = rig.controller.createPlaybackRegion(*kick.modification, {.sequence = kick.sequence,
                                                                           .startInPlaybackSeconds = 0.5,
                                                                           .durationInPlaybackSeconds = 1,
                                                                           .durationInModificationSeconds = 1});
    // With no start given this region would be the earliest, but 2 seconds of playback from 1
    // second of material is stretched, so the plan must pass over it.
    auto& stretched = rig.controller.createPlaybackRegion(*kick.modification, {.sequence = kick.sequence,
                                                                               .durationInPlaybackSeconds = 2,
                                                                               .durationInModificationSeconds = 1});
    rig.controller.endEditing();
    PrefetchPlan plan;
    const std::vector<PlaybackRegion*> regions{kick.region, &early, &stretched};
    // The regions share one source and so yield one entry: the second region, at 0.5 * 44100 =
    // 22050, beats the first at 44100. An empty range, 100 to 100, yields none.
    ASSERT_EQ(planPrefetch(regions, 44100, 0, 88200, plan), 1);
    EXPECT_EQ(plan[0].regionIndex, 1);
    EXPECT_EQ(plan[0].position, 22050);
    EXPECT_EQ(planPrefetch(regions, 44100, 100, 100, plan), 0);
}

} // namespace
} // namespace bt6::ara
