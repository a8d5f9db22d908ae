/*
 * Moves an instance's track map and sound settings between its processor port and the document's
 * stores, which are kept by track. An owner sends through publish(); other instances pull through
 * import(), which reads the track that updateFollowedTrack() chose, else their own, so the choice
 * has to come first to count in the same round. Versions and the last bytes kept here stop an
 * unchanged state from being stored or applied again. Storing, fetching and importing the map
 * share one block record, which trackChanged() resets.
 */
#include "ara/instance/TrackStateExchange.h"

#include "ara/controller/AraDocumentController6.h"
#include "ara/port/ProcessorPort.h"
#include "ara/render/WarmUp.h"
#include "core/log/Log.h"
#include "engine/DrumEngine.h"
#include "map/MapSession.h"
#include "sources/instrument/Instrument.h"
#include "state/StateBlock.h"

#include <algorithm>

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t {
    mapBlockRefusedTrace = 0x0402,
    mapBlockFetchedTrace = 0x0403,
    mapBlockEmptyTrace = 0x0404,
    stateImportedTrace = 0x0425,
    prerollTrace = 0x0427,
    modificationsClaimedTrace = 0x042A,
    followTrace = 0x042B,
};

/// The shared state is built on every eighth poll of the owner.
constexpr int publishEveryTicks = 8;

/// What a check of the followed track logged.
enum class FollowChange { SourceSeen = 0, Started = 1, Stopped = 2 };

} // namespace

std::int64_t TrackStateExchange::instance() const
{
    const auto* port = self.port();
    return static_cast<std::int64_t>(port ? port->instanceNumber() : 0);
}

bool TrackStateExchange::mapIsEmpty() const
{
    auto* port = self.port();
    if (!port)
        return true;
    const juce::ScopedLock state(port->stateLock());
    return port->map().store.isEmpty();
}

fmt::Bytes TrackStateExchange::exportMapBlock()
{
    auto* port = self.port();
    if (!port || mapIsEmpty())
        return {};
    const juce::ScopedLock state(port->stateLock());
    return port->map().writeStateBlock();
}

void TrackStateExchange::trackChanged()
{
    // A mark kept from the old track could hide a block of the new one: with version 5 seen,
    // importMapBlock() would pass over a block at version 2. The record's owner stays as it is.
    blockRecord.seenVersion = 0;
    blockRecord.published = false;
    blockRecord.lastPublished.clear();
}

bool TrackStateExchange::applyMapBlock(const fmt::Bytes& bytes)
{
    // The port must exist here; fetchMapBlock() and import() check for it beforehand.
    auto& port = *self.port();
    const juce::ScopedLock state(port.stateLock());
    const auto status = port.map().readStateBlock(bytes);
    if (!status) {
        log::trace(mapBlockRefusedTrace, {port.instanceNumber(), static_cast<int>(status.code)});
        return false;
    }
    // Still under the state lock, so nobody who takes that lock meets the new block before the map
    // is rebuilt. A refused block does not get this far.
    port.map().rebuildMap();
    port.refreshLatency();
    return true;
}

bool TrackStateExchange::storeMapBlock(AraDocumentController6& document, bool force)
{
    return document.storeTrackMapBlock(self.trackIdentity(), blockRecord, exportMapBlock(), force);
}

void TrackStateExchange::fetchMapBlock(AraDocumentController6& document)
{
    fmt::Bytes bytes;
    bool fromArchive = false;
    const auto fetched = document.fetchTrackMapBlock(self.trackIdentity(), blockRecord, bytes, fromArchive);
    // The restored document's block has gone where it belongs: a later restore is no longer in its way.
    if (document.restoreFollowUpPending() && !document.trackStores().hasParkedBlob())
        document.restoreFollowUpDone();
    if (fetched == MapBlockFetch::NewerButEmpty) {
        log::trace(mapBlockEmptyTrace, {instance()});
        return;
    }
    if (fetched != MapBlockFetch::Newer || !self.port())
        return;
    const bool wasEmpty = mapIsEmpty();
    bool applied = false, storedOwn = false;
    if (!restoredFromHostState && !bytes.empty() && wasEmpty) {
        applied = applyMapBlock(bytes);
        // Stays true once a fetched block was applied; importMapBlock() does not set it.
        imported = imported || applied;
    } else {
        // What this instance has, from the host's state or its own analysis, wins for the track.
        storedOwn = storeMapBlock(document, fromArchive);
    }
    log::trace(mapBlockFetchedTrace,
               {instance(), restoredFromHostState, fromArchive, wasEmpty, applied, storedOwn, imported});
}

