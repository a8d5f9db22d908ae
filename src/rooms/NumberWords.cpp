/*
 * Turns sample names into lists of number words and letter words, and uses them to find which
 * direct samples of a group could belong to each open room sample of a bucket. Tables are first
 * built from the names of both sides, showing which prefixes, letters and numbers vary and so tell
 * samples apart. The directs are then indexed by their words and by other ways to read their
 * digits, and patterns with one number left open are filed in the shared run. Rooms are looked up
 * last, once by exact words and once by readings, and the results go into the run's number stage.
 * Indexing has to come before the filing and the lookups, since both read the stored direct words.
 */
#include "rooms/NumberWords.h"

#include "rooms/Vocabulary.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

// Linear search before the append, so a list holds a position once and keeps insertion order.
// numberWordsDistinguish relies on this when it compares a list's size with the number of directs.
void addOnce(std::vector<Pos>& list, Pos p)
{
    if (std::ranges::find(list, p) == list.end())
        list.push_back(p);
}

std::string tokenWord(const std::string& token)
{
    std::string stem = channelStem(token);
    return stem.empty() ? trimLeadingZeros(token) : stem;
}

// A token without digits yields one word through tokenWord. With digits it is cut into its runs of
// letters, so "tom12a" gives "tom" and "a", and an all-digit token gives nothing.
Words letterWordsOf(const std::string& token)
{
    if (!hasDigit(token))
        return {tokenWord(token)};
    Words runs;
    for (std::size_t i = 0; i < token.size();) {
        if (!isLetterByte(static_cast<unsigned char>(token[i]))) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < token.size() && isLetterByte(static_cast<unsigned char>(token[i])))
            ++i;
        runs.push_back(token.substr(start, i - start));
    }
    return runs;
}

} // namespace

// Cuts a text into its digit runs, each with the text since the previous run: "tom01b2" gives
// "tom" with number "1" at 3 to 5, then "b" with number "2" at 6 to 7. Positions refer to the
// untrimmed text, so end minus position can exceed the length of the number. Text after the last
// digit is in no segment.
std::vector<NumberSegment> numberSegments(std::string_view text)
{
    std::vector<NumberSegment> segments;
    std::string before;
    for (std::size_t i = 0; i < text.size();) {
        if (!isAsciiDigit(static_cast<unsigned char>(text[i]))) {
            before += text[i++];
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && isAsciiDigit(static_cast<unsigned char>(text[i])))
            ++i;
        segments.push_back({before, trimLeadingZeros(text.substr(start, i - start)), start, i});
        before.clear();
    }
    return segments;
}

std::size_t commonPrefixLength(std::string_view a, std::string_view b)
{
    std::size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k])
        ++k;
    return k;
}

// Compares as numbers without converting, so long digit runs cannot overflow. Once leading zeros
// are gone a shorter text is the smaller number ("9" before "10"), and equal lengths compare
// correctly character by character.
bool numberTextLess(std::string_view a, std::string_view b)
{
    const std::string x = trimLeadingZeros(a), y = trimLeadingZeros(b);
    if (x.size() != y.size())
        return x.size() < y.size();
    return x < y;
}

// Gives an empty string when the text holds no digit, so callers test for that before they treat
// two results as equal numbers.
std::string firstNumber(std::string_view text)
{
    const auto segments = numberSegments(text);
    return segments.empty() ? std::string() : segments.front().number;
}

// Returns the whole text when it has no digit, so a non-empty result alone does not prove that a
// number follows.
std::string textBeforeDigits(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && !isAsciiDigit(static_cast<unsigned char>(text[i])))
        ++i;
    return std::string(text.substr(0, i));
}

// Tests whether the room words appear in the direct words in the same order, with gaps allowed:
// "a", "c" is found in "a", "b", "c". Taking the earliest match each time is enough for this test.
// An empty room list fits any direct.
bool containsInOrder(const Words& direct, const Words& room)
{
    std::size_t i = 0;
    for (const std::string& word : direct)
        if (i < room.size() && word == room[i])
            ++i;
    return i == room.size();
}

