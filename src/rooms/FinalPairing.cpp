/*
 * Settles which room goes with which direct, with all evidence shared through the `MatchRun`.
 * `collectRuleCandidates` tries label rules on the open rooms and writes verdicts;
 * `resolveNamePairs` removes name pairs that compete for one direct on one channel;
 * `filterPatternGroups` gathers the rooms marked `PatternFit` and sends them through four filters,
 * which note a reason for each pair they drop. `assembleLists` books the name pairs and fills the
 * result, where the pattern pairs go into naming patterns. Name pairs still present during the
 * filtering block pattern pairs for the same direct and channel.
 */
#include "rooms/MatchRun.h"
#include "rooms/Vocabulary.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

const std::vector<Tokens>& passTokensOf(const MatchRun& run, int pass) { return pass == 0 ? run.tokens : run.splitTokens; }

/// Directs indexed by their name without the rule's direct fragment.
std::unordered_map<std::string, std::vector<Pos>> fragmentIndex(const MatchRun& run, const LabelRule& rule,
                                                                const std::vector<Tokens>& passTokens)
{
    std::unordered_map<std::string, std::vector<Pos>> index;
    const Words& fragment = run.patternTable.words(rule.directFragment);
    for (Pos d = 0; d < static_cast<Pos>(run.n); ++d) {
        if (!run.isDirect(d) || !rule.groups.contains(run.sample(d).group))
            continue;
        const Tokens& tokens = passTokens[static_cast<std::size_t>(d)];
        // A name that is the fragment and nothing else would leave no words to tell it from other
        // such names in the group.
        if (tokens.size() == fragment.size())
            continue;
        for (const std::size_t at : findWordRun(tokens, fragment)) {
            auto& list = index[numberKeyWithoutRun(run.sample(d).group, tokens, at, at + fragment.size())];
            // A repeated word can give the same key from two places, as when either `a` is cut
            // from `a a b`, so the list is searched before the direct is added.
            if (std::ranges::find(list, d) == list.end())
                list.push_back(d);
        }
    }
    return index;
}

Uid uidOf(const MatchRun& run, Pos p) { return run.sample(p).uid; }

// Tells whether the number or letter behind the fragment may belong to the channel word that the
// fragment ends in, so that the cut would misread the name. If `room` is such a word, a `2`
// written right behind it counts at once; with a gap it counts if the profile says that `room`
// mostly has the same suffix. `side` 0 looks in the directs' profile, any other value in the
// rooms'.
bool fragmentReadsAsChannelNumber(const ChannelProfilePair& profile, Pos sample, int side,
                                  const Words& fragment, const std::vector<Tokens>& passTokens)
{
    if (fragment.empty())
        return false;
    const std::string& last = fragment.back();
    const std::string stem = channelStem(last);
    if (stem.empty() || stem != last)
        return false;
    const Tokens& tokens = passTokens[static_cast<std::size_t>(sample)];
    const StemProfiles& stems = side == 0 ? profile.first : profile.second;
    const auto graded = stems.find(last);
    const bool eitherWay = graded != stems.end() && graded->second.state == Follower::SameSuffix;
    for (const std::size_t at : findWordRun(tokens, fragment)) {
        const std::size_t after = at + fragment.size();
        if (after >= tokens.size() || !isNumberOrLetter(tokens[after].text))
            continue;
        if (tokens[after].start == tokens[after - 1].end || eitherWay)
            return true;
    }
    return false;
}

const std::unordered_map<std::string, std::uint64_t>& groupWordCounts(MatchRun& run, std::uint64_t group)
{
    if (const auto it = run.groupWords.find(group); it != run.groupWords.end())
        return it->second;
    auto& counts = run.groupWords[group];
    for (const Pos d : run.directsOfGroup[group]) {
        std::set<std::string> words;
        for (const NameToken& token : run.tokensOf(d))
            words.insert(trimLeadingZeros(token.text));
        for (const std::string& word : words)
            ++counts[word];
    }
    return counts;
}

const LabelRule& ruleOf(const MatchRun& run, const PatternGroupKey& key)
{
    return run.rules[key.pass][key.channel][key.rule];
}

