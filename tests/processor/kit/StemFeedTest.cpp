#include "processor/kit/StemFeed.h"
#include "models/stemworker/ModelFolder.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"
#include "weights/ContainerWriter.h"
#include "weights/OnsetModels.h"
#include "weights/SeparatorModels.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

constexpr int rate = 44100, blockSize = 512;

/// A render that does not wait at all, as on a machine too slow for the worker: the stems of a block come in time
/// only when the render itself has waited for them.
class FeedRender {
public:
    explicit FeedRender(bool offlineRender = true) : input(noise(600 * blockSize)), offline(offlineRender)
    {
        // The test model splits the kit so that its outputs add up to the input again.
        weights::writeWeights(kitsense::modelFolderCandidates().front(), weights::fixedSplitSeparator(),
                              weights::onsetSection(weights::levelPeakOnsetNet()));
        feed.prepare(rate, blockSize, false);
        expected = delayed(input, static_cast<std::size_t>(feed.latency()));
    }

    bool start()
    {
        auto& worker = *feed.worker();
        return pumpUntil([&] { return worker.ensureRunning() || worker.isRunning(); }) &&
               pumpUntil([&] { return !worker.isStarting(); }) && worker.isRunning();
    }

    bool isDone() const { return at + blockSize > input.size(); }

    /// Whether the worker already holds the stems that the next block needs.
    bool theStemsAreThere() const { return feed.worker()->availableOutput() >= blockSize + feed.deficit; }

    bool render()
    {
        blockStart = at;
        at += blockSize;
        return feed.separate({input.data() + blockStart, input.data() + blockStart, blockSize}, offline, true);
    }

    /// As the processor does at a transport jump.
    void jump()
    {
        feed.worker()->requestResync(true);
        feed.forgetStems();
    }

    std::size_t position() const { return at; }
    int latency() const { return feed.latency(); }

    bool renderOnceTheStemsAreThere()
    {
        return pumpUntil([&] { return theStemsAreThere(); }) && render();
    }

    /// How far the last block's stems, added up, are from the input `latency()` frames before it.
    double stepErrorDb()
    {
        Signal sum(blockSize);
        for (int index = 0; index < kitsense::separatedCount; ++index)
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] += feed.stem(index).left[i];
        return errorDb(sum, std::span(expected).subspan(blockStart, blockSize));
    }

private:
    const Signal input;
    const bool offline;
    Signal expected;
    std::size_t at = 0, blockStart = 0;
    StemFeed feed{core::systemClock(), 0};
};

TEST(StemFeed, OfflineTheStemsOfABlockThatWaitedInVainAreSkippedSoThatTheNextBlocksGetTheirOwn)
{
    FeedRender render;
    ASSERT_TRUE(render.start());
    while (!render.isDone() && !render.renderOnceTheStemsAreThere()) {
    }
    ASSERT_LT(render.stepErrorDb(), -100.0) << "past the pre-roll";

    // A render that never waits soon asks for stems that are not there yet.
    bool waitedInVain = false;
    while (!render.isDone() && !waitedInVain) {
        const bool missing = !render.theStemsAreThere();
        waitedInVain = !render.render() && missing;
    }
    ASSERT_TRUE(waitedInVain);

    for (int block = 0; block < 8 && !render.isDone(); ++block) {
        SCOPED_TRACE(block);
        ASSERT_TRUE(render.renderOnceTheStemsAreThere());
        EXPECT_LT(render.stepErrorDb(), -100.0);
    }
}

TEST(StemFeed, InRealTimeTheBlocksAfterAJumpReachTheWorkerBeforeItRestartsAndTheirStemsLineUp)
{
    FeedRender render(false);
    ASSERT_TRUE(render.start());
    for (int block = 0; block < 8; ++block)
        render.render();

    // The blocks of a pre-roll follow the jump at once, before the worker has had a moment to restart.
    render.jump();
    const std::size_t jumpedAt = render.position();
    while (render.position() < jumpedAt + static_cast<std::size_t>(render.latency()))
        render.render();

    for (int block = 0; block < 8 && !render.isDone(); ++block) {
        SCOPED_TRACE(block);
        ASSERT_TRUE(render.renderOnceTheStemsAreThere()) << "a latency after the jump, the stems are those of its input";
        EXPECT_LT(render.stepErrorDb(), -100.0);
    }
}

} // namespace
} // namespace bt6::test
