/*
 * Takes stereo blocks with their positions, mixes them to mono and either runs the detector on the
 * spot or queues them; the events of both roads end in the same stem queues. The first queued
 * block sets `queueMode`, and a drained queue or a new configuration clears it. A jump in position
 * starts a new generation, which makes events still under way from the old stream fall away.
 * `configure` must come first, since until then every block is too long.
 */
#include "models/kitsense/BlockFeed.h"

#include "models/MonoMix.h"
#include "models/kitsense/ModelSlot.h"
#include "models/kitsense/StemQueues.h"
#include "models/onset/OnsetNetRunner.h"

#include <cmath>
#include <thread>
#include <utility>

namespace bt6::kitsense {

namespace {

using namespace std::chrono_literals;

constexpr double longestQueuedBlockMs = 6.0;
/// A decided hit comes out up to four frames after its own, once the onset network has heard its look-ahead; the
/// frame being completed, and the rate converter's delay, take one more.
constexpr int reportHops = 5;

} // namespace

void BlockFeed::configure(double sampleRate, int blockSize)
{
    // Read before the old queue goes. With `drainOnStop` off, the new thread is started whether or
    // not the old one ran.
    const bool streaming = isStreaming() || !options.drainOnStop;
    // The thread borrows its detector from `slot`, so it has to end before the slot is set up
    // anew.
    if (inference)
        inference->stop();
    inference.reset();

    const DetectorSetUp setUp{sampleRate > 0.0 ? sampleRate : modelRate, std::max(blockSize, 1),
                              options.laneModelEnabled};
    slot.configure(setUp);
    queues.configure(setUp.sampleRate);
    maxBlock = sampleRate > 0.0 ? setUp.blockSize : 0;
    hopFrames = static_cast<int>(std::lround(frameHop * setUp.sampleRate / modelRate));
    reportFrames = static_cast<int>(
        std::ceil((OnsetNetRunner::latencyBudget + reportHops * frameHop) * setUp.sampleRate / modelRate));
    mono.fill(std::vector<float>(maxBlock));
    silence.assign(static_cast<std::size_t>(maxBlock), 0.0f);

    // At 48 kHz, 6 ms are 288 samples. Host blocks of 256 make the chunk 256, and all of them may
    // go to the thread; with blocks of 512 the chunk is 288, and a full block runs directly.
    const int chunkLength = std::min(static_cast<int>(sampleRate * longestQueuedBlockMs / 1000.0), maxBlock);
    if (options.asyncWanted && chunkLength > 0)
        inference = std::make_unique<InferenceQueue>(slot, counters, sampleRate, chunkLength, maxBlock);

    // Cleared before `resetStreams`, which in queue mode would reach for `inference`, and that may
    // now be null.
    queueMode = false;
    resetStreams();
    setStreaming(streaming);
}

void BlockFeed::setStreaming(bool on)
{
    if (inference && on)
        inference->start();
    else if (inference && options.drainOnStop)
        inference->stop();
}

void BlockFeed::processBlock(const Pairs& pairs, int n, std::int64_t position, std::int64_t trackPosition) noexcept
{
    const auto detector = slot.borrowDetector();
    if (!detector || n <= 0 || n > maxBlock)
        return;
    // After a block of 256 samples at 1000, only one at 1256 continues the run. After a reset
    // there is no expectation, so any position will do.
    if (expectedPosition.value_or(position) != position) {
        ++counters.timelineJumps;
        resetStreams();
    }
    const bool forWorker = isStreaming() && !offline && n <= inference->chunkLength();
    if (!expectedPosition && !leadIntoGrid(position, trackPosition, forWorker, *detector.get()))
        return;

    KitBlock block = mixDown(pairs, n, detector->usesSide());
    block.position = position;
    // `deliver` may still queue the block if earlier ones have not been run. A refusal leaves
    // `expectedPosition` empty, so the next block begins a new run with its own lead-in.
    const bool accepted = forWorker ? enqueue(block) : deliver(block, *detector.get());
    if (queueMode)
        inference->drainResults(generation, queues);

    if (accepted) {
        lastBlockStart = position;
        expectedPosition = position + n;
        ++counters.acceptedBlocks;
    }
}

// Leaves `expectedPosition` as it is, so side audio does not break the run, unless the queue
// refuses it and `enqueue` resets the streams.
void BlockFeed::feedSide(Pair side, int n) noexcept
{
    const auto detector = slot.borrowDetector();
    if (!detector || !detector->usesSide() || n <= 0 || n > maxBlock || side.left == nullptr)
        return;
    Pairs pairs;
    pairs[KitBlock::sideChannel] = side;
    deliver(mixDown(pairs, n, true), *detector.get());
}

// The block points into `mono`, which the next mix overwrites. That suffices because the detector
// runs it at once or the queue copies its samples.
KitBlock BlockFeed::mixDown(const Pairs& pairs, int n, bool withSide) noexcept
{
    KitBlock block{.length = n, .sideLead = preRoll};
    for (int channel = 0; channel < (withSide ? KitBlock::channelCount : KitBlock::sideChannel); ++channel)
        if (const Pair& pair = pairs[channel]; pair.left != nullptr)
            block.channels[channel] = mixToMono(pair.left, pair.right, n, mono[channel].data());
    return block;
}

/// Runs the block now, unless earlier ones are still queued.
bool BlockFeed::deliver(const KitBlock& block, KitDetector& detector) noexcept
{
    if (queueMode)
        leaveQueueModeIfDrained(detector);
    if (queueMode)
        return enqueue(block);

    counters.audioSideRuns += block.hasStems();
    detector.runBlock(block, queues);
    return true;
}

void BlockFeed::leaveQueueModeIfDrained(KitDetector& detector) noexcept
{
    // This runs commands only when the thread has stopped. In real time there is one look and no
    // waiting; offline the loop below sleeps until the queue is empty.
    inference->runLeftovers();
    while (offline && !inference->drained()) {
        std::this_thread::sleep_for(100us);
        inference->runLeftovers();
    }
    if (!inference->drained())
        return;

    // Fetched before the detector is used directly again, so that queued blocks' events stay ahead
    // of those of the next block.
    inference->drainResults(generation, queues);
    queueMode = false;
    // A reset that found no room in the queue is made up for here, now that nothing is queued
    // ahead of it.
    if (std::exchange(pendingReset, false))
        detector.resetRunState();
}

/// A run that begins with this block first hears silence from the last hop boundary of the song before it, so that
/// its hops fall where they fall in every other run over the song, whatever block the run began with. Otherwise the
/// hops, and with them the hits' times, would follow the host's block size, and where the model first had stems.
/// It takes the block's road. False when the silence was refused.
bool BlockFeed::leadIntoGrid(std::int64_t position, std::int64_t trackPosition, bool forWorker,
                             KitDetector& detector) noexcept
{
    if (trackPosition < 0 || hopFrames <= 0)
        return true;
    // With a hop of 480, a run that begins at track position 1000 gets 40 samples of silence,
    // which end just where its block begins. On a hop boundary it gets none.
    for (auto lead = static_cast<int>(trackPosition % hopFrames); lead > 0;) {
        const int length = std::min(lead, maxBlock);
        KitBlock block{.length = length, .position = position - lead, .sideLead = preRoll};
        for (int channel = 0; channel < KitBlock::sideChannel; ++channel)
            block.channels[channel] = silence.data();
        if (!(forWorker ? enqueue(block) : deliver(block, detector)))
            return false;
        lead -= length;
    }
    return true;
}

bool BlockFeed::enqueue(const KitBlock& block) noexcept
{
    // A waiting reset has to enter the queue before the block, or the detector would run the new
    // stream on the old one's state. While it finds no room, blocks are refused too.
    pendingReset = pendingReset && !inference->enqueueReset();
    if (!pendingReset && inference->enqueueBlock(block, generation)) {
        queueMode = true;
        return true;
    }

    ++counters.enqueueOverruns;
    if (!pendingReset)
        resetStreams();
    return false;
}

std::optional<std::int64_t> BlockFeed::finishRun() noexcept
{
    const auto runEnd = expectedPosition;
    const auto detector = slot.borrowDetector();
    if (!offline || !detector || !runEnd || maxBlock <= 0 || !takeDetectorBack(*detector.get()))
        return std::nullopt;

    // If 1200 frames are due and blocks hold 512, this feeds 512, 512 and 176. `expectedPosition`
    // does not move, so the silence is not counted as part of the run.
    for (int fed = 0; fed < reportFrames;) {
        KitBlock block{.length = std::min(maxBlock, reportFrames - fed), .position = *runEnd + fed, .sideLead = preRoll};
        for (int channel = 0; channel < KitBlock::sideChannel; ++channel)
            block.channels[channel] = silence.data();
        detector->runBlock(block, queues);
        fed += block.length;
    }
    return runEnd;
}

bool BlockFeed::takeDetectorBack(KitDetector& detector) noexcept
{
    if (!queueMode)
        return true;
    // Read first, because the call below clears it. A detector that has just been reset no longer
    // holds the run to be finished.
    const bool resetWaits = pendingReset;
    leaveQueueModeIfDrained(detector);
    return !queueMode && !resetWaits;
}

void BlockFeed::resetStreams() noexcept
{
    queues.clear();
    lastBlockStart.reset();
    expectedPosition.reset();
    ++generation;

    // In queue mode the reset travels behind the blocks already queued, since the detector is not
    // ours to touch; otherwise it is done right here.
    pendingReset = queueMode && !inference->enqueueReset();
    if (const auto detector = slot.borrowDetector(); detector && !queueMode)
        detector->resetRunState();
}

void BlockFeed::consumeBlock(std::int64_t blockStart, std::int64_t blockEnd) noexcept
{
    // Both ends must match the last accepted block. Clearing its start makes a second call for the
    // same block do nothing, while the run itself goes on.
    if (lastBlockStart != blockStart || expectedPosition != blockEnd)
        return;
    queues.setHorizon(blockEnd);
    lastBlockStart.reset();
}

} // namespace bt6::kitsense
