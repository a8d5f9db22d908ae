/*
 * Checks the name decisions of rooms group by group, then turns what is left into a pair or a
 * reason for each open room. All steps share the MatchRun. runGroupChecks downgrades doubtful
 * decisions to NameFit::Several, and giveVerdicts reads those states, so the checks have to come
 * first. releaseHeldRooms withdraws results already written and belongs after giveVerdicts, which
 * would otherwise write pairs and reasons for held open rooms again.
 */
#include "rooms/MatchRun.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

void holdRoom(MatchRun& run, Pos room)
{
    run.heldByCheck.insert(room);
}

// Indexing with [] creates a decision for a room that has none yet. The directs are also kept
// apart in recordedAlternatives, so they can be told from candidates that came from elsewhere.
void addAlternatives(MatchRun& run, const std::map<Pos, PosSet>& alternatives)
{
    for (const auto& [room, directs] : alternatives)
        for (const Pos d : directs) {
            run.decisions[room].candidates.insert(d);
            run.recordedAlternatives[room].insert(d);
        }
}

} // namespace

void runGroupChecks(MatchRun& run)
{
    std::map<std::uint64_t, GroupChannelPairs> clean, named;
    for (const auto& [key, bucket] : run.bucketTables) {
        ChannelPairs& cleanPairs = clean[key.first][key.second];
        ChannelPairs& allPairs = named[key.first][key.second];
        // Both tables list the whole bucket as members, including rooms without a pair; they
        // differ only in whether pairs of flagged rooms are in.
        cleanPairs.members = allPairs.members = bucket.rooms;
        std::vector<Pos> cleanDirects;
        for (const Pos room : bucket.rooms) {
            const auto decision = run.decisions.find(room);
            if (decision == run.decisions.end() || decision->second.state != NameFit::One)
                continue;
            allPairs.namePairs[room] = decision->second.direct;
            if (!run.flagged.contains(room)) {
                cleanPairs.namePairs[room] = decision->second.direct;
                cleanDirects.push_back(decision->second.direct);
            }
        }
        // The count passed is that of rooms without a clean pair. With 10 rooms, 7 decided as One
        // and 2 of those flagged, it is 5, next to 5 clean directs.
        if (patternFits(run, key.first, bucket.rooms.size() - cleanPairs.namePairs.size(), cleanDirects))
            run.strictBuckets.insert(key);
    }
    // The offset check sees only clean pairs, while both number checks also see the flagged ones.
    // Holds are just collected here; no decision changes state until all groups are done.
    for (const auto& [group, channels] : named) {
        for (const Pos room : offsetHolds(run, clean[group]))
            holdRoom(run, room);
        std::map<Pos, PosSet> alternatives;
        for (const Pos room : holdByNumberPatterns(run, group, channels, alternatives))
            holdRoom(run, room);
        PosSet held;
        holdByNumberSeries(run, group, channels, held, alternatives);
        for (const Pos room : held)
            holdRoom(run, room);
        addAlternatives(run, alternatives);
    }
    // In a strict bucket a pair stands only if both normalized names are equal.
    for (const GroupChannel& key : run.strictBuckets)
        for (const auto& [room, direct] : named[key.first][key.second].namePairs)
            if (run.normalized[static_cast<std::size_t>(room)] != run.normalized[static_cast<std::size_t>(direct)])
                holdRoom(run, room);
    // The direct is saved before the state is overwritten, because the claims below need to know
    // which pair the room had.
    for (const Pos room : run.heldByCheck) {
        Decision& decision = run.decisions[room];
        if (decision.state == NameFit::One)
            run.formerNamePair[room] = decision.direct;
        decision.state = NameFit::Several;
    }
    for (const Pos room : run.openRooms)
        if (run.heldByCheck.contains(room))
            if (const auto former = run.formerNamePair.find(room); former != run.formerNamePair.end())
                run.extraClaims.push_back({run.sample(former->second).uid, run.sample(room).channel, room});
    // Runs after the downgrade above, so held rooms no longer count as One and get no second claim
    // here. What remains are pairs of rooms that are not open and have no offer, settlement or
    // reason.
    for (const auto& [room, decision] : run.decisions)
        if (decision.state == NameFit::One && !run.isOpen[static_cast<std::size_t>(room)] &&
            !run.offers.contains(room) && !run.settled.contains(room) && !run.reasons.contains(room))
            run.extraClaims.push_back({run.sample(decision.direct).uid, run.sample(room).channel, room});
}

