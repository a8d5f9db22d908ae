/*
 * Keeps the plug-in states of tracks until an instance takes them. States come in from a restored
 * document, from copied records and from departing instances, and `take` hands them out to the
 * entry that matches best by clips, name or order. `trackList`, `claimed` and `slots` run in
 * parallel under one index, and `unclaimed` counts the false entries of `claimed`, so they must
 * change together. A taken entry stays in the lists, marked as claimed.
 */
#include "ara/book/TrackBook.h"

#include "core/bytes/ValueFingerprint.h"

#include <algorithm>

namespace bt6::ara {

namespace {

bool holdsKey(const SourceKeyRemaps& remaps, std::int32_t oldKey)
{
    return std::ranges::any_of(remaps, [&](const SourceKeyRemap& pair) { return pair.oldKey == oldKey; });
}

// Needs a sorted list. `keep` stores the list of other tracks as it receives it, so its caller
// must deliver it in ascending order.
bool sortedHolds(const std::vector<TrackIdentity>& sorted, TrackIdentity track)
{
    return std::ranges::binary_search(sorted, track);
}

std::size_t nonEmptyCount(const std::vector<std::string>& ids)
{
    return static_cast<std::size_t>(std::ranges::count_if(ids, [](const std::string& id) { return !id.empty(); }));
}

/// How many of the wanted record's non-empty ids the candidate holds.
std::size_t overlapOf(const TrackRecord& wanted, const TrackRecord& candidate)
{
    // A repeated wanted id counts each time: "a", "a", "b" against a candidate that holds only "a"
    // gives 2.
    std::size_t count = 0;
    for (const auto& id : wanted.ids)
        if (!id.empty() && std::ranges::find(candidate.ids, id) != candidate.ids.end())
            ++count;
    return count;
}

/// The clips of one record that the document still holds, and the source keys that changed on the way.
struct MatchedClips {
    std::vector<std::string> ids;
    // The same ids as `ids`, for quick tests; the vector keeps their order.
    ClipIdSet idSet;
    SourceKeyRemaps remaps;
};

MatchedClips matchClips(const ObjectRecord& record, const partial::ClipLookup& lookup)
{
    MatchedClips matched;
    for (std::size_t i = 0; i < record.clipIds.size(); ++i) {
        if (record.clipIds[i].empty() || !lookup)
            continue;
        const auto current = lookup(record.clipIds[i]);
        if (!current || current->clipId.empty())
            continue;
        // Two stored clips may lead to the same current clip, which is listed once. The source of
        // the second one is still examined below.
        if (matched.idSet.insert(current->clipId).second)
            matched.ids.push_back(current->clipId);
        // Both branches yield a temporary string that the reference keeps alive, so a source list
        // shorter than the clip list reads as empty ids.
        const std::string& stored = i < record.sourceIds.size() ? record.sourceIds[i] : std::string();
        // Written as a negated comparison so that a NaN rate is turned away as well.
        if (stored.empty() || current->sourceId.empty() || stored == current->sourceId || !(current->sampleRate > 0))
            continue;
        // Both keys with today's rate: only the source's id changed, and with it the key the hits carry.
        const auto oldKey = core::fingerprintWithValue(stored, current->sampleRate);
        const auto newKey = core::fingerprintWithValue(current->sourceId, current->sampleRate);
        // The first remap of an old key wins; a second one would make the translation ambiguous.
        if (oldKey != newKey && !holdsKey(matched.remaps, oldKey))
            matched.remaps.push_back({oldKey, newKey});
    }
    return matched;
}

bool anyIn(const std::vector<std::string>& ids, const ClipIdSet& set)
{
    return std::ranges::any_of(ids, [&](const std::string& id) { return set.contains(id); });
}

} // namespace

// Pairs already in `into` win over those in `from`, so the order of the arguments decides which
// new key survives.
void mergeSourceKeyRemaps(SourceKeyRemaps& into, const SourceKeyRemaps& from)
{
    for (const auto& pair : from)
        if (!holdsKey(into, pair.oldKey))
            into.push_back(pair);
}

ClipIdSet clipIdSet(const std::vector<std::string>& ids)
{
    ClipIdSet set;
    set.reserve(ids.size());
    for (const auto& id : ids)
        if (!id.empty())
            set.insert(id);
    return set;
}

bool clipIdsOverlap(const std::vector<std::string>& ids, const ClipIdSet& set)
{
    return std::ranges::any_of(ids, [&](const std::string& id) { return !id.empty() && set.contains(id); });
}

// While the slot still names a track, only that track may have it. After that track is gone, a
// claimant must have bound at or after the threshold and must not be among the excluded tracks:
// with a threshold of 7, bind order 7 passes and 6 does not.
bool TrackSlot::admits(const Claimant& claimant) const noexcept
{
    if (claimedTrack != noTrack)
        return claimedTrack == claimant.track;
    return claimant.bindOrder >= claimOrderThreshold && !sortedHolds(excludedTracks, claimant.track);
}

// Shared clips come first; name and then order are tried only when no open candidate shares a
// clip. `excluded` rules a candidate out altogether, `nameExcluded` only from the name and order
// steps. Both masks need an entry for each candidate.
std::optional<std::size_t> matchTrackRecord(const TrackRecord& wanted, const std::vector<TrackRecord>& candidates,
                                            const std::vector<bool>& excluded, const std::vector<bool>& nameExcluded,
                                            bool tieBreak)
{
    std::vector<std::size_t> counts(candidates.size(), 0);
    std::size_t highest = 0;
    std::optional<std::size_t> provisional;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (excluded[i])
            continue;
        counts[i] = overlapOf(wanted, candidates[i]);
        // The strict comparison keeps the earliest of equal candidates, and an overlap of 0 never
        // counts as a match.
        if (counts[i] > highest) {
            highest = counts[i];
            provisional = i;
        }
    }

