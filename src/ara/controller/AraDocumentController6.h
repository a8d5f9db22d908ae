#pragma once

#include "ara/archive/DocumentArchive.h"
#include "ara/book/TrackBook.h"
#include "ara/controller/AraInstanceLink.h"
#include "ara/controller/ArchiveRestore.h"
#include "ara/controller/ArchiveWriter.h"
#include "ara/controller/DepartedTracks.h"
#include "ara/controller/InstanceRegistry.h"
#include "ara/controller/SourceChanges.h"
#include "ara/controller/TimingCache.h"
#include "ara/controller/TrackServices.h"
#include "ara/controller/TrackStores.h"
#include "ara/document/DocumentControllerBase.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>

namespace bt6::ara {

class AraPlaybackRenderer6;

/// The plug-in's view of one host document, shared by every instance bound to it: it follows the host's edits,
/// keeps the tempo of each musical context, reopens readers whose source changed, renders through its playback
/// renderers, and keeps every track's state in the document's archive. What the tracks share goes through its
/// `TrackServices`, the tracks that no instance holds through its `DepartedTracks`, and the archive through its
/// `ArchiveWriter` and `ArchiveRestore`.
///
/// Document thread (the host's calls), unless a member says otherwise. The audio thread only enters the edit
/// lock's reader side, through the renderers.
class AraDocumentController6 : public DocumentControllerBase {
public:
    explicit AraDocumentController6(Host& host);
    ~AraDocumentController6() override;

    using ArchiveFilterNotice = ArchiveWriter::FilterNotice;
    using KeptTrackNote = ArchiveWriter::KeptTrackNote;
    using DiagnosticRecord = ArchiveWriter::DiagnosticRecord;
    using FollowSource = TrackServices::FollowSource;
    using MatchNotes = DepartedTracks::MatchNotes;
    using RestoreConflict = ArchiveRestore::Conflict;

    /// Ten values that the diagnostics write out once, at the next poll of a bound instance.
    using DiagnosticEntry = std::array<std::int32_t, 10>;

    struct TransportSnapshot {
        std::atomic<std::int64_t> hostPosition{-1};
        std::atomic<bool> hostPlaying{false};
        std::atomic<std::int64_t> observerPosition{-1};
        std::atomic<bool> observerPlaying{false};
        std::atomic<std::int64_t> loopStart{-1};
        std::atomic<std::int64_t> loopEnd{-1};
        std::atomic<std::uint64_t> loopWraps{0};
    };

    /// @name State the instances read and write. Message thread.
    /// @{
    TrackBook& trackBook() noexcept { return book; }
    const TrackBook& trackBook() const noexcept { return book; }
    TrackStores& trackStores() noexcept { return stores; }
    InstanceRegistry& instances() noexcept { return registry; }
    const TimingCache& timing() const noexcept { return timingCache; }
    SourceChanges& sourceChanges() noexcept { return changes; }
    /// Edit-event texts in arrival order; the document pass takes them.
    std::vector<const char*> takeEditEvents() { return std::exchange(editEvents, {}); }
    std::uint64_t editEventCount() const noexcept { return editEventCounter; }
    /// The note once after each store that flagged it.
    std::optional<KeptTrackNote> takeKeptTrackNote() noexcept { return archiveWriter.takeKeptTrackNote(); }
    std::array<DiagnosticRecord, 4>& diagnosticRecords() noexcept { return archiveWriter.diagnosticRecords(); }
    void queueDiagnosticEntry(const DiagnosticEntry& entry) { diagnosticEntries.push_back(entry); }
    /// The entries queued since the last call, oldest first.
    std::vector<DiagnosticEntry> takeDiagnosticEntries() noexcept { return std::exchange(diagnosticEntries, {}); }
    void setTailEnabled(bool enabled) noexcept { services.setTailEnabled(enabled); }
    std::uint64_t keptTrackCount() const noexcept { return departed.keptTrackCount(); }
    /// A whole-document restore whose map block has yet to reach the tracks. Until an instance has fetched its
    /// track's block with nothing left parked, the tracks of a later restore wait as pending tracks.
    bool restoreFollowUpPending() const noexcept { return archiveRestore.followUpPending(); }
    void restoreFollowUpDone() noexcept { archiveRestore.followUpDone(); }
    /// @}

