/*
 * Finds rooms whose name-based pairing with a direct is doubtful because the numbers in the names
 * form series that do not line up. For a channel with name pairs, a ChannelSeries groups the
 * numbers of directs and rooms by key, tries to assign a direct series to each room series and
 * compares their ranges. Doubtful rooms go into the held set, and directs found at shifted numbers
 * are offered as alternatives. The helpers before the class judge which names read like the other
 * side's and how near two keys are. Word counts and side answers are cached in the MatchRun, so
 * later channels and groups reuse them.
 */
#include "rooms/MatchRun.h"
#include "rooms/Vocabulary.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

/// A number series of one side, or the unique numbers of one.
struct Series {
    // Both ends are inclusive. In a plain series they are the smallest and largest number; in a
    // series of unique numbers lo is where the longest run starts and hi is the largest unique
    // number.
    std::int64_t lo = 0, hi = 0;
    // Keeps every added record, repeated numbers included, so its size counts records and not
    // distinct numbers.
    std::vector<std::pair<std::int64_t, Pos>> entries;
    // Holds the first record added for a number; later records with the same number are reachable
    // through entries alone.
    std::unordered_map<std::int64_t, Pos> byValue;
};
using SeriesMap = std::map<std::string, Series>;

struct Range {
    std::int64_t lo = 0, hi = 0;
};

// Collects the tokens that consist of a channel word and nothing else. A token with a suffix
// attached is left out, and a word that occurs twice is returned twice.
Words bareChannelWords(const MatchRun& run, Pos p)
{
    Words words;
    for (const NameToken& token : run.tokensOf(p))
        if (const std::string stem = channelStem(token.text); !stem.empty() && stem == token.text)
            words.push_back(stem);
    return words;
}

// Unlike bareChannelWords, this also takes the stem of tokens that carry a suffix, so a name with
// "rooma" counts as having "room" when the tests below ask whether a word is missing.
Words channelStems(const MatchRun& run, Pos p)
{
    Words stems;
    for (const NameToken& token : run.tokensOf(p))
        if (std::string stem = channelStem(token.text); !stem.empty())
            stems.push_back(std::move(stem));
    return stems;
}

// Counts in how many samples of the channel each bare channel word occurs. The scan covers all
// samples, so the result is stored per channel and later calls return the stored entry.
const MatchRun::Presence& channelWordPresence(MatchRun& run, std::int32_t channel)
{
    if (const auto it = run.presenceCache.find(channel); it != run.presenceCache.end())
        return it->second;
    MatchRun::Presence& presence = run.presenceCache[channel];
    for (Pos p = 0; p < static_cast<Pos>(run.n); ++p) {
        if (run.sample(p).channel != channel)
            continue;
        ++presence.sampleCount;
        const Words words = bareChannelWords(run, p);
        // The set makes a word count once per sample, which keeps a count at or below sampleCount
        // and lets callers read it as a share of the samples.
        for (const std::string& w : std::set<std::string>(words.begin(), words.end()))
            ++presence.presence[w];
    }
    return presence;
}

// Keeps "word not listed" apart from a count, so callers can treat a missing word as rare without
// dividing or comparing against zero.
std::optional<std::uint64_t> countOf(const std::map<std::string, std::uint64_t>& counts, const std::string& word)
{
    const auto it = counts.find(word);
    return it == counts.end() ? std::nullopt : std::optional(it->second);
}

