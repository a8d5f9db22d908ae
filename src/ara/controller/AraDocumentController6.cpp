/*
 * Turns the host's document callbacks into updates of the controller's track book, stores, timing
 * cache and pending source changes. A host edit is bracketed by willBeginEditing and
 * didEndEditing: the edit lock is held in between, and work gathered meanwhile, such as dirty
 * timing, is settled at the end. A changed source signal takes a longer path: its id is queued, a
 * message is posted, and the reopen pass later swaps the renderers' readers under the same lock.
 * Storing and restoring are handed to the archive writer and the archive restore.
 */
#include "ara/controller/AraDocumentController6.h"

#include "ara/render/AraPlaybackRenderer6.h"
#include "core/Clock.h"

#include <algorithm>

namespace bt6::ara {

namespace {

constexpr auto nowMs = core::monotonicMillis;

/// Runs the reopen pass on the message thread, unless the controller has gone by then.
class ReopenMessage : public juce::MessageManager::MessageBase {
public:
    explicit ReopenMessage(AraDocumentController6& controller) : controller(&controller) {}

    void messageCallback() override
    {
        if (auto* live = controller.get())
            live->runSourceReopenPass();
    }

private:
    // Weak because a posted message can outlive the controller; get() then returns null and the
    // callback does nothing.
    juce::WeakReference<AraDocumentController6> controller;
};

} // namespace

AraDocumentController6::AraDocumentController6(Host& host) : DocumentControllerBase(host) {}

AraDocumentController6::~AraDocumentController6()
{
    // Cleared first, so that a reopen message still in the queue finds no controller while the
    // members are being torn down.
    masterReference.clear();
    // Renderers still bound read the document until here; from now on they play silence.
    closeDocument();
}

void AraDocumentController6::recordEditEvent(const char* text, bool counted)
{
    // Only the pointer is kept, so the text must outlive the queue; the callers pass string
    // literals.
    editEvents.push_back(text);
    if (counted)
        ++editEventCounter;
}

void AraDocumentController6::raiseLongestHold(float heldMs) noexcept
{
    // A failed exchange reloads `longest`, so the loop ends as soon as another thread has stored a
    // larger value. With 3 stored and 5 held, a concurrent 8 makes the test 5 > 8 and the 8 stays.
    for (float longest = longestHold.load(); heldMs > longest && !longestHold.compare_exchange_weak(longest, heldMs);)
        ;
}

void AraDocumentController6::noteReaderRefresh(float heldMs) noexcept
{
    reopenCount.fetch_add(1);
    raiseLongestHold(heldMs);
}

std::vector<AraPlaybackRenderer6*> AraDocumentController6::araRenderers() const
{
    std::vector<AraPlaybackRenderer6*> renderers;
    for (auto* renderer : playbackRenderers())
        if (auto* ours = dynamic_cast<AraPlaybackRenderer6*>(renderer))
            renderers.push_back(ours);
    return renderers;
}

void AraDocumentController6::willBeginEditing()
{
    // Taken before the lock, so the time spent waiting for it counts towards the longest hold.
    editStartMs = nowMs();
    archiveRestore.editBegan();
    editLock().lock();
    editing = true;
}

void AraDocumentController6::didEndEditing()
{
    if (editLock().depthHere() > 0)
        editLock().unlock();
    editing = false;
    book.editEnded();
    archiveRestore.editEnded();
    departed.editEnded();
    edits.fetch_add(1);
    raiseLongestHold(static_cast<float>(nowMs() - editStartMs));
    // Contexts marked dirty during the edit are read again here, once for the whole edit, after
    // `editing` is false and the lock has been given back.
    timingCache.refresh(document(), host().offersContentAccess());
}

void AraDocumentController6::didAddMusicalContextToDocument(MusicalContext& context)
{
    timingCache.markDirty(context.id);
}

void AraDocumentController6::doUpdateMusicalContextContent(MusicalContext& context, std::uint32_t flags)
{
    // The flag says what stayed the same, so flags of 0 mark the context dirty.
    if ((flags & timingUnchanged) == 0)
        timingCache.markDirty(context.id);
}

void AraDocumentController6::willDestroyMusicalContext(MusicalContext& context)
{
    timingCache.forget(context.id);
}

void AraDocumentController6::didAddRegionSequenceToDocument(RegionSequence& sequence)
{
    if (editing)
        archiveRestore.sequenceAdded(sequence.id);
}

void AraDocumentController6::willDestroyRegionSequence(RegionSequence& sequence)
{
    departed.sequenceDestroyed(sequence.id);
    book.trackDestroyed(sequence.id);
    archiveRestore.sequenceDestroyed(sequence.id);
    // Nothing of the track may reach a track that is made later.
    stores.forgetTrack(sequence.id);
}

void AraDocumentController6::didAddPlaybackRegionToRegionSequence(RegionSequence&, PlaybackRegion&)
{
    recordEditEvent("region-added");
}

void AraDocumentController6::willRemovePlaybackRegionFromRegionSequence(RegionSequence&, PlaybackRegion&)
{
    recordEditEvent("region-removed");
}

void AraDocumentController6::didAddAudioSourceToDocument(AudioSource&)
{
    recordEditEvent("source-added");
}

void AraDocumentController6::willRemoveAudioSourceFromDocument(AudioSource&)
{
    recordEditEvent("source-removed");
}

void AraDocumentController6::doUpdateAudioSourceContent(AudioSource& source, std::uint32_t flags)
{
    if ((flags & signalUnchanged) != 0)
        return;
    // Queued before the post, so the pass finds it. If three sources change before the first
    // message runs, that pass takes all three ids and the other two messages find nothing pending.
    changes.signalChanged(source.id);
    (new ReopenMessage(*this))->post();
}

void AraDocumentController6::didEnableAudioSourceSamplesAccess(AudioSource&, bool enable)
{
    if (enable)
        changes.sampleAccessEnabled();
}

void AraDocumentController6::didDeactivateAudioSourceForUndoHistory(AudioSource&, bool deactivate)
{
    recordEditEvent(deactivate ? "source-deactivated" : "source-reactivated");
}

void AraDocumentController6::willDestroyAudioSource(AudioSource& source)
{
    changes.forget(source.id);
    {
        // Renderers enter the reader side of this lock on the audio thread, so none is reading
        // through a reader while it is dropped.
        const EditScope edit(editLock());
        for (auto* renderer : araRenderers())
            renderer->dropReaders(source.id);
    }
    // The exclusion is lifted only if it still names this source. The exchange needs a modifiable
    // expected value and overwrites it on failure, hence the local copy.
    ObjectId reading = source.id;
    excluded.compare_exchange_strong(reading, noObject);
    recordEditEvent("source-destroyed");
}

std::unique_ptr<AudioModification> AraDocumentController6::doCreateAudioModification(AudioSource& source,
                                                                                     HostRef hostRef,
                                                                                     const AudioModification* toClone)
{
    // The base gets no clone source; the link to the original is kept only as a clone origin in
    // the stores, under the new modification's id.
    auto modification = DocumentControllerBase::doCreateAudioModification(source, hostRef, nullptr);
    if (toClone)
        stores.setCloneOrigin(modification->id, toClone->id);
    ++generation;
    if (editing)
        archiveRestore.modificationCreated(modification->id);
    return modification;
}

void AraDocumentController6::didUpdateAudioModificationProperties(AudioModification&)
{
    ++generation;
}

void AraDocumentController6::willDestroyAudioModification(AudioModification& modification)
{
    archiveRestore.modificationDestroyed(modification.id);
    stores.forgetModification(modification.id);
    ++generation;
}

void AraDocumentController6::didUpdatePlaybackRegionProperties(PlaybackRegion&)
{
    // Uncounted: the text reaches the document pass, but `editEventCount` does not move.
    recordEditEvent("region-updated", false);
}

void AraDocumentController6::willDestroyPlaybackRegion(PlaybackRegion&)
{
    recordEditEvent("region-destroyed");
}

std::unique_ptr<PlaybackRenderer> AraDocumentController6::doCreatePlaybackRenderer()
{
    return std::make_unique<AraPlaybackRenderer6>(*this);
}

void AraDocumentController6::doGetPlaybackRegionHeadAndTailTime(const PlaybackRegion&, double* head, double* tail)
{
    // Either pointer may be null, and only the values asked for are written.
    if (head)
        *head = 0;
    if (tail)
        *tail = services.regionTailSeconds();
}

void AraDocumentController6::runSourceReopenPass()
{
    // An earlier pass may already have taken the changes this message was posted for; returning
    // here avoids the lock and leaves the reopen count alone.
    if (!changes.anyPending())
        return;
    const auto sources = changes.takePending();
    const double started = nowMs();
    {
        const EditScope edit(editLock());
        for (auto* renderer : araRenderers())
            renderer->reopenReaders(sources);
    }
    noteReaderRefresh(static_cast<float>(nowMs() - started));
}

bool AraDocumentController6::doStoreObjectsToStream(juce::OutputStream& output, const StoreObjectsFilter* filter)
{
    const auto bytes = archiveWriter.write(filter);
    return output.write(bytes.data(), bytes.size());
}

bool AraDocumentController6::doRestoreObjectsFromStream(juce::InputStream& input, const RestoreObjectsFilter* filter)
{
    const auto outcome = archiveRestore.restore(input, filter, editing);
    // Tested apart from `accepted`, so a restore that reports a change advances the generation
    // even if it is refused.
    if (outcome.changed)
        ++generation;
    return outcome.accepted;
}

void AraDocumentController6::unregisterInstance(AraInstanceLink& link)
{
    registry.forgetWindowsOf(link);
    const auto others = registry.links();
    // The departing link is still registered at this point and has to be skipped; it leaves the
    // registry last.
    for (auto* other : others)
        if (other != &link)
            other->linkDeparted(link);
    // An instance that covers single regions keys its track by itself; nothing else can reach those entries.
    const auto identity = link.trackIdentity();
    // Entries of a track that is still a sequence of the document stay, so a later instance on it
    // can find them; they go when the sequence is destroyed.
    if (identity != noTrack && !document().findSequence(identity))
        stores.forgetTrack(identity);
    registry.remove(link);
}

} // namespace bt6::ara
