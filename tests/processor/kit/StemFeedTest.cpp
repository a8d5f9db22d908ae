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

/// An offline render that does not wait at all, as on a machine too slow for the worker: the stems of a block come
/// in time only when the render itself has waited for them.
class OfflineRender {
public:
    OfflineRender() : input(noise(600 * blockSize))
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
        return feed.separate({input.data() + blockStart, input.data() + blockStart, blockSize}, true, true);
    }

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
    Signal expected;
    std::size_t at = 0, blockStart = 0;
    StemFeed feed{core::systemClock(), 0};
};

TEST(StemFeed, OfflineTheStemsOfABlockThatWaitedInVainAreSkippedSoThatTheNextBlocksGetTheirOwn)
{
    OfflineRender render;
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

} // namespace
} // namespace bt6::test