// Decides whether a sample's channel words fit the opposite side better. Two signs count: it bears
// a word typical of the other side and rare on its own, or it lacks a word that is widespread on
// its own side and rare on the other.
bool computeNamedForOtherSide(MatchRun& run, Pos s, std::int32_t c)
{
    const Words bare = bareChannelWords(run, s);
    const Words stems = channelStems(run, s);
    // Rare means unlisted or on at most a quarter of the names: with 8 names a count of 2 passes
    // (8 >= 8) and a count of 3 does not (8 < 12).
    const auto rarelyOn = [](std::optional<std::uint64_t> count, std::uint64_t names) {
        return !count || names >= 4 * *count;
    };
    if (run.isRoom(s)) {
        const ChannelWordStats& t = channelWordStats(run, c);
        const auto& [direct, room] = t.sides;
        // A word is typical of directs when at least half of the direct names bear it: 5 of 10 is
        // enough, 4 of 10 is not.
        for (const std::string& w : bare)
            if (const auto cwd = countOf(direct.channelWordCounts, w);
                cwd && 2 * *cwd >= direct.nameCount && rarelyOn(countOf(room.channelWordCounts, w), room.nameCount))
                return true;
        const auto& presence = channelWordPresence(run, c);
        for (const auto& [w, count] : room.channelWordCounts) {
            const auto p = presence.presence.find(w);
            // The word must be on at least three quarters of the channel's samples, such as 6 of
            // 8, before its absence says anything. The search goes through stems, so a word with a
            // suffix is not taken as missing.
            if (p != presence.presence.end() && 4 * p->second >= 3 * presence.sampleCount &&
                rarelyOn(countOf(direct.channelWordCounts, w), direct.nameCount) &&
                std::ranges::find(stems, w) == stems.end())
                return true;
        }
        return false;
    }
    // For a direct, a word typical of the rooms of any present channel is enough, so this first
    // test does not depend on c.
    for (const std::string& w : bare)
        for (const std::int32_t k : run.roomChannelsPresent) {
            const ChannelWordStats& t = channelWordStats(run, k);
            const auto& [direct, room] = t.sides;
            if (const auto cwr = countOf(room.channelWordCounts, w);
                cwr && 2 * *cwr >= room.nameCount && rarelyOn(countOf(direct.channelWordCounts, w), direct.nameCount))
                return true;
        }
    // The missing-word test for a direct compares with the rooms of c and therefore needs that
    // channel to be present. Presence is read from channel 0, the one used here for the direct
    // side.
    if (run.roomChannelsPresent.contains(c)) {
        const ChannelWordStats& t = channelWordStats(run, c);
        const auto& [direct, room] = t.sides;
        const auto& presence = channelWordPresence(run, 0);
        for (const auto& [w, count] : direct.channelWordCounts) {
            const auto p = presence.presence.find(w);
            if (p != presence.presence.end() && 4 * p->second >= 3 * presence.sampleCount &&
                rarelyOn(countOf(room.channelWordCounts, w), room.nameCount) &&
                std::ranges::find(stems, w) == stems.end())
                return true;
        }
    }
    return false;
}

// Cached front of computeNamedForOtherSide, which walks word tables and is asked repeatedly for
// the same sample.
bool namedForOtherSide(MatchRun& run, Pos s, std::int32_t c)
{
    // The clamp keeps the column index within 0 to 3, whatever channel number is passed.
    std::uint8_t& cached = run.sideTest[static_cast<std::size_t>(s)][static_cast<std::size_t>(std::clamp(c, 0, 3))];
    // The 0x80 bit marks an answer not worked out yet. Storing 0 or 1 clears it, so the
    // computation runs once per slot.
    if (cached & 0x80)
        cached = computeNamedForOtherSide(run, s, c) ? 1 : 0;
    return cached == 1;
}

// Groups numbered samples by number key. Samples in first are dropped when their name fits the
// other side; those in second are look-alikes brought over from that other side, so they skip the
// test that would throw them out again.
SeriesMap buildNumberSeries(MatchRun& run, const std::vector<Pos>& first, std::int32_t c, const std::vector<Pos>& second)
{
    SeriesMap series;
    const auto add = [&](Pos s, bool test) {
        const std::int64_t number = run.number[static_cast<std::size_t>(s)];
        // A negative number means the sample has no number; it joins no series.
        if (number < 0 || (test && namedForOtherSide(run, s, c)))
            return;
        Series& entry = series[run.numberKey[static_cast<std::size_t>(s)]];
        // The ends start at 0, so the first record has to set both. Without this a series of 5 and
        // 7 would get lo 0 instead of 5.
        if (entry.entries.empty())
            entry.lo = entry.hi = number;
        entry.lo = std::min(entry.lo, number);
        entry.hi = std::max(entry.hi, number);
        entry.entries.emplace_back(number, s);
        entry.byValue.try_emplace(number, s);
    };
    for (const Pos s : first)
        add(s, true);
    for (const Pos s : second)
        add(s, false);
    return series;
}

// Writes to out, per key, the numbers found in no other series. Returns false, leaving out
// untouched, when some series shares too many of its numbers for the unique ones to describe it.
bool uniqueNumberRanges(const SeriesMap& series, SeriesMap& out)
{
    // Counts series, not records: byValue lists a number once per series, so a repeat within one
    // series does not make it shared.
    std::map<std::int64_t, std::size_t> counts;
    for (const auto& [key, s] : series)
        for (const auto& [value, pos] : s.byValue)
            ++counts[value];
    for (const auto& [key, s] : series) {
        std::size_t unique = 0;
        for (const auto& [value, pos] : s.byValue)
            unique += counts[value] == 1;
        // Series with one or two distinct numbers are exempt. Of 5 distinct numbers 3 must be
        // unique; with 2 the test 4 < 5 fails the whole map.
        if (s.byValue.size() > 2 && 2 * unique < s.byValue.size())
            return false;
    }
    for (const auto& [key, s] : series) {
        Series range;
        for (const auto& [value, pos] : s.entries)
            if (counts[value] == 1) {
                range.entries.emplace_back(value, pos);
                range.byValue.try_emplace(value, pos);
            }
        // A series without any unique number gets no entry in out, so callers must expect a key of
        // the input to be missing there.
        if (range.entries.empty())
            continue;
        std::vector<std::int64_t> values;
        for (const auto& [value, pos] : range.byValue)
            values.push_back(value);
        std::ranges::sort(values);
        std::size_t bestStart = 0, bestLength = 1;
        // Finds the longest run whose neighbouring numbers lie at most 3 apart; on a tie the lower
        // run wins. For 1, 10, 12, 15, 30 the run is 10 to 15, so lo becomes 10 while hi is 30.
        for (std::size_t start = 0; start < values.size();) {
            std::size_t end = start + 1;
            while (end < values.size() && values[end] - values[end - 1] <= 3)
                ++end;
            if (end - start > bestLength) {
                bestLength = end - start;
                bestStart = start;
            }
            start = end;
        }
        range.lo = values[bestStart];
        range.hi = values.back();
        out.emplace(key, std::move(range));
    }
    return true;
}