    /// @name Message thread. What the tests read of the document's state; nothing in the product needs it.
    /// @{
    std::uint64_t documentGeneration() const noexcept { return generation; }
    bool insideEdit() const noexcept { return editing; }
    const KeptTrackNote& keptTrackNote() const noexcept { return archiveWriter.keptTrackNote(); }
    const ArchiveFilterNotice& archiveFilterNotice() const noexcept { return archiveWriter.filterNotice(); }
    /// Region sequences known since the last restore, and whether an edit added one since.
    const std::vector<TrackIdentity>& sequenceSnapshot() const noexcept { return departed.knownSequences(); }
    bool snapshotGrew() const noexcept { return departed.knownSequencesGrew(); }
    /// @}

    /// @name Any thread.
    /// @{
    ObjectId excludedSource() const noexcept { return excluded.load(std::memory_order_acquire); }
    ObjectId exchangeExcludedSource(ObjectId source) noexcept { return excluded.exchange(source); }
    TransportSnapshot& transport() noexcept { return transportSnapshot; }
    int sourceReopenCount() const noexcept { return reopenCount.load(); }
    int editCount() const noexcept { return edits.load(); }
    float longestLockHoldMs() const noexcept { return longestHold.load(); }
    /// Counts a refresh of readers that an instance made under the edit lock, and how long it held it.
    void noteReaderRefresh(float heldMs) noexcept;
    /// @}

    /// @name Services for bound instances. Message thread.
    /// @{
    std::vector<TrackIdentity> snapshotRegionSequences() const { return DepartedTracks::sequencesOf(document()); }
    /// The only sequence that has regions, when exactly one has.
    std::optional<TrackIdentity> singleTrackWithRegions() const { return services.singleTrackWithRegions(); }
    /// Moves a parked blob of a single-track document to that track; see `TrackStores::handOffParkedBlob`.
    void handOffDocumentBlob() { services.handOffDocumentBlob(); }
    bool storeTrackMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes bytes, bool force)
    {
        return services.storeTrackMapBlock(track, record, std::move(bytes), force);
    }
    MapBlockFetch fetchTrackMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes& bytes,
                                     bool& fromArchive)
    {
        return services.fetchTrackMapBlock(track, record, bytes, fromArchive);
    }
    void storeTrackState(TrackIdentity track, fmt::Bytes bytes) { services.storeTrackState(track, std::move(bytes)); }
    /// Returns how many regions the host was told of.
    int setTrackPrerollLength(TrackIdentity track, double seconds)
    {
        return services.setTrackPrerollLength(track, seconds);
    }
    /// The modifications of `regions`, or of the track's own regions; returns how many the host newly heard of.
    int claimModifications(TrackIdentity track, const std::vector<PlaybackRegion*>* regions)
    {
        return services.claimModifications(track, regions);
    }
    FollowSource findFollowSource(TrackIdentity track, const std::vector<PlaybackRegion*>* regions) const
    {
        return services.findFollowSource(track, regions);
    }
    void claimTrackWindow(TrackWindow& window, AraInstanceLink& link) { registry.claimTrackWindow(window, link); }
    Claimant linkIdentity(const AraInstanceLink* link) const { return registry.claimantOf(link); }
    /// One bit per track of the book: whether it shares a clip with the document.
    const std::vector<bool>& departedMatchTable() { return departed.matchTable(); }
    std::optional<TakenTrack> takeDepartedTrack(const TrackRecord& query, const std::vector<TrackIdentity>& tracks,
                                                MatchNotes* notes, const AraInstanceLink* link)
    {
        return departed.take(query, tracks, notes, link);
    }
    KeepResult keepDepartedTrack(AraInstanceLink* link, TrackRecord record,
                                 const std::function<fmt::Bytes()>& stateSource, bool alreadyTook)
    {
        return departed.keep(link, std::move(record), stateSource, alreadyTook);
    }

    void registerInstance(AraInstanceLink& link) { registry.add(link); }
    /// The controller's half of an instance's end: the windows and the other instances hear of it first.
    void unregisterInstance(AraInstanceLink& link);
    /// @}

    /// @name Archive.
    /// @{
    /// The archive of a partial store.
    fmt::Bytes objectsArchive(const StoreObjectsFilter& filter, ArchiveFilterNotice& filterNotice)
    {
        return archiveWriter.objectsArchive(filter, filterNotice);
    }
    std::vector<std::string> liveInstanceClipIds() const { return archiveRestore.liveInstanceClipIds(); }
    RestoreConflict checkRestoreConflict(const std::vector<TrackRecord>& tracks) const
    {
        return archiveRestore.checkConflict(tracks);
    }
    /// @}

    /// Message thread. The pass that a posted message runs after a source's signal changed.
    void runSourceReopenPass();

