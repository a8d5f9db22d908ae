/*
 * Matches each room of a bucket to a direct by comparing names from which the channel words have
 * been removed. Some words may or may not own the number or letter after them, so readStrictNames
 * builds the keys with nameKey once per combination of these choices, a bit mask. It then discards
 * combinations that the matches speak against and writes a decision per room from what the rest
 * agree on. The bucket's protected words, profile and word list must be set before nameKey is
 * called.
 */
#include "rooms/MatchRun.h"
#include "rooms/Vocabulary.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

// Reduces a token to what is compared between names: the channel stem without its suffix, or the
// token without leading zeros.
std::string wordOf(const std::string& token)
{
    std::string stem = channelStem(token);
    return stem.empty() ? trimLeadingZeros(token) : stem;
}

bool isProtected(const Bucket& bucket, const std::string& word)
{
    return bucket.protectedDirect.contains(word) || bucket.protectedRoom.contains(word);
}

// Side 0 reads the profiles of the directs, any other value those of the rooms. Returns null for a
// stem without a profile.
const ChannelStemProfile* profileFor(const Bucket& bucket, int side, const std::string& stem)
{
    const StemProfiles& map = side == 0 ? bucket.profile->first : bucket.profile->second;
    const auto it = map.find(stem);
    return it == map.end() ? nullptr : &it->second;
}

/// 0 absent, 1 exactly one direct (in `found`), 2 several.
int lookupNameKey(const std::unordered_map<std::string, std::vector<Pos>>& index, const std::string& key, Pos* found)
{
    // An empty key means the name held nothing but removed words; it must not match other names
    // that are empty in the same way.
    if (key.empty())
        return 0;
    const auto it = index.find(key);
    if (it == index.end())
        return 0;
    if (it->second.size() == 1) {
        if (found)
            *found = it->second.front();
        return 1;
    }
    return 2;
}

// What one room's key gave under one mask. The own fields stay 0 unless the room carries its
// channel letter as a removable token.
struct Reading {
    int answer = 0; ///< of lookupNameKey
    Pos direct = -1;
    int ownMode1 = 0, ownMode2 = 0;
    Pos ownDirect = -1;
};

} // namespace

// Collects words from slots that hold different words across the samples. If one slot has "mic" in
// one name and "room" in another, both are returned and later kept in the keys, since they tell
// names apart.
std::set<std::string> varyingWords(const MatchRun& run, const std::vector<Pos>& samples)
{
    std::unordered_map<std::uint64_t, std::set<std::string>> slots;
    for (const Pos p : samples) {
        const Tokens& tokens = run.tokensOf(p);
        const auto keys = slotKeysOf(tokens);
        for (std::size_t i = 0; i < tokens.size(); ++i)
            slots[keys[i]].insert(wordOf(tokens[i].text));
    }
    std::set<std::string> varying;
    for (const auto& [slot, words] : slots)
        if (words.size() > 1)
            varying.insert(words.begin(), words.end());
    return varying;
}

// Returns 1 if the token is "room" with the channel's own letter attached, 2 if the letter is the
// next token, and 0 otherwise. Channel 2 stands for "b", so "roomb" gives 1 and "room" followed by
// "b" gives 2.
int roomChannelTokenAt(const MatchRun& run, Pos sample, std::size_t position)
{
    const std::int32_t channel = run.sample(sample).channel;
    const Tokens& tokens = run.tokensOf(sample);
    if (channel < 1 || channel > 3 || position >= tokens.size() || channelStem(tokens[position].text) != "room")
        return 0;
    const char letter = static_cast<char>('a' + channel - 1);
    const std::string& text = tokens[position].text;
    if (text.size() == 5)
        return text[4] == letter ? 1 : 0;
    if (text == "room" && position + 1 < tokens.size() && tokens[position + 1].text.size() == 1)
        return tokens[position + 1].text[0] == letter ? 2 : 0;
    return 0;
}