// GS ends a field rather than separating two, so text after the last GS is dropped and empty
// fields are kept.
Words splitKeyFields(const std::string& key)
{
    Words fields;
    std::size_t start = 0;
    for (std::size_t gs; (gs = key.find(GS, start)) != std::string::npos; start = gs + 1)
        fields.push_back(key.substr(start, gs - start));
    return fields;
}

// Finds fields shared by nearly the whole side, which therefore do not help to tell its series
// apart. Each key weighs as much as it has records.
std::set<std::string> commonKeyFields(const SeriesMap& series)
{
    std::uint64_t total = 0;
    std::map<std::string, std::uint64_t> tally;
    for (const auto& [key, s] : series) {
        total += s.entries.size();
        const Words fields = splitKeyFields(key);
        for (const std::string& field : std::set<std::string>(fields.begin(), fields.end()))
            tally[field] += s.entries.size();
    }
    std::set<std::string> common;
    // The threshold is 80 percent: of 10 records a field needs 8 (40 >= 40), 7 is too few. Fields
    // with '#' mark the place of the number and stay in the key.
    for (const auto& [field, count] : tally)
        if (field.find('#') == std::string::npos && count * 5 >= total * 4)
            common.insert(field);
    return common;
}

// Puts GS back after each remaining field, so that the result has the same form as a key and can
// be compared with other reduced keys.
std::string keyWithoutFields(const std::string& key, const std::set<std::string>& fields)
{
    std::string rest;
    for (const std::string& field : splitKeyFields(key))
        if (!fields.contains(field))
            rest += field + GS;
    return rest;
}

// Makes a form of the key that ignores field order, repeats and the '#' marks, so keys that name
// the same things in a different layout compare equal.
std::set<std::string> keyFieldSet(const std::string& key)
{
    std::set<std::string> set;
    for (std::string field : splitKeyFields(key)) {
        std::erase(field, '#');
        if (field.empty())
            continue;
        const std::string stem = channelStem(field);
        // A channel stem followed by digits alone is cut down to the digits: with the stem "room",
        // "room12" leaves "12". This lets a room field meet a direct field that carries the same
        // digits behind another word.
        if (!stem.empty() && stem.size() < field.size() && isAllDigits(std::string_view(field).substr(stem.size())))
            field = field.substr(stem.size());
        set.insert(field);
    }
    return set;
}

// Splits "take12" into "take" and "12". A field without digits, with text after its digits or with
// '#' returns "#" as first part, which a successful split cannot produce.
std::pair<std::string, std::string> splitTrailingDigits(const std::string& field)
{
    const std::size_t digit = field.find_first_of("0123456789");
    if (digit != std::string::npos && field.find('#') == std::string::npos &&
        isAllDigits(std::string_view(field).substr(digit)))
        return {field.substr(0, digit), field.substr(digit)};
    return {"#", ""};
}

// Looks in the group for a key that equals this one except for the digits of a single field, such
// as "take1" against "take2" in the same position. An unknown group has no siblings.
bool hasSiblingKeyByDigits(const MatchRun& run, std::uint64_t group, const std::string& key)
{
    const auto keys = run.keysByGroup.find(group);
    if (keys == run.keysByGroup.end())
        return false;
    const Words fields = splitKeyFields(key);
    for (const std::string& other : keys->second) {
        if (other == key)
            continue;
        const Words otherFields = splitKeyFields(other);
        if (otherFields.size() != fields.size())
            continue;
        std::size_t differing = 0;
        bool sameText = false;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i] != otherFields[i]) {
                ++differing;
                const auto a = splitTrailingDigits(fields[i]), b = splitTrailingDigits(otherFields[i]);
                // Holds the result of the last differing field, which is enough because the check
                // after the loop demands exactly one difference.
                sameText = a.first == b.first && a.first != "#";
            }
        if (differing == 1 && sameText)
            return true;
    }
    return false;
}

