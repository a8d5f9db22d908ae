/*
 * Builds the result's lookup tables and answers queries from them. The tables hold positions in
 * `pairs` and `pending`, so a rebuild must follow each change to those lists before the next
 * lookup. Label notes have no index and are scanned.
 */
#include "rooms/MatchTypes.h"

#include <algorithm>

namespace bt6::rooms {

void MatchResult::rebuildIndexes()
{
    pairsByRoom.clear();
    partnersByDirect.clear();
    pendingByRoom.clear();
    for (std::uint32_t i = 0; i < pairs.size(); ++i) {
        const MatchPair& pair = pairs[i];
        pairsByRoom[pair.room].push_back(i);
        // The check keeps the array index within 0 to 2. If two pairs share a direct and channel,
        // the later one stays.
        if (pair.channel >= 1 && pair.channel <= 3)
            partnersByDirect[pair.direct][static_cast<std::size_t>(pair.channel - 1)] = pair.room;
    }
    // Sorting by direct uid makes the first pair of a room the one with the lowest direct.
    for (auto& [room, positions] : pairsByRoom)
        std::ranges::stable_sort(positions, {}, [this](std::uint32_t i) { return pairs[i].direct; });
    for (std::uint32_t i = 0; i < pending.size(); ++i)
        pendingByRoom[pending[i].room] = i;
}

// The pointers refer to elements of `pairs` and dangle once that vector reallocates.
std::vector<const MatchPair*> MatchResult::pairsOfRoom(Uid room) const
{
    std::vector<const MatchPair*> found;
    if (const auto it = pairsByRoom.find(room); it != pairsByRoom.end())
        for (const std::uint32_t i : it->second)
            found.push_back(&pairs[i]);
    return found;
}

const MatchPair* MatchResult::firstPairOfRoom(Uid room) const
{
    const auto it = pairsByRoom.find(room);
    return it == pairsByRoom.end() || it->second.empty() ? nullptr : &pairs[it->second.front()];
}

Partners MatchResult::roomPartnersOf(Uid direct) const
{
    const auto it = partnersByDirect.find(direct);
    return it == partnersByDirect.end() ? Partners{} : it->second;
}

const PendingRoom* MatchResult::pendingOfRoom(Uid room) const
{
    const auto it = pendingByRoom.find(room);
    return it == pendingByRoom.end() ? nullptr : &pending[it->second];
}

std::vector<const LabelNote*> MatchResult::labelNotesOfChannel(std::int32_t channel) const
{
    std::vector<const LabelNote*> notes;
    for (const LabelNote& note : labelNotes)
        if (note.channel == channel)
            notes.push_back(&note);
    return notes;
}

} // namespace bt6::rooms
