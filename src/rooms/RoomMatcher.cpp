/*
 * Runs the room match as a fixed series of stages that share one MatchRun. takeTrustedSources
 * comes first: it indexes the samples, normalizes their names, books the pairs already known from
 * links and stored partners, and collects the rooms still open. The name stages then work through
 * one bucket at a time, after which group checks, verdicts and filters run over the whole set and
 * the lists are assembled. Bookings are keyed by direct uid and channel, so a direct has at most
 * one booked room per channel.
 */
#include "rooms/MatchRun.h"

#include <algorithm>

namespace bt6::rooms {

MatchResult matchRoomSamples(const MatchInput& input)
{
    MatchRun run(input);
    takeTrustedSources(run);
    buildNameTables(run);
    for (auto& [key, bucket] : run.bucketTables) {
        readStrictNames(run, bucket);
        // A bucket that gave up during the strict reading skips the looser name stages, but the
        // stages after the loop still run.
        if (bucket.gaveUp)
            continue;
        prepareLooseTables(run, bucket);
        findAffixCandidates(run, bucket);
        findNumberCandidates(run, bucket);
        checkNamePairs(run, bucket);
    }
    runGroupChecks(run);
    giveVerdicts(run);
    resolveNamePairs(run);
    filterPatternGroups(run);
    releaseHeldRooms(run);
    assembleLists(run);
    listPendingRooms(run);
    run.result.rebuildIndexes();
    // The result is a member of run, so a plain return would copy it; the move hands its contents
    // over.
    return std::move(run.result);
}

MatchRun::MatchRun(const MatchInput& matchInput)
    : input(matchInput), samples(matchInput.samples), n(matchInput.samples.size()), isOpen(n, false), affix(n),
      sideTest(n, {0x80, 0x80, 0x80, 0x80})
{
    groups.reserve(n);
    channels.reserve(n);
    for (const MatchSample& s : samples) {
        groups.push_back(s.group);
        channels.push_back(s.channel);
        // Only channels 1 to 3 count as room channels, so directs and samples on other channels
        // leave no trace in this set.
        if (s.channel >= 1 && s.channel <= 3)
            roomChannelsPresent.insert(s.channel);
    }
}

NameFit MatchRun::decisionState(Pos room) const
{
    const auto it = decisions.find(room);
    return it == decisions.end() ? NameFit::None : it->second.state;
}

const ChannelProfilePair& MatchRun::profileOf(std::int32_t channel)
{
    // Passes the token lists along, so takeTrustedSources must have filled them before the first
    // call.
    return channelProfile(profiles, n, samples, tokens, channel);
}

std::optional<Pos> sampleIndexOf(const std::unordered_map<Uid, Pos>& index, Uid uid)
{
    const auto it = index.find(uid);
    return it == index.end() ? std::nullopt : std::optional<Pos>(it->second);
}

void bookPair(MatchRun& run, Pos direct, Pos room, PairSource source)
{
    // This assignment replaces an earlier booking of the same slot, so callers have to make sure
    // the slot is free.
    run.taken[{run.sample(direct).uid, run.sample(room).channel}] = room;
    run.offers[room].emplace_back(direct, source);
}

bool sampleOrderBefore(const MatchRun& run, Pos a, Pos b)
{
    const std::string& ta = run.normalized[static_cast<std::size_t>(a)];
    const std::string& tb = run.normalized[static_cast<std::size_t>(b)];
    // Compares normalized names, then raw names, then uids, so samples with equal names still have
    // a fixed order as long as their uids differ.
    if (ta != tb)
        return ta < tb;
    if (run.sample(a).name != run.sample(b).name)
        return run.sample(a).name < run.sample(b).name;
    return run.sample(a).uid < run.sample(b).uid;
}

namespace {

/// Collected rooms under (direct uid, channel): one gets the offer, several get none.
using Collected = std::map<std::pair<Uid, std::int32_t>, std::vector<Pos>>;

void takeExplicitLinks(MatchRun& run)
{
    Collected collected;
    for (const auto& [roomUid, directUid] : run.input.links) {
        const auto room = sampleIndexOf(run.uidIndex, roomUid);
        if (!room || !run.isRoom(*room))
            continue;
        // A link to 0 is a decision too: the room is settled as having no partner, and the later
        // sources leave it alone.
        if (directUid == 0) {
            run.settled.insert(*room);
            run.reasons[*room] = Why::NoPartner;
            continue;
        }
        const auto direct = sampleIndexOf(run.uidIndex, directUid);
        // A link to an unknown sample, a non-direct or another group is passed over without
        // settling the room, so the later sources can still pair it.
        if (!direct || !run.isDirect(*direct) || run.sample(*direct).group != run.sample(*room).group)
            continue;
        run.settled.insert(*room);
        collected[{directUid, run.sample(*room).channel}].push_back(*room);
    }
    // If 12 and 15 are both linked to direct 7 on channel 1, neither is booked and both get
    // SameDirect. No check of taken is needed, because this source runs first and each slot occurs
    // once in the map.
    for (const auto& [slot, rooms] : collected) {
        if (rooms.size() == 1)
            bookPair(run, *sampleIndexOf(run.uidIndex, slot.first), rooms.front(), PairSource::Linked);
        else
            for (const Pos room : rooms)
                run.reasons[room] = Why::SameDirect;
    }
}

void takeStoredPartners(MatchRun& run)
{
    std::vector<Pos> directs;
    for (Pos p = 0; p < static_cast<Pos>(run.n); ++p)
        if (run.isDirect(p))
            directs.push_back(p);
    // Makes the order of offers depend on uids instead of input order. If directs 9 and 5 both
    // store room 12, its offers list 5 before 9.
    std::ranges::stable_sort(directs, {}, [&](Pos p) { return run.sample(p).uid; });
    for (const Pos direct : directs)
        for (std::int32_t channel = 1; channel <= 3; ++channel) {
            const Uid partner = run.sample(direct).storedPartners[static_cast<std::size_t>(channel - 1)];
            if (partner == 0)
                continue;
            const auto room = sampleIndexOf(run.uidIndex, partner);
            // A stored partner that now sits on another channel is ignored, and so is a room that
            // an explicit link has settled.
            if (!room || run.sample(*room).channel != channel || run.settled.contains(*room))
                continue;
            // An explicit link may already have filled this slot, and it wins over the stored
            // partner.
            if (!run.taken.contains({run.sample(direct).uid, channel}))
                bookPair(run, direct, *room, PairSource::Stored);
        }
}

void takeHeldRooms(MatchRun& run)
{
    for (const Uid uid : run.input.held)
        if (const auto room = sampleIndexOf(run.uidIndex, uid))
            if (run.isRoom(*room) && !run.offers.contains(*room) && !run.settled.contains(*room))
                run.held.insert(*room);
}

void takeStoredRoomLinks(MatchRun& run)
{
    Collected collected;
    for (Pos room = 0; room < static_cast<Pos>(run.n); ++room) {
        const MatchSample& s = run.sample(room);
        if (!run.isRoom(room) || s.storedLink == 0 || run.offers.contains(room) || run.settled.contains(room))
            continue;
        auto direct = sampleIndexOf(run.uidIndex, s.storedLink);
        if (!direct || !run.isDirect(*direct))
            continue;
        // A link into another group is redirected to the direct of the same normalized name in the
        // room's own group. If a room in group 2 links to a direct in group 1 and group 2 has one
        // direct of that name, that one is used; with none or several, the link is ignored.
        if (run.sample(*direct).group != s.group) {
            const std::string& name = run.normalized[static_cast<std::size_t>(*direct)];
            if (name.empty())
                continue;
            std::optional<Pos> same;
            int found = 0;
            for (const Pos d : run.directsOfGroup[s.group])
                if (run.normalized[static_cast<std::size_t>(d)] == name) {
                    same = d;
                    ++found;
                }
            if (found != 1)
                continue;
            direct = same;
        }
        const std::pair slot{run.sample(*direct).uid, s.channel};
        if (run.taken.contains(slot))
            continue;
        collected[slot].push_back(room);
    }
    // Rooms that share a slot are all passed over, but unlike in takeExplicitLinks they get no
    // reason, so they can still become open and be matched by name.
    for (const auto& [slot, rooms] : collected)
        if (rooms.size() == 1)
            bookPair(run, *sampleIndexOf(run.uidIndex, slot.first), rooms.front(), PairSource::RoomLink);
}

} // namespace

void takeTrustedSources(MatchRun& run)
{
    for (Pos p = 0; p < static_cast<Pos>(run.n); ++p) {
        // If a uid occurs twice, the index keeps the first position.
        run.uidIndex.try_emplace(run.sample(p).uid, p);
        if (run.isRoom(p))
            ++run.result.roomCount;
    }
    // The normalised names are needed before the name tables, to redirect stored room links.
    run.tokens.resize(run.n);
    run.normalized.resize(run.n);
    for (Pos p = 0; p < static_cast<Pos>(run.n); ++p) {
        // Samples that are neither room nor direct keep empty entries, so positions stay aligned
        // with the sample list.
        if (!run.isRoom(p) && !run.isDirect(p))
            continue;
        run.tokens[static_cast<std::size_t>(p)] = tokenizeName(run.sample(p).name, false);
        run.normalized[static_cast<std::size_t>(p)] =
            joinTokens(run.tokensOf(p), run.tokensOf(p).size());
        if (run.isDirect(p))
            run.directsOfGroup[run.sample(p).group].push_back(p);
    }
    // The order sets the precedence: each source checks what the earlier ones settled or booked.
    // Explicit links therefore beat stored partners, and both beat the links stored on rooms.
    takeExplicitLinks(run);
    takeStoredPartners(run);
    takeHeldRooms(run);
    takeStoredRoomLinks(run);
    // Only rooms that no source has decided and that the input marks as open go on to name
    // matching. The list and the flags record the same rooms, one for iterating and one for lookup
    // by position.
    for (Pos p = 0; p < static_cast<Pos>(run.n); ++p)
        if (run.isRoom(p) && run.sample(p).open && !run.offers.contains(p) && !run.settled.contains(p) &&
            !run.reasons.contains(p)) {
            run.openRooms.push_back(p);
            run.isOpen[static_cast<std::size_t>(p)] = true;
        }
}

} // namespace bt6::rooms
