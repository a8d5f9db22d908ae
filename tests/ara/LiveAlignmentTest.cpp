/*
 * Feeds a live input and the host's audio of a track into the alignment check, and reads off the
 * offset it decides on and how many samples match. Three tests use Feed, which takes the check
 * through its steps block by block and collects the log lines of the diagnostics. Another runs a
 * whole processor against a play head, and the last calls the lag helpers directly. The signals
 * come from fixed seeds, so each run sees the same samples.
 */
#include "ara/render/LiveAlignment.h"

#include "ara/instance/InstanceBinding.h"
#include "ara/render/AraDiagnostics.h"
#include "ara/render/AraPlaybackRenderer6.h"
#include "core/log/Log.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/ara/BoundInstance.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/ara/TestHost.h"

#include <gmock/gmock.h>

#include <cmath>
#include <random>

namespace bt6::ara {
namespace {

constexpr double rate = 44100.0;
// A whole number of level pieces, which a block needs to be have its levels recorded; 500 samples
// are not.
constexpr int block = 512;

/// Noise bursts four times a second that decay at different heights: levels that rise and fall like a drum track.
std::vector<float> burstTrack(std::int64_t length, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> track(static_cast<std::size_t>(length));
    // 11025 samples at this rate.
    const auto spacing = static_cast<std::int64_t>(rate / 4);
    for (std::int64_t t = 0; t < length; ++t) {
        const auto burst = t / spacing;
        // The remainders run 0, 4, 8, 1, 5 and so on, giving heights of 0.2, 0.52, 0.84, 0.28,
        // 0.6. They repeat only after eleven bursts, so a shift by one burst does not look like a
        // match.
        const float height = 0.2f + 0.8f * static_cast<float>((burst * 37) % 11) / 10.0f;
        const auto since = static_cast<double>(t - burst * spacing);
        // Decays to 1/e in 2205 samples. At the next burst, five times as far on, less than one
        // percent is left.
        track[static_cast<std::size_t>(t)] =
            height * static_cast<float>(std::exp(-since / (0.05 * rate))) * noise(random);
    }
    return track;
}

// An even level without bursts, from a seed of its own: input that has nothing to do with
// burstTrack.
std::vector<float> steadyNoise(std::int64_t length)
{
    std::mt19937 random(99);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> out(static_cast<std::size_t>(length));
    for (auto& sample : out)
        sample = noise(random);
    return out;
}

/// `source` moved later by `delay` samples (earlier for a negative one), silence where it has nothing.
std::vector<float> delayed(const std::vector<float>& source, std::int64_t delay)
{
    std::vector<float> out(source.size(), 0.0f);
    // For a delay of 128, out[128] takes source[0] and the first 128 samples stay silent. For
    // -192, out[0] takes source[192] and the last 192 stay silent.
    for (std::int64_t t = 0; t < std::ssize(source); ++t)
        if (t - delay >= 0 && t - delay < std::ssize(source))
            out[static_cast<std::size_t>(t)] = source[static_cast<std::size_t>(t - delay)];
    return out;
}

// Puts the same samples into each channel. The caller keeps from + count within `samples`, as
// copy_n does not check it.
juce::AudioBuffer<float> blockOf(const std::vector<float>& samples, std::int64_t from, int count, int channels)
{
    juce::AudioBuffer<float> out(channels, count);
    for (int channel = 0; channel < channels; ++channel)
        std::copy_n(samples.begin() + from, count, out.getWritePointer(channel));
    return out;
}

/// The track render's steps over a whole signal, with the drain of the diagnostics every half second of it. The
/// host's audio is read ahead of the input by the engine's latency, as the track render reads it.
struct Feed {
    static constexpr int latency = 256;

    // Declared before `check`, which refers to a part of it.
    AraRenderer renderer;
    LiveAlignment& check = renderer.liveAlignment();
    AraDiagnostics diagnostics;
    std::vector<std::string> lines;

