#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/Brontal6AudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/PluginHost.h"
#include "support/gui/StateBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <thread>

namespace bt6::test {
namespace {

constexpr double rate = 44100.0;
constexpr int blockSize = 512;
constexpr int instances = 16, hostThreads = 4;
constexpr std::size_t toneFrames = 1000;

/// Each instance's snare set is a tone of its own, so that its replacements can be told from any other's.
double toneHzOf(int instance)
{
    return 3000.0 + 400.0 * instance;
}

std::string toneSet(int instance)
{
    auto tone = sine(static_cast<std::size_t>(rate / 5), toneHzOf(instance), rate, 0.5f);
    for (float gain = 1.0f; float& sample : tone)
        sample *= gain *= 0.9995f;
    return drums::writeSet(scratchPath("tone " + std::to_string(instance) + ".qub"), drums::makeSetOf({tone}));
}

/// One track of the session: an instance with its set, and what it has played so far.
struct Instance {
    explicit Instance(int number) : index(number)
    {
        host.restoreState(stateOf({laneSetsChunk({{core::Lane::Snare, toneSet(number)}})}));
        host.prepare(rate, blockSize);
    }

    ProcessorContext& context() { return static_cast<Brontal6AudioProcessor&>(host.plugin()).context(); }

    double toneAt(std::int64_t frame, int ofInstance) const
    {
        return amplitudeAt(std::span(output).subspan(static_cast<std::size_t>(frame), toneFrames), toneHzOf(ofInstance),
                           rate);
    }

    const int index;
    PluginHost host{std::make_unique<Brontal6AudioProcessor>()};
    Signal output;
};

/// A session in which sixteen instances share the process, as a drum bus of many tracks has them: their audio comes
/// from a few host threads in turn, block by block, while this thread runs the message loop.
TEST(CrowdedHost, SixteenInstancesPlayingTogetherEachReplaceEveryHitWithTheirOwnSet)
{
    const auto input = drums::renderTrack(drums::pulse({}, 6, 0.4), rate, 3.0);
    std::list<Instance> tracks;
    for (int number = 0; number < instances; ++number)
        tracks.emplace_back(number);
    for (int hop = 0; hop < 4; ++hop) {
        ASSERT_TRUE(pumpUntil([&] {
            return std::ranges::all_of(tracks, [](Instance& each) { return each.context().loadPool.isIdle(); });
        }));
        pumpPending();
    }

    std::atomic<int> playing = hostThreads;
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < hostThreads; ++thread)
            threads.emplace_back([&, thread] {
                std::vector<Instance*> mine;
                for (int next = 0; auto& each : tracks)
                    if (next++ % hostThreads == thread)
                        mine.push_back(&each);
                for (std::size_t start = 0; start + blockSize <= input.mix.size(); start += blockSize)
                    for (Instance* each : mine) {
                        const auto block = each->host.play(std::span(input.mix).subspan(start, blockSize));
                        each->output.insert(each->output.end(), block.channels[0].begin(), block.channels[0].end());
                    }
                --playing;
            });
        ASSERT_TRUE(pumpUntil([&] { return playing == 0; }));
    }

    for (auto& each : tracks) {
        SCOPED_TRACE(each.index);
        ASSERT_TRUE(allFinite(each.output));
        const auto latency = each.host.plugin().getLatencySamples();
        const int neighbour = (each.index + 1) % instances;
        for (const auto onset : input.onsets()) {
            SCOPED_TRACE(onset);
            ASSERT_LE(static_cast<std::size_t>(onset + latency) + toneFrames, each.output.size());
            EXPECT_GT(each.toneAt(onset + latency, each.index), 0.05);
            EXPECT_LT(each.toneAt(onset + latency, neighbour), 0.01);
        }
    }
}

} // namespace
} // namespace bt6::test
