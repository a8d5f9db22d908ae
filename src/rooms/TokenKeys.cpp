/*
 * Builds text and hash keys from a name's tokens, so that names which differ in one run of tokens
 * can meet under one key, and gives word runs small ids. makeTokenKeys joins the tokens once and
 * records their offsets, from which keyWithoutRun cuts a run by copying substrings. PatternTable
 * hands out the ids that patternPairBefore turns back into words to rank pairs. patternWordSets
 * works in the other direction and splits a finished key into weighted word lists.
 */
#include "rooms/TokenKeys.h"

#include "rooms/Vocabulary.h"

#include <algorithm>
#include <map>

namespace bt6::rooms {

// Tokens "kick", "01", "oh" give the form 1 body kick US 1 US oh with starts 0, 5, 7 and 10. The
// heads begin with different letters, so a raw key never equals a trimmed one.
TokenKeys makeTokenKeys(std::uint64_t group, const Tokens& tokens)
{
    TokenKeys keys;
    for (int form = 0; form < 2; ++form) {
        keys.heads[form] = (form == 0 ? "x" : "v") + std::to_string(group) + RS;
        std::string& body = keys.bodies[form];
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (i > 0)
                body += US;
            keys.starts[form].push_back(body.size());
            body += form == 0 ? tokens[i].text : trimLeadingZeros(tokens[i].text);
        }
        // This extra entry makes starts one longer than the token list, which is how keyWithoutRun
        // gets the token count back.
        keys.starts[form].push_back(body.size() + 1);
    }
    return keys;
}

// Token i is left out of its own key: "kick 1 oh" and "kick 2 oh" get the same key at position 1,
// and different ones at position 0.
std::vector<std::uint64_t> slotKeysOf(const Tokens& tokens, std::size_t limit)
{
    const std::size_t n = tokens.size();
    std::vector<std::uint64_t> w(n), prefix(n + 1, 0), suffix(n + 1, 0), keys;
    for (std::size_t k = 0; k < n; ++k)
        w[k] = fnv1a(trimLeadingZeros(tokens[k].text)) * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t k = 0; k < n; ++k)
        prefix[k + 1] = (prefix[k] ^ w[k]) * 0x100000001B3ull + k;
    for (std::size_t k = n; k-- > 0;)
        suffix[k] = (suffix[k + 1] ^ w[k]) * 0xC2B2AE3D27D4EB4Full + k;
    // The limit shortens only the result; the suffix hashes still cover the tokens beyond it.
    for (std::size_t i = 0; i < n && i < limit; ++i)
        keys.push_back((prefix[i] * 31 + suffix[i + 1]) ^ ((static_cast<std::uint64_t>(n) << 32) | i));
    return keys;
}

// Needs from <= to <= token count, as from indexes starts unchecked.
std::string keyWithoutRun(const TokenKeys& keys, std::size_t from, std::size_t to, int form)
{
    const std::string& body = keys.bodies[form];
    const auto& starts = keys.starts[form];
    const std::size_t n = starts.size() - 1;
    std::string key = keys.heads[form];
    if (from == to)
        return key + body;
    if (from > 0) {
        // Stops before the separator in front of the run, so a US is written back only if tokens
        // follow. Cutting token 1 of kick US 1 US oh copies 4 bytes, then resumes at offset 7.
        key.append(body, 0, starts[from] - 1);
        if (to < n) {
            key += US;
            key.append(body, starts[to]);
        }
    } else if (to < n) {
        key.append(body, starts[to]);
    }
    return key;
}

// Yields the same text as keyWithoutRun with form 1, without needing a TokenKeys. Separator and
// trimming must stay alike in both for their keys to match.
std::string numberKeyWithoutRun(std::uint64_t group, const Tokens& tokens, std::size_t from, std::size_t to)
{
    std::string key = "v" + std::to_string(group) + RS;
    bool first = true;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i >= from && i < to)
            continue;
        if (!first)
            key += US;
        key += trimLeadingZeros(tokens[i].text);
        first = false;
    }
    return key;
}

