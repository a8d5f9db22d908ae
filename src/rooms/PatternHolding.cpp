/*
 * Finds name pairs that the numbering of a channel makes doubtful and returns their rooms to be
 * held. For each channel, the rooms' numbers are first grouped by pattern and divided into paired
 * and unpaired ones. One check then looks for names that are nothing but a number while both sides
 * have words the other cannot match. The other looks for an unused direct pattern that the
 * unpaired rooms would fit after a constant shift. Both add to the same held set, but only the
 * second records alternatives.
 */
#include "rooms/MatchRun.h"
#include "rooms/Vocabulary.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

// The numbers found under one pattern key. A room with several pattern entries adds a number to
// each of their splits.
struct PatternSplit {
    std::vector<std::int64_t> unpaired;
    std::vector<std::pair<std::int64_t, Pos>> paired;
};
using Splits = std::map<std::string, PatternSplit>;

// Takes the words by value and returns what is left after removing the common and channel words
// recorded for the given side. An empty result means the set had nothing distinguishing, and
// callers then drop it.
Words dropWordsOfOtherSide(const ChannelWordStats& stats, Words words, int side)
{
    const SideWordStats& s = stats.sides[side];
    std::erase_if(words, [&](const std::string& w) { return s.commonWords.contains(w) || s.channelWordCounts.contains(w); });
    return words;
}

// True when some set in a has no counterpart in b. A counterpart needs a weight above 1, at least
// half of the other's weight, and a shared word or abbreviation: against weight 5, a weight of 3
// is enough and 2 is not. If a is empty the answer is false, but if only b is empty it is true.
bool hasUnmatchedWordSet(const std::vector<WordSet>& a, const std::vector<WordSet>& b)
{
    if (a.empty())
        return false;
    return std::ranges::any_of(a, [&](const WordSet& x) {
        return std::ranges::none_of(b, [&](const WordSet& y) {
            return y.weight > 1 && 2 * y.weight >= x.weight && sharesWordOrAbbreviation(x.words, y.words);
        });
    });
}

// Both ends are included, and the input must be sorted for the binary searches to work.
std::size_t countInRange(const std::vector<std::int64_t>& sorted, std::int64_t low, std::int64_t high)
{
    return static_cast<std::size_t>(std::upper_bound(sorted.begin(), sorted.end(), high) -
                                    std::lower_bound(sorted.begin(), sorted.end(), low));
}

// Paired means that the room has a name pair in this channel, whatever its number. Members without
// pattern entries are left out.
Splits splitsOf(const ChannelPairs& channel, const std::map<Pos, PatternEntries>& patterns)
{
    Splits splits;
    for (const Pos r : channel.members) {
        const auto entries = patterns.find(r);
        if (entries == patterns.end())
            continue;
        for (const auto& [key, value] : entries->second) {
            if (channel.namePairs.contains(r))
                splits[key].paired.emplace_back(value, r);
            else
                splits[key].unpaired.push_back(value);
        }
    }
    return splits;
}

// Holds rooms whose name is only a number and whose direct is also only a number, but just when
// each side also has a word set without a counterpart on the other. The words then suggest sets
// that do not belong together, and a bare number cannot settle which one is meant.
void checkNumberOnlyNames(MatchRun& run, std::uint64_t group, std::int32_t channel, const ChannelPairs& pairs,
                          const Splits& free, PosSet& held)
{
    const ChannelWordStats& stats = channelWordStats(run, channel);
    std::vector<std::string> numberOnlyRooms;
    std::vector<WordSet> roomSets, directSets;
    for (const auto& [key, split] : free) {
        std::vector<std::int64_t> values = split.unpaired;
        for (const auto& [value, room] : split.paired)
            values.push_back(value);
        // The paired and unpaired numbers are judged together here, since the word sets describe
        // the whole pattern and not just the rooms that found a direct.
        for (WordSet& set : patternWordSets(key, values)) {
            if (set.words.empty()) {
                numberOnlyRooms.push_back(key);
                continue;
            }
            Words rest = dropWordsOfOtherSide(stats, std::move(set.words), 0);
            if (!rest.empty())
                roomSets.push_back({std::move(rest), set.weight});
        }
    }
    PosSet numberOnlyDirects;
    for (const auto& [key, entry] : run.directFreePatterns[group]) {
        std::vector<std::int64_t> values;
        for (const auto& [value, direct] : entry.byValue)
            values.push_back(value);
        for (WordSet& set : patternWordSets(key, values)) {
            if (set.words.empty()) {
                // One empty word set is enough to count all samples of the pattern as number-only.
                numberOnlyDirects.insert(entry.samples.begin(), entry.samples.end());
                continue;
            }
            Words rest = dropWordsOfOtherSide(stats, std::move(set.words), 1);
            if (!rest.empty())
                directSets.push_back({std::move(rest), set.weight});
        }
    }
    // All four conditions are needed. If the words of either side are fully matched by the other,
    // the number pairs stand.
    if (numberOnlyRooms.empty() || numberOnlyDirects.empty() || !hasUnmatchedWordSet(roomSets, directSets) ||
        !hasUnmatchedWordSet(directSets, roomSets))
        return;
    for (const std::string& key : numberOnlyRooms)
        for (const auto& [value, room] : free.at(key).paired)
            if (numberOnlyDirects.contains(pairs.namePairs.at(room)))
                held.insert(room);
}