// Pairs each room word with a direct word of its own, tracked in `used`, and fails on the first
// room word left over. Surplus direct words do no harm. Numbers with text in front are placed
// first and in any order; bare numbers and then letter words must follow the order of the direct.
bool numberWordsAgree(const Words& direct, const std::vector<Words>& readings, const Words& room)
{
    std::vector<bool> used(direct.size(), false);
    const auto readingHas = [&](std::size_t i, const std::string& value) {
        return i < readings.size() && std::ranges::find(readings[i], value) != readings[i].end();
    };
    for (const std::string& w : room) {
        if (isLetterWord(w) || textBeforeDigits(w).empty())
            continue;
        const std::string f = firstNumber(w);
        const std::string before = textBeforeDigits(w);
        const bool layered = layerWord(before);
        bool matched = false;
        for (std::size_t i = 0; i < direct.size() && !matched; ++i) {
            if (used[i] || isLetterWord(direct[i]))
                continue;
            // For ordinary letters the number alone decides, so room "a12" fits direct "b12" or a
            // direct word that has 12 among its readings. After a layer word the letters must be
            // equal too, and the number must be one of the readings unless the words are
            // identical.
            const bool fits = direct[i] == w ||
                              (!layered && !f.empty() && (f == firstNumber(direct[i]) || readingHas(i, f))) ||
                              (layered && !f.empty() && before == textBeforeDigits(direct[i]) && readingHas(i, f));
            if (fits) {
                used[i] = true;
                matched = true;
            }
        }
        if (!matched)
            return false;
    }
    // Bare numbers go first and letter words second, each with a cursor that moves only on a
    // match. Words taken in the loop above are skipped, so one direct number cannot serve two room
    // words.
    for (const bool letters : {false, true}) {
        Words cursor;
        for (const std::string& w : room)
            if (isLetterWord(w) == letters && (letters || textBeforeDigits(w).empty()))
                cursor.push_back(w);
        std::size_t at = 0;
        for (std::size_t i = 0; i < direct.size() && at < cursor.size(); ++i) {
            if (used[i] || isLetterWord(direct[i]) != letters)
                continue;
            const std::string& r = cursor[at];
            bool match = false;
            if (!letters) {
                const std::string f = firstNumber(r);
                match = direct[i] == r || (!f.empty() && (f == firstNumber(direct[i]) || readingHas(i, f)));
            } else {
                // The first character is left out of the comparison. A room word with at least
                // three characters after it may also match the end of a longer direct word, as
                // "tom" does with "floortom"; shorter words must be equal.
                match = direct[i] == r ||
                        (r.size() - 1 >= 3 && direct[i].size() > r.size() && direct[i].ends_with(r.substr(1)));
            }
            if (match) {
                used[i] = true;
                ++at;
            }
        }
        if (at < cursor.size())
            return false;
    }
    return true;
}

// Gives the letters plus "#" for a number behind a layer word, and an empty string for everything
// else. The layer index puts this key before the number, so such a number is found only under the
// same letters.
std::string layerWordKey(const std::string& word)
{
    if (word.empty() || isLetterWord(word) || word == std::string(1, placeholderWord))
        return {};
    const std::string before = textBeforeDigits(word);
    return !before.empty() && layerWord(before) ? before + "#" : std::string();
}

// Opens up the first digit run of a word: "rr03b" becomes pattern "rr#b" with value 3. Later digit
// runs stay in the pattern as text. Letter words, the placeholder and words without digits come
// back with `ok` unset.
SplitNumber splitNumberWord(const std::string& word)
{
    if (word.empty() || isLetterWord(word) || word == std::string(1, placeholderWord) || !hasDigit(word))
        return {};
    const std::size_t start = textBeforeDigits(word).size();
    std::size_t end = start;
    while (end < word.size() && isAsciiDigit(static_cast<unsigned char>(word[end])))
        ++end;
    // Nine digits reach at most 999999999, which fits in 32 bits; longer runs are refused instead
    // of converted.
    if (end - start > 9)
        return {};
    return {true, word.substr(0, start) + "#" + word.substr(end), readNumber(word.substr(start, end - start))};
}

// The key holds the position, the opened word and all other words unchanged. Two lists share a key
// only when they differ in nothing but that one number, which makes their values comparable.
std::string numberPatternKey(std::size_t position, const Words& list, const std::string& pattern)
{
    std::string key = std::to_string(position) + GS;
    for (std::size_t i = 0; i < list.size(); ++i)
        key += (i == position ? pattern : list[i]) + GS;
    return key;
}

// Removes words found in at least four fifths of the lists: with five lists a word in four goes (4
// * 5 >= 4 * 5) and a word in three stays (15 < 20). Removal shifts the later words, so pattern
// positions have to be counted afterwards.
void dropCommonWords(std::vector<Words>& lists)
{
    // In a single list each word would reach the threshold and the list would end up empty.
    if (lists.size() <= 1)
        return;
    std::map<std::string, std::size_t> counts;
    // The set counts a word once per list, however often the list repeats it.
    for (const Words& list : lists)
        for (const std::string& word : std::set<std::string>(list.begin(), list.end()))
            ++counts[word];
    for (Words& list : lists)
        std::erase_if(list, [&](const std::string& word) { return counts[word] * 5 >= 4 * lists.size(); });
}

