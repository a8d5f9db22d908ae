/*
 * Weighs the names of matched samples against those that are still unmatched. One function tells
 * whether a group has a different name pattern with enough unused directs to rival the matched
 * ones. Another tallies, per channel and pattern key, the differences listed between rooms and
 * free directs, and returns matched rooms that fit the offset of the unmatched ones. Patterns and
 * number sequences are worked out on first use and cached in `run` by sample, so a sample's tokens
 * must not change after that.
 */
#include "rooms/MatchRun.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

// What the rooms of one channel show for one pattern key. Matched and unmatched rooms are kept
// apart, because the unmatched ones vote for a difference and the matched ones are held against
// that vote. So unmatched differences need just a count, while matched ones need the rooms
// themselves.
struct OffsetRule {
    std::uint64_t matchedRooms = 0, unmatchedRooms = 0;
    std::set<std::int64_t> matchedValues, unmatchedValues;
    std::map<std::int64_t, Pos> roomOfValue;
    std::map<std::int64_t, PosSet> matchedDifferences;
    std::map<std::int64_t, std::uint64_t> unmatchedDifferences;
    std::map<Pos, std::set<std::int64_t>> differencesOf;
};

} // namespace

// Unlike `digitShape`, this drops the length of a digit run, so "kick 1" and "kick 001" share the
// pattern "kick #". The result refers to the cache entry in `run`.
const std::string& namePattern(MatchRun& run, Pos sample)
{
    auto& cache = run.namePatterns;
    if (const auto it = cache.find(sample); it != cache.end())
        return it->second;
    std::string pattern;
    for (const NameToken& token : run.tokensOf(sample)) {
        if (!pattern.empty())
            pattern += ' ';
        for (std::size_t i = 0; i < token.text.size();) {
            if (isAsciiDigit(static_cast<unsigned char>(token.text[i]))) {
                pattern += '#';
                while (i < token.text.size() && isAsciiDigit(static_cast<unsigned char>(token.text[i])))
                    ++i;
            } else {
                pattern += token.text[i++];
            }
        }
    }
    return cache[sample] = std::move(pattern);
}

// The numbers of a name in order, without leading zeros: the tokens "snare007" and "v2" give "7 2
// ". The space after each number keeps 1 and 2 apart from 12. Names without digits all give empty
// text and so compare equal.
const std::string& numberSequence(MatchRun& run, Pos sample)
{
    auto& cache = run.numberSequences;
    if (const auto it = cache.find(sample); it != cache.end())
        return it->second;
    std::string sequence;
    for (const NameToken& token : run.tokensOf(sample))
        for (std::size_t i = 0; i < token.text.size();) {
            if (!isAsciiDigit(static_cast<unsigned char>(token.text[i]))) {
                ++i;
                continue;
            }
            const std::size_t start = i;
            while (i < token.text.size() && isAsciiDigit(static_cast<unsigned char>(token.text[i])))
                ++i;
            sequence += trimLeadingZeros(token.text.substr(start, i - start)) + ' ';
        }
    return cache[sample] = std::move(sequence);
}

bool patternFits(MatchRun& run, std::uint64_t group, std::size_t unmatched, const std::vector<Pos>& matched)
{
    const auto directs = run.directsOfGroup.find(group);
    // `unmatched` is only tested for zero; its size has no part in the answer.
    if (matched.empty() || unmatched == 0 || directs == run.directsOfGroup.end() || directs->second.empty())
        return false;
    const PosSet matchedSet(matched.begin(), matched.end());
    // A direct is fresh only if its numbers don't repeat those of a matched one. With "kick 01" to
    // "kick 03" matched, "snare 04" to "snare 06" are three fresh directs and fit, while "snare
    // 01" to "snare 03" give none.
    std::set<std::string> seen;
    for (const Pos p : matched)
        seen.insert(numberSequence(run, p));
    std::map<std::string, std::pair<std::size_t, std::size_t>> counts; // pattern -> (matched, fresh)
    for (const Pos d : directs->second) {
        const std::string& pattern = namePattern(run, d);
        if (matchedSet.contains(d))
            ++counts[pattern].first;
        else if (!seen.contains(numberSequence(run, d)))
            ++counts[pattern].second;
    }
    return std::ranges::any_of(counts, [&](const auto& entry) {
        const auto& [matchedCount, fresh] = entry.second;
        return matchedCount == 0 && fresh >= 2 && fresh >= matched.size();
    });
}

// The channel goes in front, so the same key in two channels makes two rules.
std::string ruleKey(std::int32_t channel, const std::string& key) { return std::to_string(channel) + FS + key; }