fmt::Bytes TrackStateExchange::buildSharedStateBlock()
{
    auto* port = self.port();
    if (!port)
        return {};
    auto session = port->captureSettings();
    // Reset, so that the lock neither reaches other instances nor makes two blocks differ.
    session->lock = {};
    session->instanceLane.present = true;
    // Forced into 0 to 5 before the cast: a current lane of -1 is written as 0, where the cast
    // alone would give 255, and 7 is written as 5.
    session->instanceLane.lane = static_cast<std::uint8_t>(std::clamp(port->currentLane(), 0, 5));
    return state::writeStateBlock(*session);
}

void TrackStateExchange::publish(AraDocumentController6& document, const std::vector<PlaybackRegion*>* claimedRegions)
{
    const TrackIdentity identity = self.trackIdentity();
    auto* port = self.port();
    if (identity == noTrack || !port)
        return;
    // A new kit analysis reaches the track's other instances at once.
    const auto& kitMap = port->map().store.kitMap;
    const auto sourceKey =
        reinterpret_cast<std::uintptr_t>(&kitMap) ^ (static_cast<std::uint64_t>(kitMap.passOption) * 2);
    if (sourceKey != publishedSourceKey) {
        publishedSourceKey = sourceKey;
        storeMapBlock(document, false);
    }
    // Calls 1 to 7 stop here and the 8th goes on, then the 16th, so a changed setting can wait
    // several polls before it is sent.
    if (++publishTick % publishEveryTicks != 0)
        return;
    // Comparing whole blocks keeps an unchanged sound from being stored again, and the warm-up
    // hears only of blocks that differ.
    if (auto bytes = buildSharedStateBlock(); bytes != publishedState) {
        publishedState = bytes;
        warmUp.noteStateDigest(publishedState);
        document.storeTrackState(identity, std::move(bytes));
    }
    // Runs on every eighth poll even when the sound is unchanged, so the claims follow changes of
    // the document that leave the settings alone.
    const auto claimed = document.claimModifications(identity, claimedRegions);
    if (claimed > 0)
        log::trace(modificationsClaimedTrace, {instance(), claimed, self.trackOrderKey()});
    publishPrerollLength(document);
}

void TrackStateExchange::publishPrerollLength(AraDocumentController6& document)
{
    // The longest sample of the lane and stack instruments in seconds, each at its own rate: 96000
    // frames at 48000 give 2.0 and 66150 at 44100 give 1.5, so 2.0 is passed on. It stays 0
    // without samples.
    double longest = 0.0;
    const auto& engine = self.port()->engine();
    const auto measure = [&](const engine::InstrumentPtr& instrument) {
        const auto source = instrument ? instrument->activeSource() : nullptr;
        if (!source || instrument->rate <= 0)
            return;
        for (int sample = 0; sample < instrument->sampleCount; ++sample)
            longest = std::max(longest, static_cast<double>(source->numFrames(static_cast<std::uint32_t>(sample))) /
                                            instrument->rate);
    };
    for (int lane = 0; lane < core::laneCount; ++lane) {
        measure(engine.laneInstrument(lane));
        for (int slot = 0; slot < core::stackSlotCount; ++slot)
            measure(engine.slotInstrument(lane, slot));
    }
    if (const int notified = document.setTrackPrerollLength(self.trackIdentity(), longest); notified > 0)
        log::trace(prerollTrace, {instance(), longest, document.trackStores().tailSeconds(), notified});
}