Words plainNumberWords(const Words& words)
{
    Words plain;
    for (const std::string& word : words)
        if (!isLetterWord(word))
            plain.push_back(word);
    return plain;
}

bool hasCopyWord(const Words& words)
{
    return std::ranges::any_of(words, [](const std::string& w) { return isLetterWord(w) && isCopyWord(w.substr(1)); });
}

// Gathers what the later passes need to know about the names as a whole: where tokens start to
// vary, which digit prefixes are shared, which words stand alone and how many directs use each
// word.
NumberWordTables::NumberWordTables(MatchRun& matchRun, const Bucket& scope)
    : run(matchRun), bucket(scope), directs(matchRun.directsOfGroup[scope.group]),
      vocabulary(directVocabularyOf(matchRun)), roomOnlySet(roomOnlyWords(matchRun, scope.group, scope.channel))
{
    directPrefixes = varyingTokenPrefixes(directs);
    roomPrefixes = varyingTokenPrefixes(bucket.rooms);

    // Smallest and largest digit text seen behind each leading text, over directs and rooms
    // together. Tokens that begin with a digit are left out, so the key is never empty.
    std::map<std::string, std::pair<std::string, std::string>> runs;
    const auto collectRuns = [&](const std::vector<Pos>& names) {
        for (const Pos p : names)
            for (const NameToken& token : run.tokensOf(p)) {
                if (!hasDigit(token.text) || isAsciiDigit(static_cast<unsigned char>(token.text[0])))
                    continue;
                const auto segment = numberSegments(token.text).front();
                // Taken from the token and not from the segment's number, because leading zeros
                // matter for the prefix comparison below.
                const std::string digits = token.text.substr(segment.position, segment.end - segment.position);
                auto [it, inserted] = runs.try_emplace(segment.before, digits, digits);
                if (numberTextLess(digits, it->second.first))
                    it->second.first = digits;
                if (numberTextLess(it->second.second, digits))
                    it->second.second = digits;
            }
    };
    collectRuns(directs);
    collectRuns(bucket.rooms);
    for (const auto& [before, range] : runs) {
        const auto& [lo, hi] = range;
        if (lo.empty() || !numberTextLess(lo, hi))
            continue;
        // With 1201 and 1215 as the extremes the shared prefix is "12". Values between them need
        // not start with it, for instance 50 between 12 and 120, so `pass` checks the prefix again
        // before it cuts.
        std::string common = lo.substr(0, commonPrefixLength(lo, hi));
        // Trailing zeros go back to the varying part: 1001 and 1009 share "100", which shrinks to
        // "1" and is then too short to keep.
        while (!common.empty() && common.back() == '0')
            common.pop_back();
        if (common.size() >= 2)
            commonPrefixes[before] = common;
    }

    // For all-digit tokens of the directs, grouped by length: the prefix shared so far and the
    // number of tokens seen.
    std::map<std::size_t, std::pair<std::string, std::size_t>> byLength;
    for (const Pos d : directs) {
        std::set<std::string> seen;
        for (const NameToken& token : run.tokensOf(d)) {
            // Counts directs and not occurrences, since numberReadings compares the count with the
            // number of directs.
            if (seen.insert(token.text).second)
                ++directTokenCounts[token.text];
            if (!hasDigit(token.text))
                standalone.insert(trimLeadingZeros(token.text));
            if (isAllDigits(token.text) && token.text.size() >= 3) {
                auto [it, inserted] = byLength.try_emplace(token.text.size(), token.text, 0);
                if (!inserted)
                    it->second.first.resize(commonPrefixLength(it->second.first, token.text));
                ++it->second.second;
            }
        }
        std::map<std::string, std::uint64_t> counts;
        for (const NameToken& token : run.tokensOf(d))
            for (const std::string& word : letterWordsOf(token.text))
                ++counts[word];
        // Entry k counts the directs that have the word at least k + 1 times. A direct with "tom"
        // twice therefore adds one to the first and one to the second entry.
        for (const auto& [word, count] : counts) {
            auto& c = letterCounts[word];
            if (c.size() < count)
                c.resize(count, 0);
            for (std::uint64_t k = 0; k < count; ++k)
                ++c[k];
        }
    }
    for (const Pos r : bucket.rooms)
        for (const NameToken& token : run.tokensOf(r))
            if (!hasDigit(token.text))
                standalone.insert(trimLeadingZeros(token.text));
    for (auto& [length, entry] : byLength) {
        // The prefix is capped one digit short of the full length, so at least one digit remains
        // to be read. With 1201 and 1215 the prefix for length four is "12", and 1215 can be read
        // as 15.
        std::string common = entry.first.substr(0, std::min(entry.first.size(), length - 1));
        while (!common.empty() && common.back() == '0')
            common.pop_back();
        if (entry.second > 1 && trimLeadingZeros(common).size() > 1 && !common.empty())
            knownPrefixes[length] = common;
    }
    for (const auto* words : {&bucket.protectedDirect, &bucket.protectedRoom})
        for (const std::string& word : *words)
            if (hasDigit(word))
                for (const NumberSegment& s : numberSegments(word))
                    protectedForms.insert(s.before + s.number);
}