void dropChannelNumberReadings(MatchRun& run)
{
    // Emptied groups stay in the map, so later steps must cope with an empty list;
    // `addNamingPatterns` skips it.
    for (auto& [key, pairs] : run.patternGroups) {
        const LabelRule& rule = ruleOf(run, key);
        const auto& passTokens = passTokensOf(run, key.pass);
        const ChannelProfilePair& profile = run.profileOf(key.channel);
        std::erase_if(pairs, [&](const std::pair<Pos, Pos>& pair) {
            const bool drop =
                fragmentReadsAsChannelNumber(profile, pair.first, 1, run.patternTable.words(rule.roomFragment),
                                             passTokens) ||
                fragmentReadsAsChannelNumber(profile, pair.second, 0, run.patternTable.words(rule.directFragment),
                                             passTokens);
            if (drop)
                run.reasons[pair.first] = Why::SeveralFit;
            return drop;
        });
    }
}

// Looks for a sign that the rule fits this pair by accident, and stops at the first. The signs are
// a cut word that the group's directs use, common words that the direct lacks and the room has,
// another direct under the room's loose key, and conflicts with affix candidates or numbers.
bool patternPairDoubtful(MatchRun& run, const LabelRule& rule, Pos room, Pos direct)
{
    for (const std::string& word : run.patternTable.words(rule.roomFragment)) {
        if (isChannelWord(word) || isNumberOrLetter(word))
            continue;
        const std::string trimmed = trimLeadingZeros(word);
        const bool inDirect = std::ranges::any_of(run.tokensOf(direct), [&](const NameToken& t) { return t.text == trimmed; });
        const auto& counts = groupWordCounts(run, run.sample(room).group);
        // If the rule cuts `soft` from the room while some direct of the group has `soft` in its
        // name and this one has not, the cut may have removed a real difference.
        if (const auto it = counts.find(trimmed); !inDirect && it != counts.end() && it->second >= 1)
            return true;
    }
    const auto bucket = run.bucketTables.find({run.sample(room).group, run.sample(room).channel});
    if (bucket != run.bucketTables.end() && bucket->second.stats) {
        if (lacksCommonWords(run, bucket->second, direct, 0) && !lacksCommonWords(run, bucket->second, room, 1))
            return true;
        if (const auto key = bucket->second.looseKeys.find(room); key != bucket->second.looseKeys.end())
            if (const auto list = bucket->second.looseIndex.find(key->second); list != bucket->second.looseIndex.end())
                if (std::ranges::any_of(list->second, [direct](Pos d) { return d != direct; }))
                    return true;
    }
    if (!affixCandidatesAllow(run, room, direct, 0xFFFFFFFFu) || numberStageConflict(run, room, direct, 4 | 8))
        return true;
    return numberRunsConflict(run, room, direct, nullptr);
}

// Drops two kinds of pair: outliers, whose digits stand elsewhere around the fragment than in most
// rooms of the rule, and pairs that `patternPairDoubtful` objects to. Only outliers go into
// `setAside`, through which they still compete for their direct in the next step.
void dropDoubtfulPatternPairs(MatchRun& run, std::vector<std::pair<Pos, Pos>>& setAside)
{
    for (auto& [key, pairs] : run.patternGroups) {
        const LabelRule& rule = ruleOf(run, key);
        const Words& fragment = run.patternTable.words(rule.roomFragment);
        const auto& passTokens = passTokensOf(run, key.pass);
        std::map<Pos, int> codes;
        for (const auto& [room, direct] : pairs) {
            const Tokens& tokens = passTokens[static_cast<std::size_t>(room)];
            const auto runs = findWordRun(tokens, fragment);
            if (runs.empty())
                continue;
            std::optional<std::size_t> first, last;
            for (std::size_t i = 0; i < tokens.size(); ++i)
                if (hasDigit(tokens[i].text)) {
                    if (!first)
                        first = i;
                    last = i;
                }
            if (!first)
                continue;
            const std::size_t start = runs.front(), end = start + fragment.size();
            // Code 0 means no digits before the fragment's end, 1 that all digits come before it,
            // 2 anything else. For the fragment `room`, `room kick 01` gives 0, `kick 01 room`
            // gives 1 and `01 room 02` gives 2.
            codes[room] = *first < end ? (*last < start ? 1 : 2) : 0;
        }
        std::map<int, std::size_t> counts;
        for (const auto& [room, code] : codes)
            ++counts[code];
        int majority = -1;
        std::size_t best = 0;
        for (const auto& [code, count] : counts)
            if (count > best) {
                best = count;
                majority = code;
            }
        // A majority needs two rooms and two thirds of the codes. With 4 of 6 the test is 12 < 12,
        // so the other two are left in `codes` as outliers; with 3 of 5 it is 9 < 10 and no room
        // is one.
        if (best < 2 || 3 * best < 2 * codes.size())
            codes.clear();
        else
            std::erase_if(codes, [majority](const auto& entry) { return entry.second == majority; });
        std::erase_if(pairs, [&](const std::pair<Pos, Pos>& pair) {
            const bool differs = codes.contains(pair.first);
            if (!differs && !patternPairDoubtful(run, rule, pair.first, pair.second))
                return false;
            run.reasons[pair.first] = Why::SeveralFit;
            if (differs)
                setAside.push_back(pair);
            return true;
        });
    }
}

