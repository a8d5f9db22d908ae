#include "processor/kit/StemFeed.h"
#include "models/stemworker/ModelFolder.h"
#include "support/HeldClock.h"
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
    explicit FeedRender(bool offlineRender = true, double sampleRate = rate)
        : input(noise(1000 * blockSize)), offline(offlineRender)
    {
        // The test model splits the kit so that its outputs add up to the input again.
        weights::writeWeights(kitsense::modelFolderCandidates().front(), weights::fixedSplitSeparator(),
                              weights::onsetSection(weights::levelPeakOnsetNet()));
        feed.prepare(sampleRate, blockSize, false);
        expected = delayed(input, static_cast<std::size_t>(feed.latency()));
    }
    ~FeedRender() { workerClock.letGo(); }

    bool start()
    {
        auto& worker = this->worker();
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

    /// Stops the worker at its next hop, which the blocks rendered meanwhile make sure of. It then takes no more
    /// input until it is let go.
    bool holdTheWorker()
    {
        constexpr int blocksInAHop = kitsense::HopGeometry(false).frames / blockSize;
        workerClock.hold();
        for (int block = 0; block < blocksInAHop; ++block)
            render();
        return pumpUntil([&] { return workerClock.holdsAThread(); });
    }
    void letTheWorkerGo() { workerClock.letGo(); }

    std::size_t position() const { return at; }
    int latency() const { return feed.latency(); }

    kitsense::Rsc6& worker() { return *feed.worker(); }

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
    HeldClock workerClock;
    StemFeed feed{core::systemClock(), 0, workerClock};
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

TEST(StemFeed, InRealTimeABlockThatAFullWorkerRefusesStartsAFreshStreamAndNoStemsComeOutOfPlace)
{
    // The input ring holds 176,400 frames at 44.1 kHz. At 44.1 kHz the feed gives up on a worker that is stuck and
    // restarts it before the ring fills, which then fills during the restart. At a quarter of the rate the ring holds
    // fewer host frames and fills first. Converted twice, the stems there are only close to the input.
    for (const auto& [hostRate, heldBlocks, largestErrorDb] :
         {std::tuple{44100.0, 400, -100.0}, {11025.0, 140, -15.0}}) {
        SCOPED_TRACE(hostRate);
        FeedRender render(false, hostRate);
        ASSERT_TRUE(render.start());
        while (!render.isDone() && !render.renderOnceTheStemsAreThere()) {
        }
        ASSERT_LT(render.stepErrorDb(), largestErrorDb) << "past the pre-roll";

        ASSERT_TRUE(render.holdTheWorker());
        for (int block = 0; block < heldBlocks; ++block)
            render.render();
        ASSERT_FALSE(render.worker().pushInput(nullptr, nullptr, blockSize, false)) << "the ring is full";
        render.letTheWorkerGo();

        // At the worker's pace nothing more goes missing: stems said to be there are those of their input, and a
        // latency after the worker resumed they are there.
        const std::size_t resumedAt = render.position();
        int blocksSinceStemsCame = 0;
        while (blocksSinceStemsCame < 8) {
            ASSERT_FALSE(render.isDone());
            ASSERT_TRUE(pumpUntil([&] { return render.theStemsAreThere(); }));
            const bool stemsCame = render.render();
            if (stemsCame) {
                EXPECT_LT(render.stepErrorDb(), largestErrorDb) << (render.position() - resumedAt) / blockSize;
            }
            blocksSinceStemsCame = stemsCame ? blocksSinceStemsCame + 1 : 0;
        }
        EXPECT_LE(render.position() - resumedAt, static_cast<std::size_t>(render.latency() + 9 * blockSize));
    }
}

} // namespace
} // namespace bt6::test
