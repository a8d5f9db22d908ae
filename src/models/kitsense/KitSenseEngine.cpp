/*
 * Joins three parts behind one interface: the slot holds the model and its detector, the feed
 * takes in audio, and the queues hand out events by stem. Loading and status calls go to the slot,
 * audio and stream control to the feed. The feed works on the slot and the queues by reference,
 * and all three add to the same counters. Results are withheld until a model is ready and fit for
 * real time.
 */
#include "models/kitsense/KitSenseEngine.h"

#include "models/kitsense/BlockFeed.h"
#include "models/kitsense/ModelSlot.h"
#include "models/kitsense/StemQueues.h"

namespace bt6::kitsense {

// The members are built in the order of their declaration, so the slot and the queues exist before
// the feed refers to them, and outlive it on destruction.
KitSenseEngine::KitSenseEngine()
    : slot(std::make_unique<ModelSlot>(totals)), queues(std::make_unique<StemQueues>(totals)),
      feed(std::make_unique<BlockFeed>(*slot, *queues, totals))
{}

// Defined here because the header only declares the classes that the unique pointers delete.
KitSenseEngine::~KitSenseEngine() = default;

void KitSenseEngine::startLoader(WipedBytes&& payload, const std::string& name)
{
    slot->startLoader(std::move(payload), name);
}

LoadState KitSenseEngine::status() const noexcept
{
    return slot->state;
}

ModelKind KitSenseEngine::modelKind() const noexcept
{
    return slot->kind;
}

int KitSenseEngine::errorCode() const noexcept
{
    return slot->errorCode;
}

// Takes the slot's mutex, unlike the atomic reads around it, so it is not for the audio thread.
std::string KitSenseEngine::errorText() const
{
    return slot->errorText();
}

std::uint64_t KitSenseEngine::loadGeneration() const noexcept
{
    return slot->generation;
}

// The returned pointer keeps the set alive even if a later load replaces the model.
std::shared_ptr<const kitmodels::KitModelSet> KitSenseEngine::modelSet() const
{
    return slot->modelSet();
}

std::unique_ptr<KitSenseEngine> KitSenseEngine::cloneForConfig(double sampleRate, int blockSize)
{
    auto clone = std::make_unique<KitSenseEngine>();
    // Options come before `configure`, and the model last: adopting it builds the clone's own
    // detector from the set-up its slot holds at that moment. The model itself is shared. If this
    // engine is not ready, the clone is discarded and null is returned.
    clone->setOptions({.laneModelEnabled = true});
    clone->setOffline(true);
    clone->configure(sampleRate, blockSize);
    return clone->slot->adoptFrom(*slot) ? std::move(clone) : nullptr;
}

void KitSenseEngine::setOptions(const KitSenseOptions& options) noexcept
{
    feed->options = options;
}

void KitSenseEngine::configure(double sampleRate, int blockSize)
{
    feed->configure(sampleRate, blockSize);
}

void KitSenseEngine::setStreaming(bool on)
{
    feed->setStreaming(on);
}

bool KitSenseEngine::isStreaming() const noexcept
{
    return feed->isStreaming();
}

void KitSenseEngine::setPreRoll(std::int64_t samples) noexcept
{
    feed->preRoll = samples;
}

void KitSenseEngine::setOffline(bool offline) noexcept
{
    // Told on every block: a store that serialises the processor is kept for a change.
    if (feed->offline.load(std::memory_order_relaxed) != offline)
        feed->offline = offline;
}

void KitSenseEngine::processBlock(const float* mainL, const float* mainR, const float* const stemL[separatedCount],
                                  const float* const stemR[separatedCount], int n, std::int64_t position,
                                  const float* sideL, const float* sideR, std::int64_t trackPosition) noexcept
{
    // The order must match the channel numbers of `KitBlock`: the mix at 0, the seven separated
    // outputs at 1 to 7 and the side pair at 8. The last output, `stem` 6, thus lands at 7, the
    // unassigned channel.
    BlockFeed::Pairs pairs;
    pairs[KitBlock::mixChannel] = {mainL, mainR};
    for (int stem = 0; stem < separatedCount; ++stem)
        pairs[KitBlock::mixChannel + 1 + stem] = {stemL[stem], stemR[stem]};
    pairs[KitBlock::sideChannel] = {sideL, sideR};
    feed->processBlock(pairs, n, position, trackPosition);
}

void KitSenseEngine::feedSide(const float* sideL, const float* sideR, int n) noexcept
{
    feed->feedSide({sideL, sideR}, n);
}

void KitSenseEngine::resetStreams() noexcept
{
    feed->resetStreams();
}

std::optional<std::int64_t> KitSenseEngine::finishRun() noexcept
{
    // Without a ready and fit model the feed is left untouched, and the caller gets the same
    // answer as when there was no run.
    if (status() != LoadState::Ready || !slot->fitForRealTime)
        return std::nullopt;
    return feed->finishRun();
}

bool KitSenseEngine::hasResultsFor(std::int64_t blockStart) const noexcept
{
    // `processBlock` does not test the model's fitness itself; an unfit model's results are held
    // back here.
    return status() == LoadState::Ready && slot->fitForRealTime && feed->lastAccepted(blockStart);
}

std::span<const StemEvent> KitSenseEngine::takeEvents(int stem, std::int64_t blockEnd) noexcept
{
    return queues->take(stem, blockEnd);
}

void KitSenseEngine::consumeBlock(std::int64_t blockStart, std::int64_t blockEnd) noexcept
{
    feed->consumeBlock(blockStart, blockEnd);
}

float KitSenseEngine::laneThreshold(int stem) const noexcept
{
    // `stem` indexes the array directly, so it must lie between 0 and `stemCount` - 1. The values
    // are atomics and need no lock; they are 0 until a first model is installed.
    return slot->thresholds[stem];
}

// Keep the loan short: a load that is ready to replace the model waits until it has ended.
KitSenseEngine::ArticulationLoan KitSenseEngine::borrowArticulationModels() const noexcept
{
    return slot->borrowArticulationModels();
}

} // namespace bt6::kitsense