std::vector<std::size_t> findWordRun(const Tokens& tokens, const Words& words)
{
    if (words.empty())
        return {0};
    std::vector<std::size_t> found;
    // The sum on the left avoids the unsigned wrap a subtraction would give when there are more
    // words than tokens. Matches may overlap.
    for (std::size_t a = 0; a + words.size() <= tokens.size(); ++a) {
        bool equal = true;
        for (std::size_t k = 0; k < words.size() && equal; ++k)
            equal = tokens[a + k].text == words[k];
        if (equal)
            found.push_back(a);
    }
    return found;
}

PatternTable::PatternTable()
{
    // Reserves id 0 for the pattern without words.
    intern({});
}

std::int32_t PatternTable::intern(Words words)
{
    std::string key;
    // Ending each word with US keeps {"ab"} apart from {"a", "b"}.
    for (const std::string& word : words)
        key += word + US;
    // The new id is the size before the push, and the three vectors grow together, so one id
    // indexes them all.
    const auto [it, inserted] = ids.try_emplace(std::move(key), static_cast<std::int32_t>(patterns.size()));
    if (inserted) {
        patterns.push_back(std::move(words));
        examples1.emplace_back();
        examples0.emplace_back();
    }
    return it->second;
}

void PatternTable::offerExample(std::int32_t id, int side, const std::string& text)
{
    std::string& stored = (side == 1 ? examples1 : examples0)[static_cast<std::size_t>(id)];
    if (stored.empty() || text < stored)
        stored = text;
}

// Ties are broken by the words and not by the ids, which depend on the order of interning.
bool patternPairBefore(const PatternTable& table, const PatternPair& x, const PatternPair& y)
{
    if (x.count != y.count)
        return x.count > y.count;
    const auto& xa = table.words(static_cast<std::int32_t>(x.a));
    const auto& xb = table.words(static_cast<std::int32_t>(x.b));
    const auto& ya = table.words(static_cast<std::int32_t>(y.a));
    const auto& yb = table.words(static_cast<std::int32_t>(y.b));
    if (xa.size() + xb.size() != ya.size() + yb.size())
        return xa.size() + xb.size() < ya.size() + yb.size();
    if (xa != ya)
        return xa < ya;
    return xb < yb;
}

std::vector<WordSet> patternWordSets(const std::string& key, const std::vector<std::int64_t>& numbers)
{
    const std::size_t firstGs = key.find(GS);
    if (firstGs == std::string::npos)
        return {};
    Words words;
    std::string layer;
    std::size_t at = firstGs + 1;
    while (at <= key.size()) {
        const std::size_t end = std::min(key.find(GS, at), key.size());
        std::string field = key.substr(at, end - at);
        at = end + 1;
        const std::size_t lead = field.find_first_not_of(std::string{US, RS});
        field = lead == std::string::npos ? std::string() : field.substr(lead);
        if (field.empty() || !std::ranges::any_of(field, [](char c) { return isLetterByte(static_cast<unsigned char>(c)); }))
            continue;
        const std::size_t hash = field.find('#');
        if (hash == std::string::npos) {
            words.push_back(field);
            continue;
        }
        // A field may give two words, one from each side of the '#', unless the left side is a
        // layer word; the last layer word found wins.
        if (hash + 1 < field.size())
            words.push_back(field.substr(hash + 1));
        if (hash > 0) {
            const std::string before = field.substr(0, hash);
            if (layerWord(before))
                layer = before;
            else
                words.push_back(before);
        }
    }
    if (layer.empty()) {
        std::ranges::sort(words);
        return {{words, numbers.size()}};
    }
    // Numbers are grouped by their first character: layer "v" with 12, 17 and 3 gives one set with
    // "v1" of weight 2 and one with "v3" of weight 1.
    std::map<char, std::uint64_t> byFirst;
    for (const std::int64_t number : numbers)
        ++byFirst[std::to_string(number)[0]];
    std::vector<WordSet> sets;
    for (const auto& [c, count] : byFirst) {
        Words withLayer = words;
        withLayer.push_back(layer + c);
        std::ranges::sort(withLayer);
        sets.push_back({std::move(withLayer), count});
    }
    return sets;
}

} // namespace bt6::rooms