    if (!provisional) {
        const auto open = [&](std::size_t i) { return !excluded[i] && !nameExcluded[i]; };
        // A name decides only when exactly one open candidate bears it. With two of the same name
        // the search goes on to the order.
        if (!wanted.name.empty()) {
            std::optional<std::size_t> named;
            std::size_t sameName = 0;
            for (std::size_t i = 0; i < candidates.size(); ++i)
                if (open(i) && candidates[i].name == wanted.name && sameName++ == 0)
                    named = i;
            if (sameName == 1)
                return named;
        }
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (open(i) && candidates[i].order == wanted.order)
                return i;
        return std::nullopt;
    }
    if (!tieBreak)
        return provisional;

    // Holds at least the provisional match, so the searches below always have an element to
    // return.
    std::vector<std::size_t> tied;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (!excluded[i] && counts[i] == highest)
            tied.push_back(i);
    if (!wanted.name.empty()) {
        const auto sameName = std::ranges::count_if(tied, [&](std::size_t i) { return candidates[i].name == wanted.name; });
        if (sameName == 1)
            return *std::ranges::find_if(tied, [&](std::size_t i) { return candidates[i].name == wanted.name; });
    }
    if (const auto sameOrder = std::ranges::find_if(tied, [&](std::size_t i) { return candidates[i].order == wanted.order; });
        sameOrder != tied.end())
        return *sameOrder;
    // Ids that the candidate has beyond the overlap. With an overlap of 2, a candidate of 3 ids
    // has 1 extra and beats one of 5 ids with 3 extra. Repeated wanted ids can push the overlap
    // above the candidate's own count, and the comparison then keeps the unsigned difference from
    // wrapping.
    const auto extra = [&](std::size_t i) {
        const auto ids = nonEmptyCount(candidates[i].ids);
        return ids > highest ? ids - highest : 0;
    };
    // Equal candidates resolve to the earliest in the list.
    return *std::ranges::min_element(tied, {}, extra);
}