// A slot is a direct's uid with a channel, and it can go to one room. All wishes are gathered
// before anything is erased, so when two rooms want the same slot both lose it, whatever the order
// of the groups.
void dropTakenPatternPairs(MatchRun& run, const std::vector<std::pair<Pos, Pos>>& setAside)
{
    std::map<std::pair<Uid, std::int32_t>, std::set<Pos>> wanted;
    for (const auto& [key, pairs] : run.patternGroups)
        for (const auto& [room, direct] : pairs)
            wanted[{uidOf(run, direct), key.channel}].insert(room);
    // A room set aside earlier still counts as a rival: if it and one other room want a slot, the
    // other is dropped too.
    for (const auto& [room, direct] : setAside)
        wanted[{uidOf(run, direct), run.sample(room).channel}].insert(room);
    std::set<std::pair<Uid, std::int32_t>> claimed;
    for (const auto& [room, pair] : run.namePairs)
        claimed.insert({uidOf(run, pair.first), run.sample(room).channel});
    for (const ExtraClaim& claim : run.extraClaims)
        claimed.insert({claim.direct, claim.channel});
    for (auto& [key, pairs] : run.patternGroups)
        std::erase_if(pairs, [&](const std::pair<Pos, Pos>& pair) {
            const std::pair slot{uidOf(run, pair.second), key.channel};
            if (run.taken.contains(slot) || claimed.contains(slot)) {
                run.reasons[pair.first] = Why::ChannelTaken;
                return true;
            }
            if (wanted[slot].size() >= 2) {
                run.reasons[pair.first] = Why::SameDirect;
                return true;
            }
            return false;
        });
}

// Judges the surviving pattern pairs together with the name pairs of the open rooms, since the
// checks look at a whole group. Verdicts for all groups are reached first and pairs erased
// afterwards, so no group's erasures alter the evidence for another. Name pairs serve as evidence
// here and are left in place.
void dropRejectedPatternPairs(MatchRun& run)
{
    std::map<std::uint64_t, GroupChannelPairs> tables;
    for (const Pos room : run.openRooms)
        tables[run.sample(room).group][run.sample(room).channel].members.push_back(room);
    for (const auto& [room, pair] : run.namePairs)
        if (run.isOpen[static_cast<std::size_t>(room)])
            tables[run.sample(room).group][run.sample(room).channel].namePairs[room] = pair.first;
    // Written after the name pairs, so a room with both is judged by its pattern direct.
    for (const auto& [key, pairs] : run.patternGroups)
        for (const auto& [room, direct] : pairs)
            tables[run.sample(room).group][key.channel].namePairs[room] = direct;

    std::set<GroupChannel> doubtful;
    PosSet collected;
    for (auto& [group, channels] : tables) {
        for (const auto& [channel, pairs] : channels) {
            std::vector<Pos> proposed;
            for (const auto& [room, direct] : pairs.namePairs)
                proposed.push_back(direct);
            const std::size_t unproposed =
                pairs.members.size() > proposed.size() ? pairs.members.size() - proposed.size() : 0;
            if (patternFits(run, group, unproposed, proposed))
                doubtful.insert({group, channel});
        }
        const PosSet offsets = offsetHolds(run, channels);
        collected.insert(offsets.begin(), offsets.end());
        std::map<Pos, PosSet> ignored;
        const PosSet patterns = holdByNumberPatterns(run, group, channels, ignored);
        collected.insert(patterns.begin(), patterns.end());
        // Comes last because it is given what the checks above have gathered: the rooms held so
        // far and `ignored`.
        holdByNumberSeries(run, group, channels, collected, ignored);
    }
    for (auto& [key, pairs] : run.patternGroups)
        std::erase_if(pairs, [&](const std::pair<Pos, Pos>& pair) {
            if (!doubtful.contains({run.sample(pair.first).group, key.channel}) && !collected.contains(pair.first))
                return false;
            run.reasons[pair.first] = Why::SeveralFit;
            return true;
        });
}

