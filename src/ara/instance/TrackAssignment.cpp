/*
 * Works out which tracks and regions an instance covers and answers later questions from that.
 * next() computes a proposal and changes nothing; leftBy() compares it with the present
 * assignment, so it has to be asked before take() moves the proposal in. covers() then settles
 * single regions, and the two document-wide queries build on it.
 */
#include "ara/instance/TrackAssignment.h"

#include <algorithm>

namespace bt6::ara {

namespace {

template <typename T>
bool holds(const std::vector<T>& list, const T& value)
{
    return std::ranges::find(list, value) != list.end();
}

bool coversTrack(const std::vector<CoveredTrack>& tracks, TrackIdentity track)
{
    return std::ranges::any_of(tracks, [&](const CoveredTrack& each) { return each.track == track; });
}

/// Adds a track once, keeping the order in which tracks were met.
void addTrack(std::vector<CoveredTrack>& tracks, const RegionSequence* sequence)
{
    if (sequence && !coversTrack(tracks, sequence->id))
        tracks.push_back({sequence->id, static_cast<std::int64_t>(sequence->orderIndex)});
}

} // namespace

std::optional<TrackAssignment::Next> TrackAssignment::next(bool perEventHost, const PlaybackRenderer* playback,
                                                           const EditorRenderer* editor, bool editorView) const
{
    Next next;
    if (perEventHost && playback) {
        for (auto* region : playback->playbackRegions()) {
            if (!region || !region->sequence)
                continue;
            if (!holds(next.regions, region))
                next.regions.push_back(region);
            addTrack(next.tracks, region->sequence);
        }
        // No usable region gives no proposal rather than an empty one: outside region mode an
        // empty one, once taken, would make covers() accept every region.
        if (next.regions.empty())
            return std::nullopt;
        if (editorView)
            next.regionOwner = ownIdentity;
        else
            next.regions.clear();
    } else if (editor) {
        for (const auto* sequence : editor->regionSequences())
            addTrack(next.tracks, sequence);
        for (const auto* region : editor->playbackRegions())
            if (region)
                addTrack(next.tracks, region->sequence);
    }
    // Stable, so tracks with equal order stay as they were met: A, B, C with orders 3, 1, 1 become
    // B, C, A, and B gives the identity unless there is a region owner.
    std::ranges::stable_sort(next.tracks, {}, &CoveredTrack::orderIndex);
    next.identity = next.regionOwner != noTrack ? next.regionOwner
                    : next.tracks.empty()       ? noTrack
                                                : next.tracks.front().track;
    return next;
}

bool TrackAssignment::leftBy(const Next& next) const
{
    // A track that merely lost first place is not left: going from track 5 to tracks 7 and 5 makes
    // 7 the identity, yet 5 is still covered.
    return trackIdentity != noTrack && trackIdentity != next.identity && !coversTrack(next.tracks, trackIdentity);
}

bool TrackAssignment::take(Next next)
{
    tracks = std::move(next.tracks);
    regionOwner = next.regionOwner;
    regions = std::move(next.regions);
    if (next.identity == trackIdentity)
        return false;
    trackIdentity = next.identity;
    return true;
}

bool TrackAssignment::covers(const PlaybackRegion* region) const
{
    if (!region)
        return false;
    // Asked first, since the tracks are filled in region mode too and would let in other regions
    // of the same track.
    if (inRegionMode())
        return holds(regions, const_cast<PlaybackRegion*>(region));
    if (tracks.empty())
        return true;
    return region->sequence && coversTrack(tracks, region->sequence->id);
}

bool TrackAssignment::hasRelevantRegion(const Document& document) const
{
    if (tracks.empty() && !inRegionMode())
        return !document.sources.empty();
    for (const auto& source : document.sources)
        for (const auto& modification : source->modifications)
            for (const auto& region : modification->regions)
                if (covers(region.get()))
                    return true;
    return false;
}

std::vector<std::string> TrackAssignment::audioModificationIds(const Document& document) const
{
    std::vector<std::string> ids;
    // covers() accepts every region in this state, so going on would list each modification that
    // has a region and an id.
    if (tracks.empty() && !inRegionMode())
        return ids;
    for (const auto& source : document.sources)
        for (const auto& modification : source->modifications) {
            if (modification->persistentId.empty())
                continue;
            if (std::ranges::any_of(modification->regions, [&](const auto& region) { return covers(region.get()); }))
                ids.push_back(modification->persistentId);
        }
    return ids;
}

} // namespace bt6::ara
