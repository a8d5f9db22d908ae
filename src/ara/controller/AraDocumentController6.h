#pragma once

#include "ara/archive/DocumentArchive.h"
#include "ara/book/TrackBook.h"
#include "ara/controller/AraInstanceLink.h"
#include "ara/controller/InstanceRegistry.h"
#include "ara/controller/SourceChanges.h"
#include "ara/controller/TimingCache.h"
#include "ara/controller/TrackStores.h"
#include "ara/document/DocumentControllerBase.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <set>

namespace bt6::ara {

class AraPlaybackRenderer6;

/// The plug-in's view of one host document, shared by every instance bound to it: it follows the host's edits,
/// keeps the tempo of each musical context, reopens readers whose source changed, renders through its playback
/// renderers, and keeps every track's state in the document's archive.
///
/// Document thread (the host's calls), unless a member says otherwise. The audio thread only enters the edit
/// lock's reader side, through the renderers.
class AraDocumentController6 : public DocumentControllerBase {
public:
    explicit AraDocumentController6(Host& host);
    ~AraDocumentController6() override;

    /// What the partial store counts: a word zeroed before each store, then its counters.
    struct ArchiveFilterNotice {
        std::uint64_t scratch = 0;
        std::uint32_t partialStores = 0;
        std::uint32_t audioSourcesRequested = 0;
        std::uint32_t audioModificationsRequested = 0;
        std::uint32_t clipIdsStored = 0;
        std::uint32_t recordsStored = 0;
    };

    struct StoreStatistics {
        std::uint64_t partialBytes = 0;
        std::uint32_t firstField = 0;
        std::uint32_t secondField = 0;
        std::uint32_t wholeStores = 0;
        std::uint32_t audioSourcesNamed = 0;
        std::uint32_t audioModificationsNamed = 0;
        std::uint32_t tracksWritten = 0;
        std::uint64_t bytesWritten = 0;
    };

    /// How many kept tracks the last whole store that carried any carried, how many were unclaimed then, and whether
    /// that ever happened.
    struct KeptTrackNote {
        std::uint32_t carried = 0;
        std::uint32_t unclaimed = 0;
        bool flagged = false;
    };

    /// A record of counts for the diagnostics, which copy it out while its count (the third value) is positive.
    struct DiagnosticRecord {
        std::array<std::int32_t, 10> values{};
        std::int64_t wide = 0;
    };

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

    /// The track of another instance that a region's audio belongs to, and what was counted on the way.
    struct FollowSource {
        TrackIdentity track = noTrack;
        std::int32_t regions = 0;
        std::int32_t aliased = 0;
        std::int32_t ownedElsewhere = 0;
        std::int64_t sourceOrder = -1;
    };

    /// What `takeDepartedTrack` found out about the record it would have matched by name and order.
    struct MatchNotes {
        bool present = false;
        bool newTrack = false;
        bool nameMatches = false;
        std::int64_t storedOrder = 0;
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
    std::optional<KeptTrackNote> takeKeptTrackNote() noexcept
    {
        if (!keptNote.flagged)
            return std::nullopt;
        keptNote.flagged = false;
        return keptNote;
    }
    std::array<DiagnosticRecord, 4>& diagnosticRecords() noexcept { return diagnostics; }
    void queueDiagnosticEntry(const DiagnosticEntry& entry) { diagnosticEntries.push_back(entry); }
    /// The entries queued since the last call, oldest first.
    std::vector<DiagnosticEntry> takeDiagnosticEntries() noexcept { return std::exchange(diagnosticEntries, {}); }
    void setTailEnabled(bool enabled) noexcept { tailEnabled = enabled; }
    std::uint64_t keptTrackCount() const noexcept { return keptTracks; }
    /// A whole-document restore whose map block has yet to reach the tracks. Until an instance has fetched its
    /// track's block with nothing left parked, the tracks of a later restore wait as pending tracks.
    bool restoreFollowUpPending() const noexcept { return followUpPending; }
    void restoreFollowUpDone() noexcept { followUpPending = false; }
    /// @}