void TrackStateExchange::updateFollowedTrack(AraDocumentController6& document,
                                             const std::vector<PlaybackRegion*>* ownRegions)
{
    const TrackIdentity identity = self.trackIdentity();
    const auto source = document.findFollowSource(identity, ownRegions);
    const auto* ownState = document.trackStores().sharedState(identity);
    const bool hasOwnState = ownState && ownState->version > 0;
    const auto& links = document.instances().links();
    const bool shown = std::ranges::any_of(
        links, [&](const AraInstanceLink* link) { return link->hasEditorRole() && link->trackIdentity() == identity; });
    const TrackIdentity follow = !hasOwnState && !shown ? source.track : noTrack;
    std::optional<FollowChange> change;
    // Version and bytes are dropped so that import() takes the new source in full: its version
    // might equal the old track's, and the old bytes could make the change look like one of
    // parameters alone.
    if (follow != followed) {
        followed = follow;
        importedVersion = 0;
        importedState.clear();
        trackChanged();
        change = follow != noTrack ? FollowChange::Started : FollowChange::Stopped;
    } else if (follow == noTrack && identity != lastTrackSeen && !hasOwnState && !shown && source.regions > 0) {
        // Only logged, nothing is followed; lastTrackSeen keeps later polls for the same track
        // quiet.
        change = FollowChange::SourceSeen;
    }
    if (!change)
        return;
    lastTrackSeen = identity;
    log::trace(followTrace, {instance(), static_cast<int>(*change), self.trackOrderKey(), source.regions,
                             source.aliased, source.ownedElsewhere, source.sourceOrder});
}

void TrackStateExchange::import(AraDocumentController6& document)
{
    const TrackIdentity source = followed != noTrack ? followed : self.trackIdentity();
    auto* port = self.port();
    if (source == noTrack || !port)
        return;
    const auto* shared = document.trackStores().sharedState(source);
    if (shared && shared->version != 0 && shared->version != importedVersion) {
        // Noted before the block is read, so an unreadable one is tried once and not on every
        // call.
        importedVersion = shared->version;
        const auto bytes = shared->bytes;
        state::SessionState incoming, previous;
        const bool ok = bool(state::readStateBlock(bytes, incoming));
        // The light path needs an earlier import to compare with. The first import therefore
        // restores everything; a later one that differs only in parameters just sets those, and
        // one that differs elsewhere restores again.
        importedParametersOnly = ok && !importedState.empty() && state::readStateBlock(importedState, previous) &&
                                 sessionStatesEqual(incoming, previous);
        if (importedParametersOnly)
            port->setParametersQuietly(incoming.parameters);
        else if (ok)
            port->restoreState(bytes);
        importedState = bytes;
        log::trace(stateImportedTrace,
                   {instance(), importedVersion, importedParametersOnly, static_cast<std::int64_t>(bytes.size())});
    }
    importMapBlock(document, source);
}

void TrackStateExchange::importMapBlock(AraDocumentController6& document, TrackIdentity source)
{
    // Comes before the lookup, so that the lookup sees whatever the hand-off puts into the stores.
    document.handOffDocumentBlob();
    const auto* entry = document.trackStores().mapBlock(source);
    // With version 4 seen, a block at 4 is old and one at 5 is taken, unless it came from this
    // record's own owner.
    if (!entry || entry->version <= blockRecord.seenVersion || entry->owner == blockRecord.owner)
        return;
    // Marked before applying, so a refused or empty block is not looked at again.
    blockRecord.seenVersion = entry->version;
    if (!entry->bytes.empty())
        (void)applyMapBlock(entry->bytes);
}

bool sessionStatesEqual(state::SessionState a, state::SessionState b)
{
    // Both sessions are copies, so clearing leaves the callers' parameters in place.
    a.parameters.clear();
    b.parameters.clear();
    return a == b;
}

} // namespace bt6::ara