// Separates ordinary fields from those with '#'. Of the latter it keeps the text before the first
// digit or '#'; a bare '#' has no such text and is skipped. Both results are sorted containers, as
// the set difference in keysClose requires.
std::pair<std::multiset<std::string>, std::set<std::string>> splitPlainAndNumberFields(const std::string& key)
{
    std::multiset<std::string> plain;
    std::set<std::string> prefixes;
    for (const std::string& field : splitKeyFields(key)) {
        if (field.find('#') == std::string::npos)
            plain.insert(field);
        else if (field != "#")
            prefixes.insert(field.substr(0, field.find_first_of("0123456789#")));
    }
    return {plain, prefixes};
}

// Two keys are close at a distance of 2 or less. One replaced plain field costs 2, since it is
// missing on both sides. Different number prefixes also cost 2, so then the plain fields must
// match completely; a side without prefixes causes no such cost.
bool keysClose(const std::string& a, const std::string& b)
{
    const auto [plainA, prefixesA] = splitPlainAndNumberFields(a);
    const auto [plainB, prefixesB] = splitPlainAndNumberFields(b);
    std::vector<std::string> difference;
    std::ranges::set_symmetric_difference(plainA, plainB, std::back_inserter(difference));
    const std::size_t e = !prefixesA.empty() && !prefixesB.empty() && prefixesA != prefixesB ? 2 : 0;
    return difference.size() + e < 3;
}

// Returns the field count when the key has no '#', so two keys of equal length without one still
// compare as having the same position.
std::size_t numberFieldPosition(const std::string& key)
{
    const Words fields = splitKeyFields(key);
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].find('#') != std::string::npos)
            return i;
    return fields.size();
}

// Touching ends count as overlap: 1 to 5 and 5 to 9 share the number 5.
bool overlapsOtherSeries(const SeriesMap& map, const std::string& key, Range range)
{
    return std::ranges::any_of(map, [&](const auto& entry) {
        return entry.first != key && range.hi >= entry.second.lo && entry.second.hi >= range.lo;
    });
}

// Picks the series that ends closest below the range. One that reaches range.lo is not lower and
// is passed over.
std::optional<Range> nearestLowerSeries(const SeriesMap& map, const std::string& key, Range range)
{
    std::optional<Range> best;
    for (const auto& [other, s] : map)
        if (other != key && s.hi < range.lo && (!best || s.hi > best->hi))
            best = Range{s.lo, s.hi};
    return best;
}

// best is a key of the direct series map. votes stays 0 when the choice came from comparing keys
// instead of name pairs, which ranks it behind voted claims later.
struct Assignment {
    std::optional<std::string> best;
    std::uint64_t votes = 0;
};

// Each offset is room number minus direct number, so subtracting it from a room's number gives the
// number to look up in the direct series.
struct Shift {
    std::string direct;
    std::vector<std::int64_t> offsets;
};

/// The working records of one channel of one group.
class ChannelSeries {
public:
    // Keeps references to the run, the pairs and both result containers, so all of them must
    // outlive the object.
    ChannelSeries(MatchRun& matchRun, std::uint64_t groupId, std::int32_t channelNumber, const ChannelPairs& channelPairs,
                  PosSet& heldRooms, std::map<Pos, PosSet>& alternativesOf)
        : run(matchRun), group(groupId), c(channelNumber), pairs(channelPairs), held(heldRooms),
          alternatives(alternativesOf), directs(matchRun.directsOfGroup[groupId])
    {
    }

    // Each step reads what earlier ones stored: look-alikes feed the series, the common fields
    // feed the index, the index feeds the assignment, and the last step needs the complete set of
    // shifts because it behaves differently when there are none.
    void hold()
    {
        findLookAlikes();
        md = buildNumberSeries(run, directs, c, lookAlikeRooms);
        mr = buildNumberSeries(run, pairs.members, c, lookAlikeDirects);
        uniqD = uniqueNumberRanges(md, ud);
        uniqR = uniqueNumberRanges(mr, ur);
        fd = commonKeyFields(md);
        fr = commonKeyFields(mr);
        indexDirectSeries();
        assign();
        holdPairsAgainstSeries();
        holdCrowdedClaims();
        findShifts();
        holdByShifts();
    }

private:
    std::int64_t numberOf(Pos p) const { return run.number[static_cast<std::size_t>(p)]; }
    const std::string& keyOf(Pos p) const { return run.numberKey[static_cast<std::size_t>(p)]; }

    // A direct series can contain look-alike rooms, so the hit must be a real direct. except is
    // the direct already paired with the room, or -1 when there is none to leave out.
    void addAlternative(Pos room, const Series& series, std::int64_t value, Pos except)
    {
        if (const auto it = series.byValue.find(value);
            it != series.byValue.end() && it->second != except && run.isDirect(it->second))
            alternatives[room].insert(it->second);
    }