// For each token in a slot where the samples differ, gives the length of the prefix its value
// shares with the other values that have the same letters. "tom12" and "tom13" give 4. Slots with
// a single value get no entry, which callers read as "does not vary here".
std::map<std::uint64_t, std::size_t> NumberWordTables::varyingTokenPrefixes(const std::vector<Pos>& samples) const
{
    std::unordered_map<std::uint64_t, std::set<std::string>> values;
    std::vector<std::tuple<Pos, std::size_t, std::uint64_t, std::string>> placed;
    for (const Pos p : samples) {
        const Tokens& tokens = run.tokensOf(p);
        // The limit of 65535 matches the table key, which keeps the token index in its low 16
        // bits.
        const auto keys = slotKeysOf(tokens, 65535);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            std::string value = trimLeadingZeros(tokens[i].text);
            values[keys[i]].insert(value);
            placed.emplace_back(p, i, keys[i], std::move(value));
        }
    }
    std::unordered_map<std::uint64_t, std::map<std::string, std::size_t>> lengths;
    for (const auto& [slot, set] : values) {
        if (set.size() <= 1)
            continue;
        std::map<std::string, std::vector<std::string>> byLetters;
        for (const std::string& value : set)
            byLetters[textBeforeDigits(value)].push_back(value);
        // The values come from a sorted set, so the prefix shared by the first and last of a group
        // is shared by all between them. A value alone with its letters gets 0.
        for (const auto& [letters, group] : byLetters)
            for (const std::string& value : group)
                lengths[slot][value] = group.size() == 1 ? 0 : commonPrefixLength(group.front(), group.back());
    }
    std::map<std::uint64_t, std::size_t> table;
    for (const auto& [p, i, slot, value] : placed)
        if (const auto it = lengths.find(slot); it != lengths.end())
            table[static_cast<std::uint64_t>(p) << 16 | i] = it->second.at(value);
    return table;
}

// Lists other numbers that the digits of a token could stand for, such as a layer and a take
// written together. Repeats may occur; the callers only search the list or add its entries once.
Words NumberWordTables::numberReadings(const std::string& token) const
{
    Words readings;
    if (isAllDigits(token))
        if (const auto known = knownPrefixes.find(token.size());
            known != knownPrefixes.end() && token.starts_with(known->second))
            readings.push_back(trimLeadingZeros(token.substr(known->second.size())));
    // A token present in at least half of the directs, and in more than one, says little about a
    // single sample, so it keeps only the reading from the known prefix. With ten directs, five
    // are enough.
    if (const auto count = directTokenCounts.find(token);
        count != directTokenCounts.end() && count->second > 1 && 2 * count->second >= directs.size())
        return readings;
    for (std::size_t j = 0; j < token.size();) {
        if (!isAsciiDigit(static_cast<unsigned char>(token[j]))) {
            ++j;
            continue;
        }
        std::size_t i = j;
        while (i < token.size() && isAsciiDigit(static_cast<unsigned char>(token[i])))
            ++i;
        std::size_t letters = j;
        while (letters > 0 && isLetterByte(static_cast<unsigned char>(token[letters - 1])))
            --letters;
        const std::string before = token.substr(letters, j - letters);
        const std::size_t length = i - j;
        // Runs behind ordinary letters are split at any length. Behind a layer word, or as a whole
        // token, they need four digits, so that short plain numbers are not broken up.
        const bool further = (!before.empty() && !layerWord(before)) || (layerWord(before) && length >= 4) ||
                             (isAllDigits(token) && length >= 4);
        if (further) {
            // Reads the run from each of its first five digits onward, then with one to four
            // digits cut from the end. "1203" gives 1203, 203, 3 and 3, then 120, 12 and 1.
            for (std::size_t k = j; k < i && k < j + 5; ++k)
                readings.push_back(trimLeadingZeros(token.substr(k, i - k)));
            for (std::size_t cut = 1; cut <= 4 && cut < length; ++cut)
                readings.push_back(trimLeadingZeros(token.substr(j, length - cut)));
        }
        j = i;
    }
    return readings;
}