// Takes the channel off again and stops at the first GS, so rules of different channels, or with
// different text after that mark, can come out alike.
std::string ruleText(const std::string& key)
{
    const std::size_t fs = key.find(FS);
    const std::size_t start = fs == std::string::npos ? 0 : fs + 1;
    const std::size_t end = key.find(GS, start);
    return key.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Returns matched rooms that share the offset of the unmatched ones. Say that, under one key,
// rooms 1, 2, 4 and 5 are unmatched and each has a free direct at difference 10. If the matched
// room 3 has one at 10 as well, the best count is 4 and room 3 is returned.
PosSet offsetHolds(MatchRun& run, const GroupChannelPairs& pairs)
{
    PosSet result;
    PosSet matchedDirects;
    // Collected over all channels first, since a direct that is matched in one channel isn't free
    // for the rooms of another.
    for (const auto& [channel, channelPairs] : pairs)
        for (const auto& [room, direct] : channelPairs.namePairs)
            matchedDirects.insert(direct);
    std::map<std::string, OffsetRule> rules;
    for (const auto& [channel, channelPairs] : pairs) {
        if (channelPairs.namePairs.empty())
            continue;
        for (const Pos h : channelPairs.members) {
            const bool matched = channelPairs.namePairs.contains(h);
            std::set<std::string> seenKeys;
            if (const auto entries = run.roomMatchedPatterns.find(h); entries != run.roomMatchedPatterns.end())
                for (const auto& [key, value] : entries->second) {
                    OffsetRule& rule = rules[ruleKey(channel, key)];
                    // A room that lists a key with several values counts once, but each value is
                    // kept.
                    if (seenKeys.insert(key).second)
                        ++(matched ? rule.matchedRooms : rule.unmatchedRooms);
                    (matched ? rule.matchedValues : rule.unmatchedValues).insert(value);
                    if (matched)
                        rule.roomOfValue[value] = h;
                }
            std::set<std::pair<std::string, std::int64_t>> seenDifferences;
            if (const auto offsets = run.roomOffsets.find(h); offsets != run.roomOffsets.end())
                for (const OffsetEntry& entry : offsets->second) {
                    // Differences to matched directs are ignored, and a room votes once per key
                    // and difference, however many free directs lie there.
                    if (matchedDirects.contains(entry.direct) ||
                        !seenDifferences.insert({entry.key, entry.difference}).second)
                        continue;
                    OffsetRule& rule = rules[ruleKey(channel, entry.key)];
                    if (matched) {
                        rule.matchedDifferences[entry.difference].insert(h);
                        rule.differencesOf[h].insert(entry.difference);
                    } else {
                        ++rule.unmatchedDifferences[entry.difference];
                    }
                }
        }
    }
    std::map<std::string, std::uint64_t> totals;
    std::map<std::string, PosSet> heldAt;
    for (const auto& [key, rule] : rules) {
        if (rule.unmatchedDifferences.empty())
            continue;
        std::uint64_t best = 0;
        for (const auto& [difference, count] : rule.unmatchedDifferences)
            best = std::max(best, count);
        // The best difference needs at least half of the unmatched rooms under this key: of 5
        // rooms, a best of 2 drops the rule and 3 keeps it.
        if (2 * best < rule.unmatchedRooms)
            continue;
        const std::string position = ruleText(key);
        totals[position] += best;
        if (rule.matchedDifferences.empty())
            continue;
        // If several differences tie for the best count, the matched rooms at each of them are
        // held.
        for (const auto& [difference, rooms] : rule.matchedDifferences)
            if (const auto it = rule.unmatchedDifferences.find(difference); it != rule.unmatchedDifferences.end() &&
                                                                              it->second == best)
                heldAt[position].insert(rooms.begin(), rooms.end());
        // A matched room whose value lies right between two unmatched values is held too, whatever
        // its difference, as long as it has one to a free direct.
        for (const auto& [value, room] : rule.roomOfValue)
            if (rule.differencesOf.contains(room) && rule.unmatchedValues.contains(value - 1) &&
                rule.unmatchedValues.contains(value + 1))
                heldAt[position].insert(room);
    }
    for (const auto& [position, total] : totals) {
        const PosSet& held = heldAt[position];
        // The votes, added up over the rules with this text, must be at least as many as the rooms
        // they would hold; otherwise none of this set is returned.
        if (total != 0 && total >= held.size())
            result.insert(held.begin(), held.end());
        // Carries the finding over to rules with the same text that have no unmatched rooms and so
        // no vote of their own. Their rooms are added if a single difference covers all matched
        // rooms of the rule.
        for (const auto& [key, rule] : rules) {
            if (rule.matchedDifferences.empty() || ruleText(key) != position || rule.unmatchedRooms != 0)
                continue;
            for (const auto& [difference, rooms] : rule.matchedDifferences)
                if (rooms.size() == rule.matchedRooms) {
                    result.insert(rooms.begin(), rooms.end());
                    break;
                }
        }
    }
    return result;
}

} // namespace bt6::rooms