    // Picks samples to be counted in the series of the opposite side. buildNumberSeries drops them
    // from their own side by the same namedForOtherSide answer, so a sample does not end up in
    // both.
    void findLookAlikes()
    {
        const auto& presence = channelWordPresence(run, 0);
        for (const Pos r : pairs.members) {
            if (!namedForOtherSide(run, r, c))
                continue;
            const Words bare = bareChannelWords(run, r);
            // The room must bear, as a bare word, each word found on at least three quarters of
            // the channel 0 samples. If no word is that common, the condition holds by itself.
            const bool carriesAll = std::ranges::all_of(presence.presence, [&](const auto& entry) {
                return 4 * entry.second < 3 * presence.sampleCount ||
                       std::ranges::find(bare, entry.first) != bare.end();
            });
            if (carriesAll)
                lookAlikeRooms.push_back(r);
        }
        for (const Pos d : directs) {
            if (!namedForOtherSide(run, d, c))
                continue;
            // Remembers the first present channel whose rooms typically bear one of the direct's
            // words. The direct moves over only if that channel is c; one that points to another
            // channel joins neither side here.
            std::optional<std::int32_t> wordChannel;
            for (const std::string& w : bareChannelWords(run, d)) {
                for (const std::int32_t k : run.roomChannelsPresent) {
                    const auto& [direct, room] = channelWordStats(run, k).sides;
                    const auto r = countOf(room.channelWordCounts, w);
                    const auto dc = countOf(direct.channelWordCounts, w);
                    if (r && 2 * *r >= room.nameCount && (!dc || direct.nameCount >= 4 * *dc)) {
                        wordChannel = k;
                        break;
                    }
                }
                if (wordChannel)
                    break;
            }
            if (wordChannel == c)
                lookAlikeDirects.push_back(d);
        }
    }

    void indexDirectSeries()
    {
        for (const auto& [key, series] : md) {
            // The first series to use a short key stores its full key; a second one empties the
            // entry. An ambiguous short key thus stays known but yields no match, however many
            // series follow.
            const auto place = [&](std::map<std::string, std::optional<std::string>>& index, const std::string& k) {
                const auto [it, inserted] = index.try_emplace(k, key);
                if (!inserted)
                    it->second.reset();
            };
            place(reducedIndex, keyWithoutFields(key, fd));
            std::string fieldSet;
            for (const std::string& field : keyFieldSet(key))
                fieldSet += field + GS;
            place(fieldSetIndex, fieldSet);
        }
    }

    // Returns nothing both for an unknown field set and for one shared by several direct series.
    std::optional<std::string> fieldSetEntry(const std::string& key) const
    {
        std::string fieldSet;
        for (const std::string& field : keyFieldSet(key))
            fieldSet += field + GS;
        const auto it = fieldSetIndex.find(fieldSet);
        return it == fieldSetIndex.end() ? std::nullopt : it->second;
    }

    // Chooses the direct series for each room series. Name pairs vote first; without a usable vote
    // the same key, then the key without common fields, then the field set decides.
    void assign()
    {
        for (const auto& [key, series] : mr) {
            std::map<std::string, std::uint64_t> votes;
            for (const auto& [number, room] : series.entries)
                if (const auto pair = pairs.namePairs.find(room); pair != pairs.namePairs.end() && numberOf(pair->second) >= 0)
                    ++votes[keyOf(pair->second)];
            Assignment assignment;
            // The voted series may be missing from md, since directs that look like rooms were
            // dropped. Only a higher count replaces the leader, so a tie goes to the key that
            // sorts first.
            for (const auto& [voted, count] : votes)
                if (md.contains(voted) && (!assignment.best || count > assignment.votes)) {
                    assignment.best = voted;
                    assignment.votes = count;
                }
            if (!assignment.best) {
                if (md.contains(key))
                    assignment.best = key;
                else if (const auto it = reducedIndex.find(keyWithoutFields(key, fr));
                         it != reducedIndex.end() && it->second)
                    assignment.best = it->second;
            }
            const auto fieldEntry = fieldSetEntry(key);
            if (!assignment.best && fieldEntry)
                assignment.best = fieldEntry;
            // Agreement with the field set confirms a choice even if votes made it, and confirmed
            // claims win in holdCrowdedClaims.
            if (fieldEntry && assignment.best && *fieldEntry == *assignment.best)
                confirmed.insert(key);
            assignments[key] = assignment;
        }
    }