// Decides whether a number next to a channel word is part of that word, in which case the caller
// drops it. On a retry the answer is no, which lets the second pass keep such numbers. `from` and
// `to` bound the number within the token.
bool NumberWordTables::numberBelongsToChannelWord(Pos sample, const std::string& word, std::size_t token,
                                                  std::size_t from, std::size_t to, bool retry) const
{
    if (retry)
        return false;
    const auto a = bucket.profile->first.find(word);
    const auto b = bucket.profile->second.find(word);
    const bool inA = a != bucket.profile->first.end(), inB = b != bucket.profile->second.end();
    // If a profile knows the word but neither lists its follower as varying, the number is kept as
    // a word of its own.
    if ((inA || inB) && !((inA && a->second.state != Follower::Varies) || (inB && b->second.state != Follower::Varies)))
        return false;
    const auto& table = run.isDirect(sample) ? directPrefixes : roomPrefixes;
    const auto it = table.find(static_cast<std::uint64_t>(sample) << 16 | token);
    if (it == table.end())
        return true;
    // When the first varying character lies inside the number, the number is what tells samples
    // apart and must stay. Callers with a separate token pass 0 and npos, so for them a table
    // entry is enough.
    return !(from <= it->second && it->second < to);
}

// A room's letter word counts only if some direct has it as often as the room does and not all
// directs do. If the room has "tom" twice, the directs with at least two are counted; none or all
// of them makes the word useless.
bool NumberWordTables::letterWordCounts(Pos sample, const std::string& word) const
{
    std::uint64_t m = 0;
    for (const NameToken& token : run.tokensOf(sample))
        for (const std::string& w : letterWordsOf(token.text))
            m += w == word;
    const auto it = letterCounts.find(word);
    return m >= 1 && it != letterCounts.end() && it->second.size() >= m && it->second[m - 1] < directs.size();
}

// Builds the words of one name, token by token, letters before numbers. If `readings` is given it
// stays parallel to the result, so entry k belongs to word k.
Words NumberWordTables::pass(Pos sample, std::vector<Words>* readings, bool retry, bool mode) const
{
    const bool direct = run.isDirect(sample);
    const Tokens& tokens = run.tokensOf(sample);
    Words words;
    const auto addLetter = [&](const std::string& word, const std::string& token) {
        if (direct) {
            words.push_back(US + word);
            return;
        }
        if (roomOnlySet.contains(trimLeadingZeros(token)))
            return;
        if (letterWordCounts(sample, word))
            words.push_back(US + word);
    };
    for (std::size_t v = 0; v < tokens.size(); ++v) {
        const std::string& text = tokens[v].text;
        const std::size_t first = words.size();
        Words tokenReadings;
        if (readings) {
            readings->resize(words.size());
            if (hasDigit(text))
                tokenReadings = numberReadings(text);
        }
        const bool digit = hasDigit(text);
        const std::string stem = channelStem(text);
        const bool prevIsStem = v > 0 && !channelStem(tokens[v - 1].text).empty() &&
                                channelStem(tokens[v - 1].text) == tokens[v - 1].text;
        // Called on the spot, so a `return` inside ends only the current token and the readings
        // below are still filled in.
        [&] {
            if (digit)
                for (const std::string& u : letterWordsOf(text)) {
                    if (direct)
                        words.push_back(US + u);
                    else if (!roomOnlySet.contains(trimLeadingZeros(u)) && letterWordCounts(sample, u))
                        words.push_back(US + u);
                }
            if (digit && !isAllDigits(text)) {
                const NumberSegment s = numberSegments(text).front();
                const std::string runDigits = text.substr(s.position, s.end - s.position);
                // Cuts the shared prefix: with "12" known for "tom", "tom1201" yields "1". The
                // prefix must be shorter than the run, so a token "tom12" is not emptied. The rest
                // of the token is then skipped.
                if (const auto p = commonPrefixes.find(s.before);
                    p != commonPrefixes.end() && p->second.size() < runDigits.size() && runDigits.starts_with(p->second)) {
                    words.push_back(trimLeadingZeros(runDigits.substr(p->second.size())));
                    return;
                }
                if (!direct)
                    if (const auto it = roomPrefixes.find(static_cast<std::uint64_t>(sample) << 16 | v);
                        it != roomPrefixes.end() && it->second > 0 && it->second < text.size()) {
                        // Moves back over zeros so that the number is not cut in its middle. For
                        // rooms "x01" and "x02" the shared prefix is "x0"; stepping back one place
                        // leaves "01", which becomes the word "1".
                        std::size_t at = it->second;
                        while (at > 0 && text[at - 1] == '0' && isAsciiDigit(static_cast<unsigned char>(text[at])))
                            --at;
                        const std::string rest = text.substr(at);
                        std::size_t letters = at;
                        while (letters > 0 && isLetterByte(static_cast<unsigned char>(text[letters - 1])))
                            --letters;
                        const std::string before = text.substr(letters, at - letters);
                        // Only when the directs do not use these letters, or they count as
                        // room-only, is the number kept without them.
                        if (isAllDigits(rest) && !before.empty() &&
                            (!vocabulary.contains(before) || roomOnlySet.contains(before))) {
                            words.push_back(trimLeadingZeros(rest));
                            return;
                        }
                    }
            }
            // A single letter after a bare channel word is treated like a number there and dropped
            // if it belongs to that word.
            if (!digit) {
                if (text.size() == 1 && isLetterByte(static_cast<unsigned char>(text[0])) && prevIsStem &&
                    numberBelongsToChannelWord(sample, tokens[v - 1].text, v, 0, std::string::npos, retry))
                    return;
                addLetter(tokenWord(text), text);
                return;
            }
            if (stem.empty()) {
                if (isAllDigits(text)) {
                    if (prevIsStem &&
                        numberBelongsToChannelWord(sample, tokens[v - 1].text, v, 0, std::string::npos, retry))
                        return;
                    words.push_back(trimLeadingZeros(text));
                    return;
                }
                for (const NumberSegment& s : numberSegments(text)) {
                    if (isChannelWord(s.before)) {
                        if (!numberBelongsToChannelWord(sample, s.before, v, s.position, s.end, retry))
                            words.push_back(s.number);
                        continue;
                    }
                    // In a room, a number behind letters that the directs do not know is left out
                    // unless `mode` is set. When the letters also stand alone as a token in some
                    // name, the bare number is used, so that "tom3" and "tom 3" give the same
                    // number word.
                    if (direct || mode || s.before.empty() ||
                        (vocabulary.contains(s.before) && !roomOnlySet.contains(s.before)))
                        words.push_back(standalone.contains(s.before) ? s.number : s.before + s.number);
                }
                return;
            }
            if (!numberBelongsToChannelWord(sample, stem, v, stem.size(), text.size(), retry))
                for (const NumberSegment& s : numberSegments(text.substr(stem.size())))
                    words.push_back(s.before + s.number);
        }();
        if (readings) {
            const bool onlyLetters =
                std::all_of(words.begin() + static_cast<std::ptrdiff_t>(first), words.end(), isLetterWord);
            // The token gave no number word, yet its digits have readings. The placeholder gives
            // them a slot in the parallel list; without it they would be lost.
            if (!tokenReadings.empty() && onlyLetters)
                words.push_back(std::string(1, placeholderWord));
            readings->resize(words.size());
            for (std::size_t k = first; k < words.size(); ++k)
                if (!isLetterWord(words[k]))
                    (*readings)[k] = tokenReadings;
        }
    }
    if (readings)
        readings->resize(words.size());
    return words;
}