void giveVerdicts(MatchRun& run)
{
    std::array<bool, 4> flags{};
    // The channel is used as an index into four flags, so it must lie in 0 to 3.
    for (const Pos room : run.openRooms)
        if (run.decisionState(room) == NameFit::None)
            flags[static_cast<std::size_t>(run.sample(room).channel)] = true;
    findLabelRules(run, 0, flags);
    collectRuleCandidates(run, 0);
    if (std::ranges::any_of(run.openRooms, [&](Pos room) { return isUndecidedOpenRoom(run, room); })) {
        for (std::int32_t c = 1; c <= 3; ++c) {
            const bool undecided = std::ranges::any_of(run.openRooms, [&](Pos room) {
                return run.sample(room).channel == c && isUndecidedOpenRoom(run, room);
            });
            // A channel stays in the second round only if it was flagged before, still has an
            // undecided open room and has no untaken rule. The loop starts at 1, so the flag of
            // channel 0 is carried over as it was.
            flags[static_cast<std::size_t>(c)] = flags[static_cast<std::size_t>(c)] && undecided && !hasUntakenRule(run, c);
        }
        // The split tokens are made only when a second round is needed. The vector is indexed by
        // sample position, and entries that are neither room nor direct stay empty.
        run.splitTokens.resize(run.n);
        for (Pos p = 0; p < static_cast<Pos>(run.n); ++p)
            if (run.isRoom(p) || run.isDirect(p))
                run.splitTokens[static_cast<std::size_t>(p)] = tokenizeName(run.sample(p).name, true);
        findLabelRules(run, 1, flags);
        collectRuleCandidates(run, 1);
    }
    // Candidates from all sources are merged whatever the outcome, so a room that ends with a
    // reason still shows what was considered. A direct of -1 means none was found.
    for (const Pos room : run.openRooms) {
        const OpenRoomVerdict& verdict = run.verdicts[room];
        PosSet& candidates = run.candidateSets[room];
        if (const auto decision = run.decisions.find(room); decision != run.decisions.end())
            candidates.insert(decision->second.candidates.begin(), decision->second.candidates.end());
        if (verdict.patternDirect != -1)
            candidates.insert(verdict.patternDirect);
        if (verdict.articulationDirect != -1)
            candidates.insert(verdict.articulationDirect);
        candidates.insert(verdict.candidates.begin(), verdict.candidates.end());
        switch (run.decisionState(room)) {
        case NameFit::One: {
            const Pos direct = run.decisions[room].direct;
            const bool same = run.normalized[static_cast<std::size_t>(room)] == run.normalized[static_cast<std::size_t>(direct)];
            run.namePairs[room] = {direct, same ? PairSource::SameName : PairSource::NameKey};
            break;
        }
        case NameFit::Disagree: run.reasons[room] = Why::ReadingsDisagree; break;
        case NameFit::Several: run.reasons[room] = Why::SeveralFit; break;
        // The order sets the precedence: a pattern fit hides an articulation fit, and both hide
        // plain candidates.
        case NameFit::None:
            if (verdict.patternDirect != -1)
                run.reasons[room] = Why::PatternFit;
            else if (verdict.articulationDirect != -1)
                run.reasons[room] = Why::ArticulationWord;
            else
                run.reasons[room] = verdict.candidates.empty() ? Why::NoNameFits : Why::SeveralFit;
        }
    }
}

// Works on run.held, not on the heldByCheck set filled by runGroupChecks.
void releaseHeldRooms(MatchRun& run)
{
    for (const Pos room : run.held) {
        run.namePairs.erase(room);
        run.offers.erase(room);
        run.reasons[room] = Why::HeldForCheck;
        // Dropping the entries that name this room frees what it had taken.
        std::erase_if(run.taken, [room](const auto& entry) { return entry.second == room; });
        for (auto& [key, pairs] : run.patternGroups)
            std::erase_if(pairs, [room](const std::pair<Pos, Pos>& pair) { return pair.first == room; });
    }
}

} // namespace bt6::rooms