    // Holds a pair whose number difference is neither 0 nor the distance between the starts or the
    // ends of its two series. With rooms 11 to 20 and directs 1 to 10, room 15 paired with direct
    // 4 differs by 11 instead of 10; it is held and direct 5 becomes an alternative.
    void holdPairsAgainstSeries()
    {
        for (const auto& [r, d] : pairs.namePairs) {
            if (numberOf(r) < 0 || numberOf(d) < 0)
                continue;
            const auto sr = mr.find(keyOf(r));
            const auto sd = md.find(keyOf(d));
            const auto a = assignments.find(keyOf(r));
            if (sr == mr.end() || sd == md.end() || a == assignments.end() || a->second.best != keyOf(d))
                continue;
            // With fewer than three records on a side the ends say too little about a shift, so
            // the pair is left alone.
            if (sr->second.entries.size() < 3 || sd->second.entries.size() < 3)
                continue;
            const std::int64_t difference = numberOf(r) - numberOf(d);
            const std::int64_t loShift = sr->second.lo - sd->second.lo, hiShift = sr->second.hi - sd->second.hi;
            if (difference == 0 || difference == loShift || difference == hiShift)
                continue;
            held.insert(r);
            for (const std::int64_t offset : {std::int64_t{0}, loShift, hiShift})
                addAlternative(r, sd->second, numberOf(r) - offset, d);
        }
    }

    // Handles several room series assigned to one direct series while another direct series has no
    // claimant. The strongest claim is left alone; paired rooms of the others are held and offered
    // directs from the unclaimed series.
    void holdCrowdedClaims()
    {
        struct Claim {
            bool confirmed = false;
            std::uint64_t votes = 0;
            std::string key;
        };
        std::map<std::string, std::vector<Claim>> claims;
        for (const auto& [key, series] : mr)
            if (const auto& a = assignments[key]; a.best && series.entries.size() >= 2)
                claims[*a.best].push_back({confirmed.contains(key), a.votes, key});
        std::vector<const Series*> unclaimed;
        for (const auto& [key, series] : md)
            if (series.entries.size() >= 2 && !claims.contains(key))
                unclaimed.push_back(&series);
        if (unclaimed.empty())
            return;
        for (auto& [direct, list] : claims) {
            if (list.size() < 2)
                continue;
            // Confirmed claims come first, then those with more votes. The key settles what
            // remains, so the order is the same on each run.
            std::ranges::sort(list, [](const Claim& x, const Claim& y) {
                if (x.confirmed != y.confirmed)
                    return x.confirmed;
                if (x.votes != y.votes)
                    return x.votes > y.votes;
                return x.key < y.key;
            });
            for (std::size_t i = 1; i < list.size(); ++i) {
                const Series& room = mr[list[i].key];
                for (const auto& [number, r] : room.entries) {
                    if (!pairs.namePairs.contains(r))
                        continue;
                    held.insert(r);
                    // The two series are aligned at their starts: room 23 in a series from 21 maps
                    // to 3 in a free series that starts at 1.
                    for (const Series* free : unclaimed)
                        addAlternative(r, *free, number + free->lo - room.lo, -1);
                }
            }
        }
    }

    // Stores a proven shift and removes the weaker range offsets of the same key. direction goes
    // from 0 to 1 or -1 and turns to 2 once both occur; 2 then stays, because d is 1 or -1.
    void recordShift(const std::string& k, const std::string& b, std::vector<std::int64_t> offsets, int d)
    {
        shifts[k] = {b, std::move(offsets)};
        rangeOffsets.erase(k);
        direction = direction != 0 && direction != d ? 2 : d;
    }