// Runs a second pass when the name has digits but the first yielded no number word. That pass
// keeps numbers claimed by channel words, and `mode` applies to it alone.
Words NumberWordTables::numberWords(Pos sample, std::vector<Words>* readings, bool mode) const
{
    if (readings)
        readings->clear();
    Words words = pass(sample, readings, false, false);
    const bool lettersOnly = std::ranges::all_of(words, [](const std::string& w) {
        return (isLetterWord(w) && w.size() > 1) || w == std::string(1, placeholderWord);
    });
    if (lettersOnly && hasDigit(run.sample(sample).name)) {
        if (readings)
            readings->clear();
        words = pass(sample, readings, true, mode);
    }
    return words;
}

// Cuts the channel stem from the front of each token: a bare channel word vanishes, and a longer
// token leaves what follows the stem.
Words NumberWordTables::wordsWithoutChannelWords(Pos sample) const
{
    Words words;
    for (const NameToken& token : run.tokensOf(sample)) {
        const std::string stem = channelStem(token.text);
        if (stem.empty())
            words.push_back(trimLeadingZeros(token.text));
        else if (token.text.size() > stem.size())
            words.push_back(trimLeadingZeros(token.text.substr(stem.size())));
    }
    return words;
}

// Meaningful only after indexDirects has filled both indexes.
bool NumberWordTables::isNewNumberWord(const std::string& word) const
{
    return !isLetterWord(word) && !exactIndex.contains(word) && !readingIndex.contains(firstNumber(word));
}