// Returns the single letter attached to or following any channel word, whichever channel it
// belongs to, or 0 if there is none.
unsigned char roomLetterAt(const MatchRun& run, Pos sample, std::size_t position)
{
    const Tokens& tokens = run.tokensOf(sample);
    if (position >= tokens.size())
        return 0;
    const std::string& text = tokens[position].text;
    const std::string stem = channelStem(text);
    if (stem.empty())
        return 0;
    if (text.size() == stem.size() + 1 && isLetterByte(static_cast<unsigned char>(text.back())))
        return static_cast<unsigned char>(text.back());
    if (text == stem && position + 1 < tokens.size() && tokens[position + 1].text.size() == 1 &&
        isLetterByte(static_cast<unsigned char>(tokens[position + 1].text[0])))
        return static_cast<unsigned char>(tokens[position + 1].text[0]);
    return 0;
}

bool isUnprotectedWord(const Bucket& bucket, const std::string& word) { return !isProtected(bucket, word); }

// A word seen with the same suffix at most twice on either side is not splittable, and its bit is
// then left open in both choices.
bool isSplittableMicWord(const Bucket& bucket, const std::string& word)
{
    for (int side = 0; side < 2; ++side)
        if (const auto* profile = profileFor(bucket, side, word);
            profile && profile->state == Follower::SameSuffix && profile->count <= 2)
            return false;
    return true;
}

// Builds the comparison key and, if removed is given, appends the original text of what was left
// out. roomMode 0 treats a room's own letter like any suffix, 1 removes it with the word, and 2
// removes the word but keeps the letter.
std::string nameKey(const MatchRun& run, const Bucket& bucket, Pos sample, int side, std::uint64_t mask,
                    std::string* removed, int roomMode)
{
    const Tokens& tokens = run.tokensOf(sample);
    const std::string& name = run.sample(sample).name;
    const auto span = [&](std::size_t a, std::size_t z) {
        if (!removed)
            return;
        if (!removed->empty())
            *removed += ' ';
        *removed += name.substr(static_cast<std::size_t>(tokens[a].start),
                                static_cast<std::size_t>(tokens[z].end - tokens[a].start));
    };
    std::string key;
    for (std::size_t b = 0; b < tokens.size(); ++b) {
        const std::string& text = tokens[b].text;
        const std::string w = channelStem(text);
        if (w.empty() || isProtected(bucket, w)) {
            // US after each part keeps "1" and "23" distinct from "12" and "3".
            key += trimLeadingZeros(text) + US;
            continue;
        }
        const ChannelStemProfile* profile = profileFor(bucket, side, w);
        const std::string suffix = profile ? profile->suffix : std::string();
        bool suffixBelongs = false;
        if (profile && profile->state == Follower::SameSuffix) {
            const auto at = std::ranges::find(bucket.eitherWay, w);
            const auto bit = static_cast<std::uint64_t>(at - bucket.eitherWay.begin());
            // A word not in eitherWay gives a bit just past the list, which no mask has set, so
            // its suffix stays in the key.
            suffixBelongs = bit < 64 && ((mask >> bit) & 1u);
        }
        if (side == 1 && roomMode != 0) {
            if (const int u = roomChannelTokenAt(run, sample, b)) {
                if (roomMode == 1) {
                    span(b, u == 2 ? b + 1 : b);
                    if (u == 2)
                        ++b;
                } else {
                    // For "rooma" the letter is added here; for "room" followed by "a" the next
                    // round of the loop adds it.
                    span(b, b);
                    if (u == 1)
                        key += text.substr(4) + US;
                }
                continue;
            }
        }
        if (text == w) {
            if (suffixBelongs && b + 1 < tokens.size() && isNumberOrLetter(tokens[b + 1].text) &&
                trimLeadingZeros(tokens[b + 1].text) == suffix) {
                span(b, b + 1);
                ++b;
            } else {
                span(b, b);
            }
            continue;
        }
        const std::string rest = trimLeadingZeros(text.substr(w.size()));
        span(b, b);
        // The attached suffix disappears only if the mask assigns it to the word and it is the
        // profile's usual one. With suffix 2, "mic2" leaves nothing, while "mic3" leaves 3.
        if (!(suffixBelongs && rest == suffix))
            key += rest + US;
    }
    return key;
}