    // Looks for room series numbered with an offset against their direct series. up means the
    // rooms run higher, down the directs; the two conditions exclude each other.
    void findShifts()
    {
        for (const auto& [key, q] : mr) {
            const auto& a = assignments[key];
            if (q.entries.size() < 2 || !a.best)
                continue;
            const std::string& b = *a.best;
            const auto dIt = md.find(b);
            if (dIt == md.end() || dIt->second.entries.size() < 2)
                continue;
            const Series& d = dIt->second;
            // Remembers offsets from the starts, the ends and the next lower series, provided both
            // sides have such a neighbour and overlap no other series. holdByShifts uses them only
            // if the channel has no recorded shift.
            if (q.lo != d.lo || q.hi != d.hi) {
                const auto pr = nearestLowerSeries(mr, key, {q.lo, q.hi});
                const auto pd = nearestLowerSeries(md, b, {d.lo, d.hi});
                if (pr && pd && !overlapsOtherSeries(mr, key, {q.lo, q.hi}) && !overlapsOtherSeries(md, b, {d.lo, d.hi}))
                    rangeOffsets[key] = {b, {q.lo - d.lo, q.hi - d.hi, pr->hi - pd->hi}};
            }
            const std::int64_t d1 = q.lo - d.lo, d2 = q.hi - d.hi;
            const auto qn = static_cast<std::int64_t>(q.entries.size()), dn = static_cast<std::int64_t>(d.entries.size());
            // Both ends must move the same way, one by at least 2, and by nearly the same amount,
            // and each series must fill half its range. Directs 1 to 10 and rooms 4 to 12 without
            // gaps give 3 and 2 and pass.
            const bool shift = ((d1 >= 1 && d2 >= 1) || (d1 <= -1 && d2 <= -1)) &&
                               std::max(std::abs(d1), std::abs(d2)) >= 2 && std::abs(d1 - d2) <= 2 && qn >= 3 &&
                               dn >= 3 && 2 * qn >= q.hi - q.lo + 1 && 2 * dn >= d.hi - d.lo + 1;
            const bool exact = shift && d1 == d2;
            const auto fallback = [&] { tryShiftFallback(key, b, q, d, d1, d2, shift, exact); };
            const bool big = qn >= 3 && dn >= 3;
            const bool up = (d.lo <= q.lo && d.hi < q.hi) || (d1 > 1 && big);
            const bool down = (q.lo < d.lo && q.hi <= d.hi) || (d1 < -1 && big);
            if (!up && !down) {
                fallback();
                continue;
            }
            // The side that runs higher is measured by its unique numbers, so their ranges must be
            // usable on that side.
            if (!(up ? uniqR : uniqD)) {
                fallback();
                continue;
            }
            const SeriesMap& uniques = up ? ur : ud;
            const std::string& ownKey = up ? key : b;
            const auto own = uniques.find(ownKey);
            if (own == uniques.end() || own->second.entries.size() < 2) {
                fallback();
                continue;
            }
            // Looks for the nearest series below with a similar key, after which the higher side
            // may have gone on counting.
            const Series* neighbour = nullptr;
            for (const auto& [otherKey, x] : uniques)
                if (otherKey != ownKey && x.hi < own->second.lo && keysClose(otherKey, ownKey) &&
                    (!neighbour || x.hi > neighbour->hi))
                    neighbour = &x;
            if (!neighbour) {
                fallback();
                continue;
            }
            const Range w = up ? Range{d.lo, d.hi} : Range{q.lo, q.hi};
            const SeriesMap& other = up ? md : mr;
            const std::string& excluded = up ? b : key;
            std::optional<std::int64_t> lowest;
            for (const auto& [otherKey, z] : other)
                if (otherKey != excluded && z.lo <= w.hi && w.lo <= z.hi && (!lowest || z.lo < *lowest))
                    lowest = z.lo;
            if (!lowest) {
                if (w.lo <= neighbour->hi) {
                    lowest = w.lo;
                } else {
                    fallback();
                    continue;
                }
            }
            const std::int64_t s = up ? 1 : -1;
            // The second offset maps the number after the neighbour to the lowest start on the
            // other side. With a neighbour ending at 10 and directs from 1 it is 10 + 1 - 1 = 10,
            // so room 15 leads to direct 5. Downwards the roles swap, hence the sign.
            recordShift(key, b, {d1, s * (neighbour->hi + 1 - std::min(w.lo, *lowest))}, up ? 1 : -1);
        }
    }

    // Accepts a plain shift when the neighbour search of findShifts gave nothing. Once shift
    // holds, d1 is not 0, so its sign gives the direction.
    void tryShiftFallback(const std::string& k, const std::string& b, const Series& q, const Series& d, std::int64_t d1,
                          std::int64_t d2, bool shift, bool exact)
    {
        if (!shift)
            return;
        std::vector<std::int64_t> offsets{d1};
        if (d1 != d2)
            offsets.push_back(d2);
        const int dir = d1 > 0 ? 1 : -1;
        const std::int64_t pivot = d1 > 0 ? q.lo : d.lo;
        const SeriesMap& scanned = d1 > 0 ? md : mr;
        const std::string& excluded = d1 > 0 ? b : k;
        const Series& ref = d1 > 0 ? d : q;
        for (const auto& [key, x] : scanned) {
            if (key == excluded)
                continue;
            const bool sized = x.entries.size() >= 2 ||
                               (keysClose(key, excluded) && numberFieldPosition(key) == numberFieldPosition(excluded));
            // Another series on the lower side must end where the higher side begins, from 3 below
            // the pivot to 1 above. For directs 1 to 30 and rooms 11 to 40 a second direct series
            // 1 to 10 fits, as its end lies within 8 to 12.
            if (sized && x.lo <= ref.lo + 2 && ref.lo <= x.hi && x.hi < ref.hi && x.hi < pivot + 2 && pivot <= x.hi + 3) {
                recordShift(k, b, offsets, dir);
                return;
            }
        }
        // With equal offsets at both ends, a sibling key that differs in digits alone is accepted
        // as evidence in place of a fitting series.
        if (exact && (hasSiblingKeyByDigits(run, group, k) || hasSiblingKeyByDigits(run, group, b)))
            recordShift(k, b, offsets, dir);
    }