std::string channelLetter(std::int32_t channel) { return std::string(1, static_cast<char>('A' + channel - 1)); }

// Sums up which labels were cut to make names agree. Offers from name keys are counted by channel
// and both cut labels; articulation rules that were not taken are added from both passes, with
// their own pair count.
void addLabelNotes(MatchRun& run)
{
    std::map<std::tuple<std::int32_t, std::string, std::string>, std::uint64_t> triples;
    for (const auto& [room, offers] : run.offers)
        for (const auto& [direct, source] : offers)
            if (source == PairSource::NameKey) {
                const Decision& decision = run.decisions[room];
                ++triples[{run.sample(room).channel, decision.directRemoved, decision.roomRemoved}];
            }
    auto& notes = run.result.labelNotes;
    for (const auto& [triple, count] : triples) {
        const auto& [channel, directLabel, roomLabel] = triple;
        if (!directLabel.empty() || !roomLabel.empty())
            notes.push_back({channel, directLabel, roomLabel, count, count, false});
    }
    for (int pass = 0; pass < 2; ++pass)
        for (std::int32_t channel = 1; channel <= 3; ++channel)
            for (const LabelRule& rule : run.rules[pass][channel]) {
                if (!rule.articulation || rule.taken)
                    continue;
                LabelNote note{channel, run.patternTable.example(rule.directFragment, 1),
                               run.patternTable.example(rule.roomFragment, 0), rule.pairCount, 0, true};
                // Both passes can hold the same articulation, spelled differently; the first one
                // found stays. Notes counted from offers are not compared, so a label may appear
                // once of each kind.
                const bool known = std::ranges::any_of(notes, [&](const LabelNote& other) {
                    return other.channel == channel && other.articulation &&
                           normalizedName(other.directLabel) == normalizedName(note.directLabel) &&
                           normalizedName(other.roomLabel) == normalizedName(note.roomLabel);
                });
                if (!known)
                    notes.push_back(std::move(note));
            }
    std::ranges::stable_sort(notes, [](const LabelNote& a, const LabelNote& b) {
        if (a.channel != b.channel)
            return a.channel < b.channel;
        if (a.firstCount != b.firstCount)
            return a.firstCount > b.firstCount;
        if (a.directLabel != b.directLabel)
            return a.directLabel < b.directLabel;
        return a.roomLabel < b.roomLabel;
    });
}

