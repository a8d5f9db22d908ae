/*
 * Moves a track's state from an instance that loses the track to one that plays it later, with the
 * document's book in between. Polling fills the cache while the host still has the track's
 * objects; `keep` falls back on it when the clip ids are gone, and `takeOver` asks the book for a
 * record that matches by name, order and ids. A state taken over goes into the port first, and
 * only then are the source keys in its maps rewritten.
 */
#include "ara/instance/DepartedTrackAdoption.h"

#include "ara/controller/AraDocumentController6.h"
#include "ara/port/ProcessorPort.h"
#include "core/log/Log.h"
#include "map/MapSession.h"

#include <juce_events/juce_events.h>

#include <algorithm>

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t {
    departedTakenTrace = 0x0422,
    adoptionNotesTrace = 0x0435,
    departedKeptTrace = 0x0436,
};

} // namespace

std::int64_t DepartedTrackAdoption::instance() const
{
    const auto* port = self.port();
    return static_cast<std::int64_t>(port ? port->instanceNumber() : 0);
}

void DepartedTrackAdoption::cacheTrackInfo(const AraDocumentController6& document)
{
    const TrackIdentity identity = self.trackIdentity();
    if (identity == noTrack || !self.isOwnerWithoutView())
        return;
    // Both counters must stand still for the cache to count as current; this runs on each poll,
    // and gathering ids and names again would be wasted work.
    const auto editEvents = document.editEventCount(), keptTracks = document.keptTrackCount();
    if (identity == cache.track && editEvents == cache.editEvents && keptTracks == cache.keptTracks)
        return;
    auto ids = self.audioModificationIds();
    // An empty id list for the same track does not overwrite the cache: those older ids are what
    // `keep` needs once the host has removed the objects. A different track replaces everything,
    // even with an empty list.
    if (!ids.empty() || identity != cache.track) {
        cache.ids = std::move(ids);
        cache.name = self.trackName();
        cache.orderKey = self.trackOrderKey();
    }
    cache.track = identity;
    cache.editEvents = editEvents;
    cache.keptTracks = keptTracks;
}

void DepartedTrackAdoption::keep(AraDocumentController6& document, KeepReason reason, bool editorViewBound)
{
    const TrackIdentity identity = self.trackIdentity();
    if (identity == noTrack)
        return;
    const auto why = static_cast<int>(reason);
    if (!juce::MessageManager::existsAndIsCurrentThread()) {
        if (!editorViewBound)
            log::trace(departedKeptTrace, {instance(), why, static_cast<int>(KeepStatus::OffMessageThread)});
        return;
    }
    if (!self.isOwnerWithoutView())
        return;
    try {
        TrackRecord record{self.trackName(), self.trackOrderKey(), self.audioModificationIds(), {}};
        bool cacheUsed = false;
        if (record.ids.empty() && identity == cache.track && !cache.ids.empty()) {
            // The host has removed the track's objects already; the cache still has its keys.
            record.ids = cache.ids;
            if (record.name.empty())
                record.name = cache.name;
            cacheUsed = true;
        }
        // Read before the record is moved away below, since the log line needs them afterwards.
        const auto orderKey = record.order;
        const auto idCount = static_cast<std::int64_t>(record.ids.size());
        // The state is handed over as a callback, so the document can decide against keeping the
        // track without a capture.
        const auto result = document.keepDepartedTrack(
            &self, std::move(record), [this] { return self.captureStateForKeep(); }, adoptedTrack);
        log::trace(departedKeptTrace, {instance(), why, static_cast<int>(result.status), result.stateBytes, orderKey,
                                       idCount, result.otherEligibleInstances, cacheUsed});
    } catch (const std::exception&) {
        log::trace(departedKeptTrace,
                   {instance(), why, static_cast<int>(KeepStatus::CaptureFailed), 0, self.trackOrderKey(), 0, 0, 0});
    }
}

bool DepartedTrackAdoption::takeOver(AraDocumentController6& document, std::span<const CoveredTrack> covered)
{
    if (adoptedTrack || self.trackIdentity() == noTrack || document.trackBook().empty())
        return false;
    const auto claimant = document.linkIdentity(&self);
    // A first look for a record that is unclaimed and either tied to no instance or open to this
    // one. With none, the ownership test and the gathering of ids and names are spared.
    const auto& book = document.trackBook();
    bool candidate = false;
    for (std::size_t i = 0; i < book.size() && !candidate; ++i)
        candidate = !book.isClaimed(i) && (!book.slot(i).claimedByInstance || book.slot(i).admits(claimant));
    if (!candidate || !self.isOwnerWithoutView())
        return false;

    const TrackRecord query{self.trackName(), self.trackOrderKey(), self.audioModificationIds(), {}};
    std::vector<TrackIdentity> tracks;
    for (const auto& each : covered)
        tracks.push_back(each.track);
    AraDocumentController6::MatchNotes notes;
    auto taken = document.takeDepartedTrack(query, tracks, &notes, &self);
    // The notes are logged once per instance, as an unmatched track would otherwise repeat them on
    // every poll.
    if (notes.present && !adoptionLogged) {
        adoptionLogged = true;
        log::trace(adoptionNotesTrace,
                   {instance(), notes.newTrack, notes.nameMatches, self.trackOrderKey(), notes.storedOrder});
    }
    if (!taken)
        return false;
    // Set even without a port, so that a second record is never taken.
    adoptedTrack = true;
    adoptedRecordPending = taken->pending;
    std::int64_t remapped = 0;
    if (auto* port = self.port()) {
        // The tags to rewrite belong to the restored state, so the restore has to come first.
        port->restoreState(taken->state);
        auto& store = port->map().store;
        remapped = remapSourceTags(store.trackMap, taken->sourceKeyRemaps) +
                   remapSourceTags(store.kitMap, taken->sourceKeyRemaps);
    }
    log::trace(departedTakenTrace, {instance(), static_cast<std::int64_t>(taken->state.size()), self.trackOrderKey(),
                                    taken->pending, remapped, taken->keptByInstance});
    return true;
}

std::int64_t remapSourceTags(map::HitMap& bank, const SourceKeyRemaps& pairs)
{
    std::int64_t changed = 0;
    for (auto& edit : bank.edits) {
        const auto tag = static_cast<std::int32_t>(edit.sourceId);
        if (tag == 0)
            continue;
        // Each edit is looked up once, so pairs do not chain: with 5 to 7 and 7 to 9, an edit
        // tagged 5 ends at 7 and one tagged 7 ends at 9. Tag 0, and a new key of 0, leave the edit
        // alone.
        const auto pair = std::ranges::find(pairs, tag, &SourceKeyRemap::oldKey);
        if (pair == pairs.end() || pair->newKey == 0 || pair->newKey == tag)
            continue;
        edit.sourceId = static_cast<std::uint32_t>(pair->newKey);
        ++changed;
    }
    return changed;
}

} // namespace bt6::ara