// Tests whether a paired room could belong to a direct pattern that the channel does not use yet.
// Unpaired 1, 2, 3 and paired 4 against directs 11 to 14 give offset 10: all three unpaired rooms
// land on a direct, so the room with 4 is held and direct 14 becomes an alternative.
void checkNumberingOffset(MatchRun& run, std::uint64_t group, const ChannelPairs& pairs, const Splits& words,
                          PosSet& held, std::map<Pos, PosSet>& alternatives)
{
    PosSet pairedDirects;
    for (const auto& [room, direct] : pairs.namePairs)
        pairedDirects.insert(direct);
    // A pattern with even one direct already paired in this channel is in use and does not
    // qualify, nor does a pattern with a single sample. The pointers refer into
    // run.directWordPatterns, which must not change while they are used.
    std::vector<const DirectPatternEntry*> freePatterns;
    for (const auto& [key, entry] : run.directWordPatterns[group])
        if (entry.samples.size() >= 2 &&
            std::ranges::none_of(entry.samples, [&](Pos d) { return pairedDirects.contains(d); }))
            freePatterns.push_back(&entry);
    if (freePatterns.empty())
        return;
    for (const auto& [key, split] : words) {
        // There must be a pair to question, and at least as many unpaired rooms as paired ones to
        // speak for the shift.
        if (split.paired.empty() || split.unpaired.empty() || split.unpaired.size() < split.paired.size())
            continue;
        std::vector<std::int64_t> unpaired = split.unpaired;
        std::ranges::sort(unpaired);
        for (const DirectPatternEntry* entry : freePatterns) {
            std::map<std::int64_t, std::uint64_t> histogram;
            std::vector<std::int64_t> offsets;
            // Up to 64 samples, every difference is tried. The histogram counts how many unpaired
            // rooms an offset places on a direct, while the offsets come from the paired rooms,
            // because other shifts could not hold any of them.
            if (entry->samples.size() <= 64) {
                for (const auto& [d, direct] : entry->byValue)
                    for (const std::int64_t u : unpaired)
                        ++histogram[d - u];
                for (const auto& [v, room] : split.paired)
                    for (const auto& [d, direct] : entry->byValue)
                        offsets.push_back(d - v);
            } else {
                // Larger patterns would need too many differences, so three shifts are tried:
                // none, lowest onto lowest, and highest onto highest. Rooms 1 to 100 against
                // directs 101 to 200 give 0, 100 and 100, and the repeat is removed below.
                std::int64_t lo = unpaired.front(), hi = unpaired.back();
                for (const auto& [v, room] : split.paired) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                for (const std::int64_t offset : {std::int64_t{0}, entry->lowest - lo, entry->highest - hi}) {
                    histogram[offset] = static_cast<std::uint64_t>(
                        std::ranges::count_if(unpaired, [&](std::int64_t u) { return entry->byValue.contains(u + offset); }));
                    offsets.push_back(offset);
                }
            }
            std::ranges::sort(offsets);
            offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
            for (const std::int64_t offset : offsets) {
                const auto count = histogram.find(offset);
                if (count == histogram.end() || count->second == 0)
                    continue;
                // Unpaired rooms that the shift moves outside the direct range do not count
                // against it. Of those inside, at least half must hit a direct: with five in
                // range, three hits pass and two do not.
                const std::size_t inRange = countInRange(unpaired, entry->lowest - offset, entry->highest - offset);
                if (2 * count->second < inRange)
                    continue;
                // Several offsets may pass for one pattern, so a room can collect more than one
                // alternative. A paired number that lands in a gap is not held.
                for (const auto& [v, room] : split.paired)
                    if (const auto direct = entry->byValue.find(v + offset); direct != entry->byValue.end()) {
                        held.insert(room);
                        alternatives[room].insert(direct->second);
                    }
            }
        }
    }
}

} // namespace

// A group without direct word patterns returns at once, which skips the number-only check as well.
// The alternatives are added to what the caller's map already contains.
PosSet holdByNumberPatterns(MatchRun& run, std::uint64_t group, const GroupChannelPairs& pairs,
                            std::map<Pos, PosSet>& alternatives)
{
    PosSet held;
    if (!run.directWordPatterns.contains(group))
        return held;
    for (const auto& [channel, channelPairs] : pairs) {
        // Both checks hold nothing but name-paired rooms, so a channel without pairs has nothing
        // to give.
        if (channelPairs.namePairs.empty())
            continue;
        const Splits words = splitsOf(channelPairs, run.roomWordPatterns);
        const Splits free = splitsOf(channelPairs, run.roomFreePatterns);
        checkNumberOnlyNames(run, group, channel, channelPairs, free, held);
        checkNumberingOffset(run, group, channelPairs, words, held, alternatives);
    }
    return held;
}

} // namespace bt6::rooms