void addNamingPatterns(MatchRun& run)
{
    auto& patterns = run.result.patterns;
    for (const auto& [key, pairs] : run.patternGroups) {
        if (pairs.empty())
            continue;
        const LabelRule& rule = ruleOf(run, key);
        NamingPattern pattern;
        pattern.channel = key.channel;
        pattern.directLabel = run.patternTable.example(rule.directFragment, 1);
        pattern.roomLabel = run.patternTable.example(rule.roomFragment, 0);
        pattern.key = channelLetter(key.channel) + ":" + pattern.directLabel + ">" + pattern.roomLabel;
        pattern.groups.assign(rule.groups.begin(), rule.groups.end());
        for (const auto& [room, direct] : pairs)
            pattern.pairs.emplace_back(uidOf(run, room), uidOf(run, direct));
        std::ranges::sort(pattern.pairs);
        // Rules with different fragments or passes can end in the same text, such as `B:close>far`
        // for channel 2. They are merged, and sorting has to come before `unique`, which drops
        // equal neighbours alone.
        const auto same = std::ranges::find(patterns, pattern.key, &NamingPattern::key);
        if (same == patterns.end()) {
            patterns.push_back(std::move(pattern));
            continue;
        }
        const auto merge = [](auto& into, const auto& from) {
            into.insert(into.end(), from.begin(), from.end());
            std::ranges::sort(into);
            into.erase(std::unique(into.begin(), into.end()), into.end());
        };
        merge(same->pairs, pattern.pairs);
        merge(same->groups, pattern.groups);
    }
    std::ranges::stable_sort(patterns, [](const NamingPattern& a, const NamingPattern& b) {
        return a.channel != b.channel ? a.channel < b.channel : a.key < b.key;
    });
}

} // namespace

bool hasUntakenRule(const MatchRun& run, std::int32_t channel)
{
    return std::ranges::any_of(run.rules[0][channel], [](const LabelRule& rule) { return !rule.taken; });
}

// Finds directs for open rooms by cutting the rule's fragments from both names and comparing what
// is left. Pass 0 has to run first: pass 1 skips a channel that still has an untaken rule from
// pass 0, and contradicted rules are marked taken in here.
void collectRuleCandidates(MatchRun& run, int pass)
{
    const auto& passTokens = passTokensOf(run, pass);
    for (std::int32_t c = 1; c <= 3; ++c) {
        std::vector<LabelRule>& rules = run.rules[pass][c];
        if (rules.empty() || (pass == 1 && hasUntakenRule(run, c)))
            continue;
        std::vector<Pos> rooms, eligible;
        for (const Pos room : run.openRooms)
            if (run.sample(room).channel == c)
                rooms.push_back(room);
        // `rooms` keeps the decided rooms as well, because their known directs test the rules
        // below; verdicts are written for the `eligible` ones alone.
        for (const Pos room : rooms)
            if (run.decisionState(room) == NameFit::None &&
                (pass == 0 ? run.verdicts[room].patternDirect == -1 : isUndecidedOpenRoom(run, room)))
                eligible.push_back(room);
        if (eligible.empty())
            continue;

        std::map<Pos, std::set<std::pair<Pos, std::size_t>>> finds;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            const LabelRule& rule = rules[i];
            if (rule.taken)
                continue;
            const auto index = fragmentIndex(run, rule, passTokens);
            const Words& fragment = run.patternTable.words(rule.roomFragment);
            for (const Pos room : rooms) {
                if (!rule.groups.contains(run.sample(room).group))
                    continue;
                const Tokens& tokens = passTokens[static_cast<std::size_t>(room)];
                if (tokens.size() == fragment.size())
                    continue;
                for (const std::size_t at : findWordRun(tokens, fragment))
                    if (const auto it =
                            index.find(numberKeyWithoutRun(run.sample(room).group, tokens, at, at + fragment.size()));
                        it != index.end())
                        for (const Pos d : it->second)
                            finds[room].insert({d, i});
            }
        }
        bool anyTaken = false;
        // One room whose name already settled on another direct is enough to discredit a rule,
        // even if the settled direct is among its finds too. If a room is settled on 7 and a rule
        // finds 9, that rule is marked taken and its finds are removed for all rooms.
        for (const auto& [room, found] : finds)
            for (const auto& [d, i] : found)
                if (const auto decision = run.decisions.find(room); decision != run.decisions.end() &&
                                                                    decision->second.state == NameFit::One &&
                                                                    decision->second.direct != d) {
                    anyTaken = anyTaken || !rules[i].taken;
                    rules[i].taken = true;
                }
        if (anyTaken)
            for (auto& [room, found] : finds)
                std::erase_if(found, [&](const auto& find) { return rules[find.second].taken; });

        for (const Pos room : eligible) {
            const auto it = finds.find(room);
            if (it == finds.end() || it->second.empty())
                continue;
            PosSet plain, articulated;
            std::size_t plainRule = 0, articulatedRule = 0;
            for (const auto& [d, i] : it->second) {
                if (rules[i].articulation) {
                    articulated.insert(d);
                    articulatedRule = i;
                } else {
                    plain.insert(d);
                    plainRule = i;
                }
            }
            OpenRoomVerdict& verdict = run.verdicts[room];
            // A single plain direct wins. With plain {7} and articulated {7, 9}, the verdict is 7
            // and both go in as candidates; with plain {7, 9} nothing is chosen and all are
            // candidates. An articulated direct is chosen only when no plain one was found.
            if (plain.size() == 1) {
                verdict.patternDirect = *plain.begin();
                verdict.pass = pass;
                verdict.rule = plainRule;
                if (!articulated.empty() && articulated != plain)
                    verdict.candidates.insert(articulated.begin(), articulated.end());
            } else if (plain.empty() && articulated.size() == 1) {
                verdict.articulationDirect = *articulated.begin();
                verdict.pass = pass;
                verdict.rule = articulatedRule;
            } else {
                verdict.candidates.insert(plain.begin(), plain.end());
                verdict.candidates.insert(articulated.begin(), articulated.end());
            }
        }
    }
}