// The source ids stay empty because a track record has none, so placing these records yields no
// source key remaps.
std::vector<ObjectRecord> tracksToObjectRecords(const std::vector<TrackRecord>& tracks)
{
    std::vector<ObjectRecord> records;
    records.reserve(tracks.size());
    for (const auto& track : tracks)
        records.push_back({.name = track.name,
                           .order = track.order,
                           .signature = clipListSignature(track.ids),
                           .clipIds = track.ids,
                           .state = track.state});
    return records;
}

bool TrackBook::anySlotClaimedByInstance() const noexcept
{
    return std::ranges::any_of(slots, &TrackSlot::claimedByInstance);
}

// The new entry goes to the end of all three lists; `keep` relies on that when it removes older
// entries.
void TrackBook::append(TrackRecord track, TrackSlot slot)
{
    trackList.push_back(std::move(track));
    claimed.push_back(false);
    slots.push_back(std::move(slot));
    ++unclaimed;
}

// Later entries move down by one, which is why loops that remove walk from the end. A claimed
// entry has already left the `unclaimed` count.
void TrackBook::removeTrack(std::size_t index)
{
    if (!claimed[index])
        --unclaimed;
    const auto at = static_cast<std::ptrdiff_t>(index);
    trackList.erase(trackList.begin() + at);
    claimed.erase(claimed.begin() + at);
    slots.erase(slots.begin() + at);
}