// True if the room has a protected form or a word that some direct lacks. isCompatibleDirect gets
// the result as `skip`: a room with nothing distinctive may not take a direct that carries a
// protected number.
bool NumberWordTables::numberWordsDistinguish(Pos room, const Words& words) const
{
    for (const std::string& word : words) {
        if (protectedForms.contains(word))
            return true;
        const auto it = exactIndex.find(word);
        if (it == exactIndex.end() || it->second.size() < directs.size())
            return true;
    }
    for (const NameToken& token : run.tokensOf(room))
        for (const NumberSegment& s : numberSegments(token.text))
            if (protectedForms.contains(s.number))
                return true;
    return false;
}

// The room's affix entry is dereferenced here, so lookUpRoom calls affixTokens for the room
// beforehand. The direct must be indexed already, or `at` throws.
bool NumberWordTables::isCompatibleDirect(Pos room, Pos direct, const Words& roomWords, bool skip) const
{
    const auto& roomTokens = run.affix[static_cast<std::size_t>(room)]->tokens;
    const auto& directTokens = affixTokens(run, direct).tokens;
    for (const std::string& token : roomTokens)
        if (roomOnlySet.contains(token) && std::ranges::find(directTokens, token) != directTokens.end())
            return false;
    const Words& words = directWords.at(direct);
    // A copy word in the direct must be answered by one in the room; the reverse is allowed.
    if (!hasCopyWord(roomWords) && hasCopyWord(words))
        return false;
    if (skip)
        return true;
    for (const std::string& word : plainNumberWords(words))
        if (protectedForms.contains(word))
            return false;
    return true;
}

// Files each direct under its exact words and, in the reading index, also under each reading and
// first number. Numbers of layer words go into the layer index as well, with their letters in the
// key.
void NumberWordTables::indexDirects()
{
    for (const Pos d : directs) {
        std::vector<Words> readings;
        Words words = numberWords(d, &readings, false);
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            addOnce(exactIndex[w], d);
            addOnce(readingIndex[w], d);
            for (const std::string& r : readings[i])
                addOnce(readingIndex[r], d);
            addOnce(readingIndex[firstNumber(w)], d);
            if (const std::string key = layerWordKey(w); !key.empty()) {
                addOnce(layerIndex[key + firstNumber(w)], d);
                for (const std::string& r : readings[i])
                    addOnce(layerIndex[key + r], d);
            }
        }
        // Moved only after the loop, which still reads both lists.
        directWords[d] = std::move(words);
        directReadings[d] = std::move(readings);
    }
}

// A direct that fits must be listed under each number word, so the shortest list is enough as the
// set of candidates, and one word without a list rules out all. Each candidate is then checked in
// full.
void NumberWordTables::lookUp(Pos room, const Words& list, bool reading, std::uint32_t key)
{
    const Words plain = plainNumberWords(list);
    const std::vector<Pos>* shortest = nullptr;
    bool missing = false;
    for (const std::string& word : plain) {
        const std::unordered_map<std::string, std::vector<Pos>>* index = &exactIndex;
        std::string lookup = word;
        if (reading) {
            const std::string layer = layerWordKey(word);
            index = layer.empty() ? &readingIndex : &layerIndex;
            lookup = layer.empty() ? firstNumber(word) : layer + firstNumber(word);
        }
        const auto it = index->find(lookup);
        if (it == index->end()) {
            missing = true;
            break;
        }
        if (!shortest || it->second.size() < shortest->size())
            shortest = &it->second;
    }
    NumberStageLists& lists = run.numberStage[key];
    if (missing)
        return;
    // Without number words there is no list to narrow the search, so all directs of the group are
    // tried.
    const std::vector<Pos>& candidates = shortest ? *shortest : directs;
    const bool distinguish = numberWordsDistinguish(room, plain);
    for (const Pos d : candidates) {
        const Words& words = directWords[d];
        const bool fits = reading ? numberWordsAgree(words, directReadings[d], plain) : containsInOrder(words, plain);
        if (!fits || !isCompatibleDirect(room, d, list, distinguish))
            continue;
        // Loose hits agree on the number words alone, strict ones on the letter words too. The
        // search stops at the second strict hit, when the match is already ambiguous, so the loose
        // list may then be incomplete.
        lists.loose.push_back(d);
        if (reading ? numberWordsAgree(words, directReadings[d], list) : containsInOrder(words, list))
            lists.strict.push_back(d);
        if (lists.strict.size() >= 2)
            break;
    }
}