    /// @name Message thread. What the tests read of the document's state; nothing in the product needs it.
    /// @{
    std::uint64_t documentGeneration() const noexcept { return generation; }
    bool insideEdit() const noexcept { return editing; }
    const KeptTrackNote& keptTrackNote() const noexcept { return keptNote; }
    const ArchiveFilterNotice& archiveFilterNotice() const noexcept { return notice; }
    /// Region sequences known since the last restore, and whether an edit added one since.
    const std::vector<TrackIdentity>& sequenceSnapshot() const noexcept { return snapshot.tracks; }
    bool snapshotGrew() const noexcept { return snapshot.grown; }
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
    std::vector<TrackIdentity> snapshotRegionSequences() const;
    /// The only sequence that has regions, when exactly one has.
    std::optional<TrackIdentity> singleTrackWithRegions() const;
    /// Moves a parked blob of a single-track document to that track; see `TrackStores::handOffParkedBlob`.
    void handOffDocumentBlob();
    bool storeTrackMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes bytes, bool force);
    MapBlockFetch fetchTrackMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes& bytes,
                                     bool& fromArchive);
    void storeTrackState(TrackIdentity track, fmt::Bytes bytes);
    /// Returns how many regions the host was told of.
    int setTrackPrerollLength(TrackIdentity track, double seconds);
    /// The modifications of `regions`, or of the track's own regions; returns how many the host newly heard of.
    int claimModifications(TrackIdentity track, const std::vector<PlaybackRegion*>* regions);
    FollowSource findFollowSource(TrackIdentity track, const std::vector<PlaybackRegion*>* regions) const;
    void claimTrackWindow(TrackWindow& window, AraInstanceLink& link) { registry.claimTrackWindow(window, link); }
    Claimant linkIdentity(const AraInstanceLink* link) const;
    /// One bit per track of the book: whether it shares a clip with the document.
    const std::vector<bool>& departedMatchTable();
    std::optional<TakenTrack> takeDepartedTrack(const TrackRecord& query, const std::vector<TrackIdentity>& tracks,
                                                MatchNotes* notes, const AraInstanceLink* link);
    KeepResult keepDepartedTrack(AraInstanceLink* link, TrackRecord record,
                                 const std::function<fmt::Bytes()>& stateSource, bool alreadyTook);

    void registerInstance(AraInstanceLink& link) { registry.add(link); }
    /// The controller's half of an instance's end: the windows and the other instances hear of it first.
    void unregisterInstance(AraInstanceLink& link);
    /// @}

    /// @name Archive.
    /// @{
    /// The archive of a partial store.
    fmt::Bytes objectsArchive(const StoreObjectsFilter& filter, ArchiveFilterNotice& filterNotice);
    std::vector<std::string> liveInstanceClipIds() const;
    struct RestoreConflict {
        bool followUpPending = false;
        bool anySlotClaimed = false;
        std::int32_t instanceCount = 0;
        std::int32_t matchingInstanceCount = 0;
    };
    RestoreConflict checkRestoreConflict(const std::vector<TrackRecord>& tracks) const;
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
    struct SequenceSnapshot {
        std::vector<TrackIdentity> tracks;
        bool taken = false;
        bool capture = false;
        bool grown = false;

        void merge(const std::vector<TrackIdentity>& sequences);
    };

    void recordEditEvent(const char* text, bool counted = true);
    void raiseLongestHold(float heldMs) noexcept;
    std::vector<AraPlaybackRenderer6*> araRenderers() const;
    fmt::Bytes wholeDocumentArchive(const StoreObjectsFilter* filter);
    partial::ClipLookup documentClipLookup() const;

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
    bool followUpPending = false;
    bool restoredThisEdit = false;
    std::set<TrackIdentity> sequencesAddedThisEdit;
    std::set<ObjectId> modificationsCreatedThisEdit;
    SequenceSnapshot snapshot;
    std::uint64_t generation = 1;
    std::vector<bool> matchTable;
    std::uint64_t matchTableKeptCount = 0;
    std::size_t matchTableSize = 0;
    bool matchTableBuilt = false;
    ArchiveFilterNotice notice;
    StoreStatistics statistics;
    std::array<DiagnosticRecord, 4> diagnostics{};
    std::vector<DiagnosticEntry> diagnosticEntries;
    bool tailEnabled = false;
    KeptTrackNote keptNote;
    std::uint64_t keptTracks = 0;
};

} // namespace bt6::ara