// Drops name pairs whose slot is taken or wanted by more than one room; all rivals lose their
// pair, not all but one.
void resolveNamePairs(MatchRun& run)
{
    std::map<std::pair<Uid, std::int32_t>, std::vector<Pos>> slots;
    for (const auto& [room, pair] : run.namePairs)
        slots[{uidOf(run, pair.first), run.sample(room).channel}].push_back(room);
    // An extra claim counts against a slot that some name pair wants, but opens no slot of its
    // own.
    for (const ExtraClaim& claim : run.extraClaims)
        if (const auto it = slots.find({claim.direct, claim.channel});
            it != slots.end() && std::ranges::find(it->second, claim.room) == it->second.end())
            it->second.push_back(claim.room);
    for (const auto& [slot, rooms] : slots) {
        const bool taken = run.taken.contains(slot);
        if (!taken && rooms.size() < 2)
            continue;
        // A room listed through an extra claim may have no name pair; then its reason stays as it
        // was.
        for (const Pos room : rooms)
            if (run.namePairs.erase(room) > 0)
                run.reasons[room] = taken ? Why::ChannelTaken : Why::SameDirect;
    }
}

void filterPatternGroups(MatchRun& run)
{
    for (const Pos room : run.openRooms)
        if (const auto reason = run.reasons.find(room); reason != run.reasons.end() && reason->second == Why::PatternFit) {
            const OpenRoomVerdict& verdict = run.verdicts[room];
            run.patternGroups[{verdict.rule, run.sample(room).channel, verdict.pass}].emplace_back(room,
                                                                                                  verdict.patternDirect);
        }
    // The order matters: pairs dropped by the first two filters no longer compete for a slot in
    // the third, except those set aside, and the last one judges a group by what is left.
    dropChannelNumberReadings(run);
    std::vector<std::pair<Pos, Pos>> setAside;
    dropDoubtfulPatternPairs(run, setAside);
    dropTakenPatternPairs(run, setAside);
    dropRejectedPatternPairs(run);
}

void assembleLists(MatchRun& run)
{
    // Booking comes before `run.offers` is read, as the pairs and the label notes are both drawn
    // from it.
    for (const auto& [room, pair] : run.namePairs)
        bookPair(run, pair.first, room, pair.second);
    auto& pairs = run.result.pairs;
    for (const auto& [room, offers] : run.offers)
        for (const auto& [direct, source] : offers)
            pairs.push_back({uidOf(run, room), uidOf(run, direct), run.sample(room).channel, source});
    std::ranges::sort(pairs, [](const MatchPair& a, const MatchPair& b) {
        return std::tie(a.channel, a.direct, a.room) < std::tie(b.channel, b.direct, b.room);
    });
    addLabelNotes(run);
    addNamingPatterns(run);
}

} // namespace bt6::rooms
