/*
 * Answers saves and restores from three places: a block queued for the message thread, a refused
 * block kept with a snapshot of the settings, and the live session. A restore goes straight to
 * `apply`, or through `defer` to `applyPendingRestore`, which both the posted callback and the
 * tick may call. A save looks at the queued block first, then the refused one, then the live
 * session. `isPending` mirrors `pending` as an atomic, so the render gate can read it without the
 * mutex.
 */
#include "processor/session/StateKeeper.h"

#include "core/log/Log.h"

namespace bt6 {
namespace {

namespace wrapper = core::offthreadrestore;

constexpr std::uint16_t traceDeferred = 0x0174, traceDeferredApplied = 0x0175;

juce::String refusalText(const std::string& what, bool standalone)
{
    const auto reason = juce::String::fromUTF8(what.c_str());
    if (standalone)
        return "Brontal could not read that saved session (" + reason + "). The session goes on as it was.";
    return "Brontal could not read the session that the host saved (" + reason +
           "). It keeps that session as it was, and saves it unchanged until you change something.";
}

bool sameBytes(const state::PagedBytes& a, const state::PagedBytes& b)
{
    // Both ends are passed, so blocks of different lengths compare unequal instead of being read
    // past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

state::PagedBytes StateKeeper::save(SavePurpose purpose)
{
    // Until the queued block is applied, the live session is still the one from before that
    // restore, so saving it would lose what the host just gave.
    if (const auto waiting = currentPending())
        return {waiting->block.begin(), waiting->block.end()};
    if (purpose == SavePurpose::Host)
        if (auto kept = refusedBytesIfUnchanged())
            return std::move(*kept);
    return saver.save(purpose);
}

std::optional<state::PagedBytes> StateKeeper::refusedBytesIfUnchanged()
{
    // The pointer is copied and the mutex let go, because `saveSettings` takes the state lock and
    // nothing else may be locked under `refusalMutex`.
    std::shared_ptr<const RefusedState> kept;
    {
        const std::scoped_lock lock(refusalMutex);
        kept = refused;
    }
    if (!kept)
        return std::nullopt;
    if (sameBytes(saver.saveSettings(), kept->settings))
        return state::PagedBytes(kept->block.begin(), kept->block.end());

    const std::scoped_lock lock(refusalMutex);
    // A newer refusal may have arrived during the comparison, so only the one that was compared is
    // dropped. Once dropped it stays gone, even if the user then puts the settings back.
    if (refused == kept)
        refused.reset();
    return std::nullopt;
}

StateKeeper::Refusal StateKeeper::refusal() const
{
    const std::scoped_lock lock(refusalMutex);
    return lastRefusal;
}

void StateKeeper::apply(fmt::ByteSpan block)
{
    // An empty block still reaches the restorer, but it neither records a refusal nor clears an
    // earlier one.
    const auto read = restorer.applyState(block);
    if (block.empty())
        return;

    // A project keeps what its host gave, for a later version to read. The standalone program is its own host: what it
    // saves is the session that goes on, and its own start keeps a copy of a session that it could not read.
    const bool standalone = context.host.isStandalone();
    std::shared_ptr<const RefusedState> kept;
    if (!read.ok && !standalone) {
        log::write("The saved state could not be read, and is kept as it came: " + read.message);
        // The settings are taken after the failed read and before `refusalMutex` is locked, since
        // `saveSettings` takes the state lock.
        kept = std::make_shared<RefusedState>(RefusedState{{block.begin(), block.end()}, saver.saveSettings()});
    } else if (!read.ok) {
        log::write("The saved state could not be read: " + read.message);
    }
    const std::scoped_lock lock(refusalMutex);
    // `kept` is null after a good read, which ends an earlier refusal. `lastRefusal` stays as it
    // was then, and its rising count tells two refusals with the same text apart.
    refused = std::move(kept);
    if (!read.ok)
        lastRefusal = {refusalText(read.message, standalone), juce::String::fromUTF8(read.message.c_str()),
                       lastRefusal.count + 1};
}

void StateKeeper::restore(fmt::ByteSpan block)
{
    wrapper::restoreWasDeferred = false;
    const bool onMessageThread = juce::MessageManager::existsAndIsLockedByCurrentThread();
    const bool canDefer = context.host.isAax() && juce::MessageManager::getInstanceWithoutCreating() != nullptr;
    if (canDefer && !onMessageThread && !block.empty())
        return defer(block);

    // A direct restore on the message thread is newer than a queued one, which would otherwise be
    // applied later and overwrite it.
    const bool superseded = onMessageThread && exchangePending(nullptr);
    apply(block);
    if (superseded)
        announceAllParameters();
}

void StateKeeper::defer(fmt::ByteSpan block)
{
    // The count restarts only when nothing was waiting. A second block that replaces the first
    // continues the same wait, so its held blocks add up.
    if (!exchangePending(
            std::make_shared<PendingRestore>(PendingRestore{{block.begin(), block.end()}, context.clock.nowMillis()})))
        heldBlocks = 0;
    log::trace(traceDeferred, {block.size()});

    // The block is stored before the callback is posted, so the callback cannot run ahead of it.
    wrapper::restoreWasDeferred =
        juce::MessageManager::callAsync(context.lifetime.guard([this] { applyPendingRestore(); }));
    // With no callback coming, the block is withdrawn and applied on the calling thread.
    if (!wrapper::restoreWasDeferred) {
        exchangePending(nullptr);
        apply(block);
    }
}

bool StateKeeper::applyPendingRestore()
{
    // Two quick restores post two callbacks: the first applies the newer block, and the second
    // finds nothing and returns false.
    const auto waiting = currentPending();
    if (!waiting)
        return false;
    const double delayMs = context.clock.nowMillis() - waiting->queuedAtMs;
    {
        // The block stays in `pending` while it is applied, so a save from another thread still
        // gets its bytes and the render gate stays closed until the end.
        const HostNotifier::MuteScope mute(context.notifier);
        apply(waiting->block);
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
    // Set under the mutex, so that the flag and the pointer change together for anyone who writes
    // them.
    isPending = next != nullptr;
    return std::exchange(pending, std::move(next));
}

void StateKeeper::announceAllParameters()
{
    // The depth is put back when the loop ends. Being a count and not a flag, it survives nested
    // announcements.
    const juce::ScopedValueSetter announcing(wrapper::announceDepth, wrapper::announceDepth + 1);
    for (auto* parameter : context.plugin.getParameters())
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
}

} // namespace bt6