void readStrictNames(MatchRun& run, Bucket& bucket)
{
    const auto& directs = run.directsOfGroup[bucket.group];
    // The words depend on the directs alone, so they are computed once per group and shared by its
    // buckets.
    if (!run.directVaryingByGroup.contains(bucket.group))
        run.directVaryingByGroup[bucket.group] = varyingWords(run, directs);
    bucket.protectedDirect = run.directVaryingByGroup[bucket.group];
    bucket.protectedRoom = varyingWords(run, bucket.rooms);
    bucket.profile = &run.profileOf(bucket.channel);

    std::set<std::string> eitherWay;
    for (const StemProfiles* side : {&bucket.profile->first, &bucket.profile->second})
        for (const auto& [stem, profile] : *side)
            if (profile.state == Follower::SameSuffix)
                eitherWay.insert(stem);
    bucket.eitherWay.assign(eitherWay.begin(), eitherWay.end());
    // The number of readings doubles with each word; 6 words already give 64. Beyond that each
    // room is marked Disagree without building a key.
    if (bucket.eitherWay.size() > 6) {
        bucket.gaveUp = true;
        for (const Pos room : bucket.rooms)
            run.decisions[room].state = NameFit::Disagree;
        return;
    }

    const char ownLetter = static_cast<char>('a' + bucket.channel - 1);
    bool otherLetter = false;
    for (const Pos room : bucket.rooms)
        for (std::size_t b = 0; b < run.tokensOf(room).size(); ++b)
            if (channelStem(run.tokensOf(room)[b].text) == "room")
                if (const unsigned char letter = roomLetterAt(run, room, b); letter != 0 && letter != ownLetter)
                    otherLetter = true;
    for (const Pos direct : directs)
        for (std::size_t b = 0; b < run.tokensOf(direct).size(); ++b)
            if (const unsigned char letter = roomLetterAt(run, direct, b); letter != 0 && letter != ownLetter)
                otherLetter = true;
    std::set<Pos> ownToken;
    // A room's own letter may be dropped only while no other letter is in use, because otherwise
    // the letter tells names apart.
    if (!otherLetter)
        for (const Pos room : bucket.rooms)
            for (std::size_t b = 0; b < run.tokensOf(room).size(); ++b)
                if (roomChannelTokenAt(run, room, b) != 0 &&
                    isUnprotectedWord(bucket, channelStem(run.tokensOf(room)[b].text)))
                    ownToken.insert(room);

    const std::uint64_t readings = 1ull << bucket.eitherWay.size();
    std::vector<std::vector<Reading>> byReading(readings, std::vector<Reading>(bucket.rooms.size()));
    std::vector<std::size_t> uniqueCount(readings, 0);
    for (std::uint64_t mask = 0; mask < readings; ++mask) {
        std::unordered_map<std::string, std::vector<Pos>> index;
        for (const Pos direct : directs)
            if (std::string key = nameKey(run, bucket, direct, 0, mask, nullptr, 0); !key.empty())
                index[std::move(key)].push_back(direct);
        for (std::size_t r = 0; r < bucket.rooms.size(); ++r) {
            const Pos room = bucket.rooms[r];
            Reading& reading = byReading[mask][r];
            const std::string key = nameKey(run, bucket, room, 1, mask, nullptr, 0);
            reading.answer = lookupNameKey(index, key, &reading.direct);
            // Candidates are gathered from all readings, including those ruled out further down.
            if (reading.answer != 0)
                for (const Pos d : index[key])
                    run.decisions[room].candidates.insert(d);
            if (reading.answer == 1)
                ++uniqueCount[mask];
            if (ownToken.contains(room)) {
                reading.ownMode1 = lookupNameKey(index, nameKey(run, bucket, room, 1, mask, nullptr, 1), &reading.ownDirect);
                reading.ownMode2 = lookupNameKey(index, nameKey(run, bucket, room, 1, mask, nullptr, 2), nullptr);
            }
        }
    }

    std::vector<bool> allowed(readings, true);
    std::vector<std::size_t> splittable;
    for (std::size_t i = 0; i < bucket.eitherWay.size(); ++i) {
        if (!isSplittableMicWord(bucket, bucket.eitherWay[i]))
            continue;
        splittable.push_back(i);
        // If unique matches occur with just one setting of this word's bit, the masks with the
        // other setting are ruled out. If they occur with both or neither, nothing changes.
        bool withBit = false, withoutBit = false;
        for (std::uint64_t mask = 0; mask < readings; ++mask)
            if (uniqueCount[mask] > 0)
                ((mask >> i) & 1u ? withBit : withoutBit) = true;
        for (std::uint64_t mask = 0; mask < readings; ++mask) {
            const bool set = (mask >> i) & 1u;
            if ((withBit && !withoutBit && !set) || (withoutBit && !withBit && set))
                allowed[mask] = false;
        }
    }
    // Several splittable words must be read one way together. If masks 1 and 2 of 4 both give
    // unique matches, neither bit was settled above; the lower mask is chosen and, with both words
    // splittable, just mask 1 remains.
    if (splittable.size() >= 2) {
        const auto bitsOf = [&](std::uint64_t mask) {
            std::uint64_t bits = 0;
            for (const std::size_t i : splittable)
                bits = bits << 1 | ((mask >> i) & 1u);
            return bits;
        };
        std::optional<std::uint64_t> chosen;
        for (std::uint64_t mask = 0; mask < readings && !chosen; ++mask)
            if (allowed[mask] && uniqueCount[mask] > 0)
                chosen = bitsOf(mask);
        if (chosen)
            for (std::uint64_t mask = 0; mask < readings; ++mask)
                if (bitsOf(mask) != *chosen)
                    allowed[mask] = false;
    }
    // The lowest allowed mask later supplies the removed text. If none is left, no state is
    // written.
    std::uint64_t reference = 0;
    while (reference < readings && !allowed[reference])
        ++reference;
    if (reference == readings)
        return;

    for (std::size_t r = 0; r < bucket.rooms.size(); ++r) {
        const Pos room = bucket.rooms[r];
        Decision& decision = run.decisions[room];
        bool allUnique = true, someUnique = false, someAmbiguous = false, agree = true;
        Pos named = -1;
        bool ownAll = ownToken.contains(room);
        Pos ownNamed = -1;
        for (std::uint64_t mask = 0; mask < readings; ++mask) {
            if (!allowed[mask])
                continue;
            const Reading& reading = byReading[mask][r];
            if (reading.answer == 1) {
                someUnique = true;
                if (named != -1 && named != reading.direct)
                    agree = false;
                named = reading.direct;
            } else {
                allUnique = false;
                someAmbiguous = someAmbiguous || reading.answer == 2;
            }
            // The own-letter match needs, in each allowed reading, the same single direct with the
            // letter removed and no match at all with it kept.
            if (reading.ownMode1 != 1 || reading.ownMode2 != 0 || (ownNamed != -1 && ownNamed != reading.ownDirect))
                ownAll = false;
            else
                ownNamed = reading.ownDirect;
        }
        int mode = 0;
        if (allUnique && agree) {
            decision.state = NameFit::One;
            decision.direct = named;
        } else {
            // Disagree covers readings that name different directs as well as a unique match in
            // some readings and none or several in others.
            decision.state = someUnique ? NameFit::Disagree : (someAmbiguous ? NameFit::Several : NameFit::None);
            if (ownAll && ownNamed != -1) {
                decision.state = NameFit::One;
                decision.direct = ownNamed;
                decision.candidates.insert(ownNamed);
                mode = 1;
            }
        }
        if (decision.state == NameFit::One) {
            // nameKey appends to these strings, so they are emptied first. The calls serve just to
            // collect the removed text; the returned keys are not needed.
            decision.roomRemoved.clear();
            decision.directRemoved.clear();
            nameKey(run, bucket, room, 1, reference, &decision.roomRemoved, mode);
            nameKey(run, bucket, decision.direct, 0, reference, &decision.directRemoved, 0);
        }
    }
}

} // namespace bt6::rooms