void TrackBook::adoptRestoredTracks(std::vector<TrackRecord>& restored)
{
    // Collected before the records are moved into the book.
    ClipIdSet restoredIds;
    for (const auto& track : restored)
        for (const auto& id : track.ids)
            if (!id.empty())
                restoredIds.insert(id);

    // What an instance has not yet taken from a copied selection survives, unless the document brings it again.
    for (std::size_t i = trackList.size(); i-- > 0;)
        if (!slots[i].pending || clipIdsOverlap(trackList[i].ids, restoredIds))
            removeTrack(i);

    // Built while `restored` still has its ids. Only tracks stored with the pending order become
    // pending again; the others get a default slot.
    std::vector<TrackSlot> fresh(restored.size());
    for (std::size_t i = 0; i < restored.size(); ++i)
        if (restored[i].order == pendingTrackOrder) {
            fresh[i].pending = true;
            fresh[i].signature = clipListSignature(restored[i].ids);
            fresh[i].idSet = clipIdSet(restored[i].ids);
        }

    // Restored tracks go ahead of the survivors, so they win where the earliest index decides.
    // `restored` is left empty for the caller.
    trackList.insert(trackList.begin(), std::make_move_iterator(restored.begin()),
                     std::make_move_iterator(restored.end()));
    claimed.insert(claimed.begin(), restored.size(), false);
    slots.insert(slots.begin(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    restored.clear();
    // Counted afresh, since the survivors may be claimed or not.
    unclaimed = static_cast<std::uint64_t>(std::ranges::count(claimed, false));
}

// Finds each record's clips in the document, then drops the record, merges it into a pending entry
// or appends it as a new one. Records are handled in order, and each sees what the earlier ones
// left in the book.
void TrackBook::placeObjectRecords(const std::vector<ObjectRecord>& records, const partial::ClipLookup& lookup,
                                   const std::vector<std::string>& liveInstanceClipIds, bool insideEdit,
                                   bool fromConflict)
{
    const ClipIdSet live = clipIdSet(liveInstanceClipIds);
    // Built for the first record that finds a clip. It stays valid through the loop, which adds
    // and removes only pending entries, and these are not part of it.
    std::optional<ClipIdSet> held;

    for (const auto& record : records) {
        auto matched = matchClips(record, lookup);
        if (matched.ids.empty())
            continue;
        if (!held) {
            held.emplace();
            for (std::size_t i = 0; i < trackList.size(); ++i)
                if (!slots[i].pending)
                    for (const auto& id : trackList[i].ids)
                        if (!id.empty())
                            held->insert(id);
        }
        // A single clip that a live instance or a settled track already has is enough to drop the
        // record, so no clip gets a second state.
        if (anyIn(matched.ids, live) || anyIn(matched.ids, *held))
            continue;

        // An ordinary record that shares a clip with an unclaimed conflict entry gives it only its
        // key remaps; the state of the conflict entry stands. A conflict record does the reverse
        // and replaces the ordinary pending entries that it overlaps.
        if (!fromConflict) {
            const auto absorbing = [&] {
                for (std::size_t i = 0; i < trackList.size(); ++i)
                    if (slots[i].fromConflict && !claimed[i] && anyIn(matched.ids, slots[i].idSet))
                        return std::optional(i);
                return std::optional<std::size_t>();
            }();
            if (absorbing) {
                mergeSourceKeyRemaps(slots[*absorbing].sourceKeyRemaps, matched.remaps);
                continue;
            }
        } else {
            for (std::size_t i = trackList.size(); i-- > 0;)
                if (slots[i].pending && !slots[i].fromConflict && clipIdsOverlap(trackList[i].ids, matched.idSet)) {
                    // Taken over before the entry goes, or hits stored under its old source keys
                    // could no longer be translated. The record's own pairs win.
                    mergeSourceKeyRemaps(matched.remaps, slots[i].sourceKeyRemaps);
                    removeTrack(i);
                }
        }

        // Computed from all stored clips and not just the matched ones, so that one copied track
        // keeps one signature however many of its clips are found.
        const std::uint64_t signature = record.signature != 0 ? record.signature : clipListSignature(record.clipIds);
        // The same track may arrive in steps: if the first pass finds clip "a" and a later one
        // clip "b", one entry with both results.
        std::optional<std::size_t> same;
        for (std::size_t i = 0; i < trackList.size() && !same; ++i)
            if (slots[i].pending && !claimed[i] && slots[i].signature == signature && trackList[i].name == record.name &&
                trackList[i].order == record.order && trackList[i].state == record.state)
                same = i;

        if (!same) {
            append({.name = record.name, .order = record.order, .ids = std::move(matched.ids), .state = record.state},
                   {.pending = true,
                    .signature = signature,
                    .sourceKeyRemaps = std::move(matched.remaps),
                    .placedThisEdit = insideEdit,
                    .idSet = std::move(matched.idSet),
                    .fromConflict = fromConflict});
            continue;
        }
        auto& track = trackList[*same];
        auto& slot = slots[*same];
        // The set tells which ids are new, so the list gets no duplicates and the two stay in
        // step.
        for (const auto& id : matched.ids)
            if (slot.idSet.insert(id).second)
                track.ids.push_back(id);
        mergeSourceKeyRemaps(slot.sourceKeyRemaps, matched.remaps);
        slot.placedThisEdit = slot.placedThisEdit || insideEdit;
        slot.fromConflict = slot.fromConflict || fromConflict;
    }
}

// Until this is called, `take` passes over the entries that were placed during the edit.
void TrackBook::editEnded() noexcept
{
    for (auto& slot : slots)
        slot.placedThisEdit = false;
}

// A slot kept for this track loses its owner and falls back to the bind order and exclusion rule
// of `admits`. The track also leaves the exclusion lists of the other slots.
void TrackBook::trackDestroyed(TrackIdentity track)
{
    for (auto& slot : slots) {
        if (!slot.claimedByInstance)
            continue;
        if (slot.claimedTrack == track)
            slot.claimedTrack = noTrack;
        // Erasing in place keeps the list sorted for the binary search.
        if (const auto at = std::ranges::lower_bound(slot.excludedTracks, track);
            at != slot.excludedTracks.end() && *at == track)
            slot.excludedTracks.erase(at);
    }
}

KeepResult TrackBook::keep(TrackRecord record, const std::function<fmt::Bytes()>& stateSource, IdentityBlock identity,
                           const Claimant& departing, bool alreadyTook)
{
    // Without a clip id the entry could not be matched by clips, the only way `take` finds a state
    // kept by an instance.
    if (nonEmptyCount(record.ids) == 0)
        return {.status = KeepStatus::NoClipIds};

    if (!alreadyTook) {
        std::vector<bool> excluded(trackList.size());
        for (std::size_t i = 0; i < trackList.size(); ++i)
            excluded[i] = claimed[i] || (slots[i].claimedByInstance && !slots[i].admits(departing));
        // Bars the name and order steps, so only a shared clip counts as already kept.
        const std::vector<bool> noNames(trackList.size(), true);
        if (matchTrackRecord(record, trackList, excluded, noNames, false))
            return {.status = KeepStatus::AlreadyKept};
    }

    // Asked for only after the checks above, so a refused record costs no state. A missing source
    // gives an empty state and ends as `NoState`.
    record.state = stateSource ? stateSource() : fmt::Bytes();
    if (record.state.empty())
        return {.status = KeepStatus::NoState};
    // Read before the record is moved away.
    const auto stateBytes = static_cast<std::int64_t>(record.state.size());

    // `append` puts the new entry last, and the removal loop below starts just before it, so the
    // new state cannot remove itself.
    const TrackIdentity track = identity.track;
    append(std::move(record), {.claimedByInstance = true,
                               .claimedTrack = identity.track,
                               .claimOrderThreshold = identity.bindOrder,
                               .excludedTracks = std::move(identity.otherTracks)});
    // The newest state of a track that is still in the document replaces what was kept of it before.
    if (track != noTrack)
        for (std::size_t i = trackList.size() - 1; i-- > 0;)
            if (!claimed[i] && slots[i].claimedByInstance && slots[i].claimedTrack == track)
                removeTrack(i);
    return {.status = KeepStatus::Kept, .stateBytes = stateBytes};
}

std::optional<TakenTrack> TrackBook::take(const TrackRecord& wanted, const std::vector<bool>& documentMask,
                                          bool knownTrack, std::optional<std::size_t>* noteIndex,
                                          const std::optional<Claimant>& wanting)
{
    if (unclaimed == 0)
        return std::nullopt;

    const auto count = trackList.size();
    std::vector<bool> excluded(count), nameExcludedFirst(count), nameExcludedSecond(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& slot = slots[i];
        const bool compatible = wanting && slot.admits(*wanting);
        // Without a claimant, no state kept by an instance is open.
        excluded[i] = claimed[i] || slot.placedThisEdit || (slot.claimedByInstance && !compatible);
        // Pending and instance-kept entries may be matched by clips but never by name or order
        // alone.
        nameExcludedSecond[i] = slot.pending || slot.claimedByInstance;
        // A track the document does not know yet is matched by its clips alone.
        const bool inDocument = i < documentMask.size() && documentMask[i];
        nameExcludedFirst[i] = nameExcludedSecond[i] || (knownTrack ? inDocument : true);
    }

    const auto found = matchTrackRecord(wanted, trackList, excluded, nameExcludedFirst, true);
    // The second search ignores the document mask. A different find is only reported, not taken;
    // otherwise the caller's value stays as it was.
    if (noteIndex) {
        const auto second = matchTrackRecord(wanted, trackList, excluded, nameExcludedSecond, true);
        if (second && second != found)
            *noteIndex = second;
    }
    if (!found)
        return std::nullopt;

    const auto index = *found;
    // Marked instead of removed, so the indices stay valid and the entry's clips still count as
    // held when records are placed, unless it is pending.
    claimed[index] = true;
    --unclaimed;
    // The state is moved out, which leaves the entry's own copy spent; the claimed mark keeps
    // later calls from choosing it again. The remaps are copied.
    return TakenTrack{.state = std::move(trackList[index].state),
                      .pending = slots[index].pending,
                      .sourceKeyRemaps = slots[index].sourceKeyRemaps,
                      .keptByInstance = slots[index].claimedByInstance};
}

} // namespace bt6::ara