    // Turns the offsets into held rooms. One recorded shift puts the whole channel in doubt: from
    // then on a pair outside the shifted series must show that its own series is unaffected, or it
    // is held too.
    void holdByShifts()
    {
        for (const auto& [r, d] : pairs.namePairs) {
            const bool roomNumbered = numberOf(r) >= 0, directNumbered = numberOf(d) >= 0;
            const auto addShiftAlternatives = [&](const Shift& s, Pos except) {
                if (const auto series = md.find(s.direct); series != md.end())
                    for (const std::int64_t o : s.offsets)
                        addAlternative(r, series->second, numberOf(r) - o, except);
            };
            if (shifts.empty()) {
                if (roomNumbered)
                    if (const auto it = rangeOffsets.find(keyOf(r)); it != rangeOffsets.end()) {
                        held.insert(r);
                        addShiftAlternatives(it->second, d);
                    }
                continue;
            }
            if (roomNumbered)
                if (const auto it = shifts.find(keyOf(r)); it != shifts.end()) {
                    held.insert(r);
                    addShiftAlternatives(it->second, d);
                    continue;
                }
            // Without both numbers, or with shifts in both directions, there is nothing to test
            // the pair against, so it is held without alternatives.
            if (!roomNumbered || !directNumbered || direction == 2) {
                held.insert(r);
                continue;
            }
            const bool up = direction == 1;
            const std::string& n = up ? keyOf(r) : keyOf(d);
            const SeriesMap& used = up ? (uniqR ? ur : mr) : (uniqD ? ud : md);
            const SeriesMap& otherSide = up ? md : mr;
            const SeriesMap& fallbackMap = up ? mr : md;
            const std::string& partnerKey = up ? keyOf(d) : keyOf(r);
            const Series* own = nullptr;
            if (const auto it = used.find(n); it != used.end())
                own = &it->second;
            else if (const auto f = fallbackMap.find(n); f != fallbackMap.end())
                own = &f->second;
            const Series* partner = nullptr;
            if (const auto it = otherSide.find(partnerKey); it != otherSide.end())
                partner = &it->second;
            std::optional<std::int64_t> minLo;
            for (const auto& [key, s] : otherSide)
                if (!minLo || s.lo < *minLo)
                    minLo = s.lo;
            const Series* next = nullptr;
            bool allAbove = true;
            if (own)
                for (const auto& [key, s] : used) {
                    if (key == n)
                        continue;
                    if (s.lo > own->hi && (!next || s.lo < next->lo))
                        next = &s;
                    allAbove = allAbove && s.hi >= own->lo;
                }
            // The pair stays if its series is the bottom one, no series on the other side starts
            // lower, and the partner ends before the next series begins. With own 1 to 10 and next
            // from 11, a partner up to 10 stays and one up to 12 is held.
            const bool stays = own && minLo && *minLo >= own->lo && !(partner && next && partner->hi >= next->lo) &&
                               allAbove;
            if (!stays)
                held.insert(r);
        }
        if (shifts.empty())
            return;
        // Rooms without a name pair are not held here; they just receive the directs that the
        // shift points to.
        for (const Pos r : pairs.members) {
            if (pairs.namePairs.contains(r) || numberOf(r) < 0)
                continue;
            const auto it = shifts.find(keyOf(r));
            if (it == shifts.end())
                continue;
            if (const auto series = md.find(it->second.direct); series != md.end())
                for (const std::int64_t o : it->second.offsets)
                    addAlternative(r, series->second, numberOf(r) - o, -1);
        }
    }

    MatchRun& run;
    std::uint64_t group;
    std::int32_t c;
    const ChannelPairs& pairs;
    PosSet& held;
    std::map<Pos, PosSet>& alternatives;
    const std::vector<Pos>& directs;

    std::vector<Pos> lookAlikeRooms, lookAlikeDirects;
    // The second letter tells the side, d for directs and r for rooms. md and mr hold all numbers,
    // ud and ur the unique ones.
    SeriesMap md, mr, ud, ur;
    // False means the matching map of unique numbers was left empty and must not be used as the
    // measure.
    bool uniqD = false, uniqR = false;
    std::set<std::string> fd, fr;
    std::map<std::string, std::optional<std::string>> reducedIndex, fieldSetIndex;
    std::map<std::string, Assignment> assignments;
    std::set<std::string> confirmed;
    std::map<std::string, Shift> shifts, rangeOffsets;
    int direction = 0;
};

} // namespace

void holdByNumberSeries(MatchRun& run, std::uint64_t group, const GroupChannelPairs& pairs, PosSet& held,
                        std::map<Pos, PosSet>& alternatives)
{
    // Without directs there is no series to compare with. Channels without name pairs are skipped
    // below for want of anything to hold; the results of the others add up in the same two
    // containers.
    if (run.directsOfGroup[group].empty())
        return;
    for (const auto& [channel, channelPairs] : pairs)
        if (!channelPairs.namePairs.empty())
            ChannelSeries(run, group, channel, channelPairs, held, alternatives).hold();
}

} // namespace bt6::rooms