protected:
    void willBeginEditing() override;
    void didEndEditing() override;
    void didAddMusicalContextToDocument(MusicalContext& context) override;
    void doUpdateMusicalContextContent(MusicalContext& context, std::uint32_t flags) override;
    void willDestroyMusicalContext(MusicalContext& context) override;
    void didAddRegionSequenceToDocument(RegionSequence& sequence) override;
    void willDestroyRegionSequence(RegionSequence& sequence) override;
    void didAddPlaybackRegionToRegionSequence(RegionSequence& sequence, PlaybackRegion& region) override;
    void willRemovePlaybackRegionFromRegionSequence(RegionSequence& sequence, PlaybackRegion& region) override;
    void didAddAudioSourceToDocument(AudioSource& source) override;
    void willRemoveAudioSourceFromDocument(AudioSource& source) override;
    void doUpdateAudioSourceContent(AudioSource& source, std::uint32_t flags) override;
    void didEnableAudioSourceSamplesAccess(AudioSource& source, bool enable) override;
    void didDeactivateAudioSourceForUndoHistory(AudioSource& source, bool deactivate) override;
    void willDestroyAudioSource(AudioSource& source) override;
    std::unique_ptr<AudioModification> doCreateAudioModification(AudioSource& source, HostRef hostRef,
                                                                 const AudioModification* toClone) override;
    void didUpdateAudioModificationProperties(AudioModification& modification) override;
    void willDestroyAudioModification(AudioModification& modification) override;
    void didUpdatePlaybackRegionProperties(PlaybackRegion& region) override;
    void willDestroyPlaybackRegion(PlaybackRegion& region) override;
    bool doStoreObjectsToStream(juce::OutputStream& output, const StoreObjectsFilter* filter) override;
    bool doRestoreObjectsFromStream(juce::InputStream& input, const RestoreObjectsFilter* filter) override;
    std::unique_ptr<PlaybackRenderer> doCreatePlaybackRenderer() override;
    void doGetPlaybackRegionHeadAndTailTime(const PlaybackRegion& region, double* head, double* tail) override;

private:
    void recordEditEvent(const char* text, bool counted = true);
    void raiseLongestHold(float heldMs) noexcept;
    std::vector<AraPlaybackRenderer6*> araRenderers() const;

    juce::WeakReference<AraDocumentController6>::Master masterReference;
    friend class juce::WeakReference<AraDocumentController6>;

    TimingCache timingCache;
    std::uint64_t editEventCounter = 0;
    std::vector<const char*> editEvents;
    double editStartMs = 0;
    std::atomic<int> reopenCount{0};
    std::atomic<int> edits{0};
    std::atomic<float> longestHold{0};
    TransportSnapshot transportSnapshot;
    InstanceRegistry registry;
    SourceChanges changes;
    std::atomic<ObjectId> excluded{noObject};
    TrackStores stores;
    TrackBook book;
    bool editing = false;
    std::uint64_t generation = 1;
    std::vector<DiagnosticEntry> diagnosticEntries;
    TrackServices services{*this, stores};
    DepartedTracks departed{document(), book, registry};
    ArchiveWriter archiveWriter{document(), registry, book, stores};
    ArchiveRestore archiveRestore{document(), registry, book, stores, services, departed};
};

} // namespace bt6::ara