    Feed()
    {
        renderer.prepare(block, rate);
        // The observer holds `this`, so a Feed must stay where it was built, and its destructor
        // takes the observer away before `lines` is gone.
        log::setLineObserver([this](std::string_view line) {
            for (const auto* code : {"D 0x043A ", "D 0x0439 "})
                if (line.find(code) != std::string_view::npos)
                    lines.push_back(test::traceText(line));
        });
    }
    ~Feed() { log::setLineObserver({}); }

    void run(const std::vector<float>& live, const std::vector<float>& track, int liveChannels = 2, int count = block)
    {
        const auto drainEvery = static_cast<std::int64_t>(rate / 2);
        std::int64_t nextDrain = 0;
        int drains = 0;
        // The bound includes the latency, so the read ahead stays inside the track. A count of 0
        // would never move on, hence the step by a whole block in that case.
        for (std::int64_t at = 0; at + latency + count <= std::ssize(track); at += count > 0 ? count : block) {
            // Both buffers are made outside the guard, since making them allocates and the steps
            // under it must not.
            const auto input = blockOf(live, at, count, liveChannels), read = blockOf(track, at + latency, count, 2);
            {
                const test::AllocationGuard guard;
                // The input and the host's audio go in first, because the levels and the
                // comparison after them work on both.
                check.alignCaptureInput(input, count);
                check.alignStoreTrackAudio(read, at + latency, count);
                check.alignRecordLevels(at, count);
                check.alignCompareBlock(at, count);
            }
            // The first drain comes at sample 0, the second at 22528, the first block start past
            // 22050. The clock passed in moves by 500 ms each time, whatever time the test itself
            // takes.
            if (at >= nextDrain) {
                diagnostics.drain({.instance = 7, .renderer = &renderer, .alignment = &check, .sampleRate = rate},
                                  500.0 * drains++);
                nextDrain += drainEvery;
            }
        }
    }
};

TEST(LiveAlignment, FindsTheOffsetOfTheLiveInputAfterTwoConfidentEstimates)
{
    struct Case {
        std::int64_t delay;
        int liveChannels;
        std::int64_t offset;
    };
    const auto track = burstTrack(static_cast<std::int64_t>(4 * rate));
    // A positive delay is input that comes late, a negative one input that comes early. The mono
    // case has to find the same offset as the stereo one.
    for (const auto& [delay, channels, offset] :
         std::initializer_list<Case>{{128, 2, 128}, {128, 1, 128}, {0, 2, 0}, {-192, 2, -192}}) {
        Feed feed;
        feed.run(delayed(track, delay), track, channels);
        // The 7 is the instance number that Feed passes to the drain. Matching the whole list also
        // shows that the offset is logged just once.
        EXPECT_THAT(feed.lines, testing::ElementsAre("D 0x043A 7 " + std::to_string(offset) + " 1 1"))
            << delay << " " << channels;
        EXPECT_EQ(feed.check.appliedOffset(), offset);
    }
}

TEST(LiveAlignment, InputInTimeWithTheHostsAudioMatchesAndOtherInputDoesNot)
{
    const auto track = burstTrack(static_cast<std::int64_t>(10 * rate));

    Feed late;
    late.run(delayed(track, 128), track);
    // More than two seconds were compared, so the equality below is not one of two zeros.
    EXPECT_GT(late.check.compared(), static_cast<std::uint64_t>(2 * rate));
    EXPECT_EQ(late.check.matched(), late.check.compared());
    EXPECT_EQ(late.check.mismatched(), 0u);
    ASSERT_EQ(late.lines.size(), 2u);
    EXPECT_THAT(late.lines[1], testing::StartsWith("D 0x0439 7 1 "));
    EXPECT_EQ(late.diagnostics.renderClass(), AraDiagnostics::RenderClass::Matching);
    EXPECT_FALSE(late.diagnostics.renderClassIsTwo());

    // Input unrelated to the document: its offset is decided as it stands, and every compared block differs.
    Feed other;
    other.run(steadyNoise(std::ssize(track)), track);
    ASSERT_FALSE(other.lines.empty());
    EXPECT_THAT(other.lines[0], testing::StartsWith("D 0x043A 7 0 1 "));
    EXPECT_GT(other.check.compared(), 0u);
    EXPECT_EQ(other.check.mismatched(), other.check.compared());
    EXPECT_TRUE(other.diagnostics.renderClassIsTwo());
}

TEST(LiveAlignment, SilenceAndBlocksOutsideTheLevelGridDecideNothing)
{
    const auto track = burstTrack(static_cast<std::int64_t>(4 * rate));
    Feed silent;
    silent.run(std::vector<float>(track.size(), 0.0f), track);
    EXPECT_TRUE(silent.lines.empty());
    EXPECT_FALSE(silent.check.appliedDecided());
    // Levels were recorded, so it is the silence that leaves the offset open and not a lack of
    // blocks.
    EXPECT_GT(silent.check.levelCount(), 0);

    // 500 samples are no whole number of level pieces.
    Feed ragged;
    ragged.run(delayed(track, 128), track, 2, 500);
    EXPECT_EQ(ragged.check.levelCount(), 0);
    EXPECT_TRUE(ragged.lines.empty());

    // Blocks without samples still go through every step, and must leave no levels behind.
    Feed empty;
    empty.run(delayed(track, 128), track, 2, 0);
    EXPECT_EQ(empty.check.levelCount(), 0);
}

TEST(LiveAlignment, ATrackRenderComparesWhatTheHostPassesInWithWhatItReadsAndLogsBoth)
{
    test::startMessageThread();
    test::TestHost host;
    AraDocumentController6 controller(host);
    const auto track = burstTrack(static_cast<std::int64_t>(8 * rate));
    const auto added = test::addTrack(controller, host, {.name = "Snare", .sourceId = "src"}, test::monoBuffer(track));
    auto instance = makeBoundInstance({.kind = HostProfile::Kind::Cubase});
    auto& playback = controller.createPlaybackRenderer();
    controller.beginEditing();
    playback.addPlaybackRegion(*added.region);
    controller.endEditing();
    auto& view = controller.createEditorView();
    instance.binding->bindToDocumentController(controller, {.playbackRenderer = &playback, .editorView = &view});
    test::TestPlayHead head;
    auto& processor = *instance.processor;
    processor.setPlayHead(&head);
    processor.prepareToPlay(rate, block);
    ASSERT_EQ(instance.binding->renderMode(), RenderMode::TrackRender);

    std::vector<std::string> lines;
    log::setLineObserver([&](std::string_view line) {
        if (line.find("D 0x043A ") != std::string_view::npos || line.find("D 0x0424 ") != std::string_view::npos)
            lines.push_back(test::traceText(line));
    });
    // The host passes its own playback of the track through, 128 samples late, and has the audio that the render
    // reads at hand as a host that keeps up would.
    const auto live = delayed(track, 128);
    auto& reader = dynamic_cast<AraPlaybackRenderer6&>(playback);
    const auto latency = AraRenderer::engineLatency(*instance.binding->port());
    juce::AudioBuffer<float> ahead(2, block);
    // The audio has arrived once the block read is not silent. The bursts fade but never reach
    // zero, so any block of the track will do for the test.
    const auto readable = [&](std::int64_t at) {
        ahead.clear();
        reader.readBlock(ahead, at, block, true, true, false);
        return ahead.getMagnitude(0, 0, block) > 0.0f;
    };
    // The polls run on a clock of their own, half a second of audio apart, well after any poll of the processor's
    // timer while the test waits.
    const double startMs = juce::Time::getMillisecondCounterHiRes() + 1e9;
    int polls = 0;
    for (std::int64_t at = 0; at + latency + block <= std::ssize(track); at += block) {
        // From the second block on, the test waits until the audio that the render will read is
        // there, and keeps the message loop running meanwhile.
        if (at > 0) {
            ASSERT_TRUE(test::pumpUntil([&] { return readable(at + latency); }));
        }
        head.info.setIsPlaying(true);
        head.info.setTimeInSamples(at);
        // The buffers are made before the guard, which is to watch processBlock alone.
        auto buffer = blockOf(live, at, block, 2);
        juce::MidiBuffer midi;
        {
            const juce::ScopedLock audio(processor.getCallbackLock());
            const test::AllocationGuard guard;
            processor.processBlock(buffer, midi);
        }
        // Poll n falls due at sample n * 22050 and is given startMs + n * 500, so the clock
        // follows the audio and not the speed of the test.
        if (at >= polls * static_cast<std::int64_t>(rate / 2))
            instance.binding->pollAt(startMs + 500.0 * polls++);
    }
    log::setLineObserver({});

    const auto id = std::to_string(processor.context().instanceNumber());
    EXPECT_THAT(lines, testing::Contains(testing::StartsWith("D 0x043A " + id + " 128 1 ")));
    // 512 is the block size, and 352800 is eight seconds at 44100 Hz, the region's length.
    EXPECT_THAT(lines,
                testing::Contains(testing::MatchesRegex("D 0x0424 " + id + " 0 512 0 1 [0-9]+ 0 1 1 -1 0 352800 1")))
        << "the first block, with its region";
    const auto& check = instance.binding->renderer().liveAlignment();
    EXPECT_GT(check.matched(), 0u);
    // Asks only that matches outweigh mismatches, where the tests with Feed demand that every
    // compared sample agrees.
    EXPECT_LT(check.mismatched(), check.matched());
}

TEST(LiveAlignment, TheLagHelpersFollowTheirDefinitions)
{
    const auto signal = burstTrack(4096);
    std::vector<float> quiet(4096, 0.0f);
    const auto noise = steadyNoise(4096);
    // The candidate holds the reference 5 samples in: a lag within ±8 finds it.
    EXPECT_EQ(bestLagClass(signal.data() + 5, signal.data(), 1000, 8), 1);
    EXPECT_EQ(bestLagClass(signal.data() + 20, signal.data(), 1000, 8), 2) << "beyond the lags looked at";
    EXPECT_EQ(bestLagClass(noise.data(), signal.data(), 1000, 8), 2);
    EXPECT_EQ(bestLagClass(quiet.data(), signal.data(), 1000, 8), -1) << "no energy";
    // A length of 0, a negative lag limit and a null pointer leave nothing to compare, and each
    // gives -1 as well.
    EXPECT_EQ(bestLagClass(signal.data(), signal.data(), 0, 8), -1);
    EXPECT_EQ(bestLagClass(signal.data(), signal.data(), 100, -1), -1);
    EXPECT_EQ(bestLagClass(nullptr, signal.data(), 100, 1), -1);

    // b read from maxLag - L: a = b[maxLag - 3 ...] is lag 3.
    const auto found = bestLagCorrelation(signal.data() + 7, signal.data(), 500, 10);
    // The first pointer is 7 samples in and maxLag is 10, so the lag is 10 - 7 = 3.
    EXPECT_EQ(found.lag, 3);
    EXPECT_NEAR(found.correlation, 1.0, 1e-9);
    // A correlation lies between -1 and 1, so -2 cannot be taken for one. Seven samples give it
    // too, even with the same signal on both sides.
    EXPECT_EQ(bestLagCorrelation(quiet.data(), signal.data(), 500, 10).correlation, -2.0) << "no variance";
    EXPECT_EQ(bestLagCorrelation(signal.data(), signal.data(), 7, 1).correlation, -2.0);

    // Alternates between 2 and -2: each square is 4 and the root of their mean is 2, while a plain
    // mean would be 0.
    std::vector<float> ramp(64);
    for (int i = 0; i < 64; ++i)
        ramp[static_cast<std::size_t>(i)] = i % 2 == 0 ? 2.0f : -2.0f;
    EXPECT_FLOAT_EQ(rms64(ramp.data()), 2.0f);
}

} // namespace
} // namespace bt6::ara
