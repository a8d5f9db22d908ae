#include "processor/session/StateKeeper.h"

#include "core/log/Log.h"

namespace bt6 {
namespace {

namespace wrapper = core::offthreadrestore;

constexpr std::uint16_t traceDeferred = 0x0174, traceDeferredApplied = 0x0175;

} // namespace

state::PagedBytes StateKeeper::save(SavePurpose purpose)
{
    if (const auto waiting = currentPending())
        return {waiting->block.begin(), waiting->block.end()};
    return saver.save(purpose);
}

void StateKeeper::restore(fmt::ByteSpan block)
{
    wrapper::restoreWasDeferred = false;
    const bool onMessageThread = juce::MessageManager::existsAndIsLockedByCurrentThread();
    const bool canDefer = context.host.isAax() && juce::MessageManager::getInstanceWithoutCreating() != nullptr;
    if (canDefer && !onMessageThread && !block.empty())
        return defer(block);

    const bool superseded = onMessageThread && exchangePending(nullptr);
    restorer.applyState(block);
    if (superseded)
        announceAllParameters();
}

void StateKeeper::defer(fmt::ByteSpan block)
{
    if (!exchangePending(
            std::make_shared<PendingRestore>(PendingRestore{{block.begin(), block.end()}, context.clock.nowMillis()})))
        heldBlocks = 0;
    log::trace(traceDeferred, {block.size()});

    wrapper::restoreWasDeferred =
        juce::MessageManager::callAsync(context.lifetime.guard([this] { applyPendingRestore(); }));
    if (!wrapper::restoreWasDeferred) {
        exchangePending(nullptr);
        restorer.applyState(block);
    }
}

bool StateKeeper::applyPendingRestore()
{
    const auto waiting = currentPending();
    if (!waiting)
        return false;
    const double delayMs = context.clock.nowMillis() - waiting->queuedAtMs;
    {
        const HostNotifier::MuteScope mute(context.notifier);
        restorer.applyState(waiting->block);
    }
    {
        // One that has come meanwhile stays.
        const std::scoped_lock lock(pendingMutex);
        if (pending == waiting)
            pending.reset();
        isPending = pending != nullptr;
    }
    announceAllParameters();
    log::trace(traceDeferredApplied, {waiting->block.size(), delayMs, heldBlocks.load()});
    return true;
}

StateKeeper::Pending StateKeeper::currentPending()
{
    const std::scoped_lock lock(pendingMutex);
    return pending;
}

StateKeeper::Pending StateKeeper::exchangePending(Pending next)
{
    const std::scoped_lock lock(pendingMutex);
    isPending = next != nullptr;
    return std::exchange(pending, std::move(next));
}

void StateKeeper::announceAllParameters()
{
    const juce::ScopedValueSetter announcing(wrapper::announceDepth, wrapper::announceDepth + 1);
    for (auto* parameter : context.plugin.getParameters())
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
}

} // namespace bt6
