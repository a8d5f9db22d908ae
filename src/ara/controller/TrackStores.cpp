/*
 * Keeps blobs, shared states and tails per track, and ownership per modification, in maps that
 * readers poll. Each accepted write to a blob or state raises its entry's version, which a reader
 * compares with the last one it saw. A parked blob waits until the number of tracks with regions
 * decides where it goes. Nothing here locks, so calls must not overlap.
 */
#include "ara/controller/TrackStores.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace bt6::ara {

namespace {

constexpr double tailChangeSeconds = 0.05;

} // namespace

bool TrackStores::storeMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes bytes, bool force)
{
    auto& entry = mapBlocks[track];
    if (!force && record.published && bytes == record.lastPublished)
        return false;
    record.published = true;
    // This copy must come before the move below, which leaves `bytes` unspecified.
    record.lastPublished = bytes;
    entry.bytes = std::move(bytes);
    entry.owner = record.owner;
    ++entry.version;
    return true;
}

MapBlockFetch TrackStores::fetchMapBlock(TrackIdentity track, TrackBlockRecord& record, fmt::Bytes& bytes,
                                         bool& fromArchive)
{
    const auto found = mapBlocks.find(track);
    // An instance is not handed its own block. For a block of another owner at version 3, a record
    // that saw 2 goes on and one that saw 3 stops here.
    if (found == mapBlocks.end() || record.seenVersion >= found->second.version || found->second.owner == record.owner)
        return MapBlockFetch::Nothing;
    const auto& entry = found->second;
    // Marked as seen before the empty check, so an empty block is reported once and leaves the
    // caller's `bytes` alone.
    record.seenVersion = entry.version;
    fromArchive = entry.owner == noObject;
    if (entry.bytes.empty())
        return MapBlockFetch::NewerButEmpty;
    bytes = entry.bytes;
    return MapBlockFetch::Newer;
}

void TrackStores::handOffMapBlock(TrackIdentity track, fmt::Bytes bytes)
{
    auto& entry = mapBlocks[track];
    entry.bytes = std::move(bytes);
    entry.owner = noObject;
    ++entry.version;
}

const TrackMapBlock* TrackStores::mapBlock(TrackIdentity track) const
{
    const auto found = mapBlocks.find(track);
    return found == mapBlocks.end() ? nullptr : &found->second;
}

void TrackStores::parkDocumentBlob(fmt::Bytes blob)
{
    parkedBlob = std::move(blob);
    parkedCopied = false;
}

void TrackStores::handOffParkedBlob(std::size_t tracksWithRegions, TrackIdentity onlyTrack)
{
    if (!parkedBlob)
        return;
    if (tracksWithRegions == 1)
        handOffMapBlock(onlyTrack, std::move(*parkedBlob));
    if (tracksWithRegions >= 1) {
        // The optional still holds a value after the move above, so only the reset ends the
        // parking.
        parkedBlob.reset();
        return;
    }
    // Kept parked for the track that the host has not placed yet; an instance without a track reads the copy.
    if (!parkedCopied) {
        handOffMapBlock(noTrack, *parkedBlob);
        parkedCopied = true;
    }
}

void TrackStores::storeSharedState(TrackIdentity track, fmt::Bytes bytes)
{
    auto& entry = sharedStates[track];
    // Version 0 marks an entry just made by the lookup, so a first store counts even when its
    // bytes are empty.
    if (entry.version != 0 && entry.bytes == bytes)
        return;
    entry.bytes = std::move(bytes);
    ++entry.version;
}

const SharedTrackState* TrackStores::sharedState(TrackIdentity track) const
{
    const auto found = sharedStates.find(track);
    return found == sharedStates.end() ? nullptr : &found->second;
}

bool TrackStores::setTrackTail(TrackIdentity track, double seconds)
{
    double value = seconds;
    // Written as a negation so that NaN also gets the default: 0 gives 4.0, 0.1 gives 0.5 and 20
    // gives 8.0.
    if (!(seconds > 0))
        value = defaultTailSeconds;
    else if (seconds > longestTailSeconds)
        value = longestTailSeconds;
    else if (seconds < shortestTailSeconds)
        value = shortestTailSeconds;
    tails[track] = value;
    // The track's own value was just stored, so the range is not empty, as `max` requires.
    const double largest = std::ranges::max(tails | std::views::values);
    // Compared with the last accepted tail, so small steps add up: from 4.0, a move to 4.03 is
    // ignored, and a further one to 4.06 is taken.
    if (std::abs(largest - tail) < tailChangeSeconds)
        return false;
    tail = largest;
    return true;
}

std::optional<TrackIdentity> TrackStores::ownerOf(ObjectId modification) const
{
    const auto found = owners.find(modification);
    return found == owners.end() ? std::nullopt : std::optional(found->second);
}

ObjectId TrackStores::canonical(ObjectId modification) const
{
    const auto found = cloneOrigins.find(modification);
    return found == cloneOrigins.end() ? modification : found->second;
}

void TrackStores::forgetModification(ObjectId modification)
{
    owners.erase(modification);
    notified.erase(modification);
    cloneOrigins.erase(modification);
    std::erase_if(cloneOrigins, [&](const auto& entry) { return entry.second == modification; });
}

void TrackStores::forgetTrack(TrackIdentity track)
{
    mapBlocks.erase(track);
    sharedStates.erase(track);
    tails.erase(track);
}

} // namespace bt6::ara