// Words unknown to the index are removed before each lookup, since a single missing word would
// otherwise end it without a candidate.
void NumberWordTables::lookUpRoom(Pos room)
{
    affixTokens(run, room);
    const Words words = numberWords(room, nullptr, false);
    Words exact, readingList;
    for (const std::string& w : words)
        if (isLetterWord(w) || exactIndex.contains(w))
            exact.push_back(w);
    Words all = words;
    const bool lettersOnly = std::ranges::all_of(words, isLetterWord);
    // The room gave letters only although its name has digits, so it is read again with `mode` on,
    // which admits numbers behind letters the directs do not use.
    if (lettersOnly && hasDigit(run.sample(room).name))
        all = numberWords(room, nullptr, true);
    for (const std::string& w : all)
        if (!isNewNumberWord(w))
            readingList.push_back(w);
    if (exact.empty() && readingList.empty())
        return;
    if (!exact.empty())
        lookUp(room, exact, false, static_cast<std::uint32_t>(room));
    // The high bit keeps the two results of a room apart in one table: room 5 uses key 5 for exact
    // words and 0x80000005 for readings.
    if (!readingList.empty())
        lookUp(room, readingList, true, static_cast<std::uint32_t>(room) + 0x80000000u);
}

// Records each name once per number it holds, with that number opened and the other words fixed.
// Rooms then meet directs that differ only in the number. The direct words must have been indexed
// before.
void NumberWordTables::fileNumberPatterns()
{
    const std::uint64_t group = bucket.group;
    std::vector<Words> directLists, directFree, roomLists, roomFree;
    for (const Pos d : directs) {
        directLists.push_back(directWords[d]);
        directFree.push_back(wordsWithoutChannelWords(d));
    }
    for (const Pos r : bucket.rooms) {
        roomLists.push_back(numberWords(r, nullptr, false));
        roomFree.push_back(wordsWithoutChannelWords(r));
    }
    // The lists are copies, so the stored direct words keep their common words.
    for (auto* lists : {&directLists, &directFree, &roomLists, &roomFree})
        dropCommonWords(*lists);
    const auto entriesOf = [](const Words& list) {
        PatternEntries entries;
        // The list "3", "5" yields two entries: value 3 with "5" fixed, and value 5 with "3"
        // fixed.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (const SplitNumber split = splitNumberWord(list[i]); split.ok)
                entries.emplace_back(numberPatternKey(i, list, split.pattern), split.value);
        return entries;
    };
    // Has to be asked before the next line, where the subscript creates the entry. The direct
    // tables belong to the group, so the first channel fills them and later ones reuse them;
    // filling them again would double the samples.
    const bool firstChannel = !run.directWordPatterns.contains(group);
    auto& wordTable = run.directWordPatterns[group];
    auto& freeTable = run.directFreePatterns[group];
    if (firstChannel)
        for (std::size_t k = 0; k < directs.size(); ++k)
            for (auto [table, list] : {std::pair{&wordTable, &directLists[k]}, std::pair{&freeTable, &directFree[k]}})
                for (const auto& [key, value] : entriesOf(*list)) {
                    DirectPatternEntry& entry = (*table)[key];
                    // The first sample sets both bounds, so the initial field values never enter
                    // the minimum or maximum.
                    if (entry.samples.empty())
                        entry.lowest = entry.highest = value;
                    entry.lowest = std::min(entry.lowest, value);
                    entry.highest = std::max(entry.highest, value);
                    entry.samples.push_back(directs[k]);
                    entry.values.push_back(value);
                    // Keeps the first direct for a value; later directs with the same value are
                    // still in `samples`.
                    entry.byValue.try_emplace(value, directs[k]);
                }
    for (std::size_t k = 0; k < bucket.rooms.size(); ++k) {
        const Pos room = bucket.rooms[k];
        run.roomWordPatterns[room] = entriesOf(roomLists[k]);
        run.roomFreePatterns[room] = entriesOf(roomFree[k]);
        auto& matched = run.roomMatchedPatterns[room];
        auto& offsets = run.roomOffsets[room];
        for (const auto& [key, value] : run.roomWordPatterns[room]) {
            const auto it = wordTable.find(key);
            if (it == wordTable.end())
                continue;
            matched.emplace_back(key, value);
            // The match is recorded in any case, but a pattern with more than 64 direct entries
            // adds no offsets, which bounds the work and the size of the list.
            if (it->second.samples.size() > 64)
                continue;
            for (std::size_t i = 0; i < it->second.samples.size(); ++i)
                if (it->second.values[i] != value)
                    offsets.push_back({key, it->second.samples[i], value - it->second.values[i]});
        }
    }
}

// The order matters: the patterns and lookups both read what indexDirects stores. Patterns are
// filed for all rooms of the bucket, while only rooms still open are looked up.
void findNumberCandidates(MatchRun& run, Bucket& bucket)
{
    NumberWordTables tables(run, bucket);
    tables.indexDirects();
    tables.fileNumberPatterns();
    for (const Pos room : bucket.rooms)
        if (run.isOpen[static_cast<std::size_t>(room)])
            tables.lookUpRoom(room);
}

} // namespace bt6::rooms
