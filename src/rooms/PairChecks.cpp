/*
 * Rechecks decisions that settled on one direct and, when a check objects, holds the room together
 * with the directs that compete for it. checkNamePairs drives the other functions, which answer
 * yes or no from tables already filled in MatchRun and Bucket. The decision keeps its state and
 * its direct, so the pair remains visible next to the alternatives recorded here.
 */
#include "rooms/MatchRun.h"

#include <algorithm>

namespace bt6::rooms {

// Two or more strict directs conflict even when this one is among them. Otherwise the direct must
// be missing from strict while loose names another. With strict {5} and loose {5, 7}, direct 5
// passes, while direct 7 conflicts because loose also holds 5.
bool numberStageConflict(const MatchRun& run, Pos room, Pos direct, std::uint32_t bits)
{
    // Both results share one map. The key for bit 8 is the room's position with the top bit set,
    // so positions must stay below 0x80000000.
    for (const auto& [bit, key] : {std::pair{4u, static_cast<std::uint32_t>(room)},
                                   std::pair{8u, static_cast<std::uint32_t>(room) + 0x80000000u}}) {
        if (!(bits & bit))
            continue;
        const auto it = run.numberStage.find(key);
        if (it == run.numberStage.end())
            continue;
        const auto& [strict, loose] = it->second;
        if (strict.size() >= 2)
            return true;
        if (std::ranges::find(strict, direct) == strict.end() &&
            std::ranges::any_of(loose, [direct](Pos d) { return d != direct; }))
            return true;
    }
    return false;
}

// A pass without an entry for the room has no say. A list of several directs allows the pair only
// if this direct is typical and the rest are atypical: {3, 9} allows 3 when 9 alone is atypical.
bool affixCandidatesAllow(const MatchRun& run, Pos room, Pos direct, std::uint32_t mask)
{
    if (!(mask & 2u))
        return true;
    for (const auto& pass : run.affixCandidates) {
        const auto it = pass.find(room);
        if (it == pass.end())
            continue;
        const std::vector<Pos>& list = it->second;
        if (std::ranges::find(list, direct) == list.end())
            return false;
        if (list.size() == 1)
            continue;
        if (run.atypical.contains(direct))
            return false;
        for (const Pos other : list)
            if (other != direct && !run.atypical.contains(other))
                return false;
    }
    return true;
}

bool numberRunsConflict(MatchRun& run, Pos room, Pos direct, std::vector<std::uint32_t>* out)
{
    NumberConflictContext context{run.labelRecords, run.families, run.groups, run.channels, run.numberPieces};
    return numbersConflict(context, static_cast<std::uint32_t>(room), static_cast<std::uint32_t>(direct), out);
}

void checkNamePairs(MatchRun& run, Bucket& bucket)
{
    for (const Pos room : bucket.rooms) {
        const auto found = run.decisions.find(room);
        if (found == run.decisions.end() || found->second.state != NameFit::One)
            continue;
        Decision& decision = found->second;
        const Pos direct = decision.direct;
        const std::vector<Pos> chosen{direct};
        ReasonFlags reasons;
        // If both names lack the common words, the lack says nothing about the pair and is not a
        // reason.
        if (lacksCommonWords(run, bucket, direct, 0) && !lacksCommonWords(run, bucket, room, 1))
            reasons.add(1, chosen);
        if (!affixCandidatesAllow(run, room, direct, reasons.watched))
            for (const auto& pass : run.affixCandidates)
                if (const auto it = pass.find(room); it != pass.end())
                    reasons.add(2, it->second);
        if (numberStageConflict(run, room, direct, 4))
            reasons.add(4, chosen);
        if (numberStageConflict(run, room, direct, 8))
            reasons.add(8, chosen);
        std::vector<std::uint32_t> listed;
        if (numberRunsConflict(run, room, direct, &listed)) {
            std::vector<Pos> alternatives(listed.begin(), listed.end());
            alternatives.push_back(direct);
            reasons.add(8, alternatives);
        }
        if (const auto key = bucket.looseKeys.find(room); key != bucket.looseKeys.end())
            if (const auto list = bucket.looseIndex.find(key->second); list != bucket.looseIndex.end())
                if (std::ranges::any_of(list->second, [direct](Pos d) { return d != direct; }))
                    reasons.add(16, list->second);
        if (reasons.flags == 0)
            continue;
        run.flagged.insert(room);
        run.heldByCheck.insert(room);
        // The pending list reads both places: the candidates are compared even without a shared
        // word, and the recorded alternatives rank ahead of ordinary ones.
        for (const Pos alternative : reasons.alternatives) {
            decision.candidates.insert(alternative);
            run.recordedAlternatives[room].insert(alternative);
        }
    }
}

} // namespace bt6::rooms
