#pragma once

#include "rooms/NameParsing.h"

#include <unordered_map>

// Text keys of a sample's tokens with one run of tokens cut out, and the table that gives each run of words (a
// pattern) a small id for one run of the matcher.
namespace bt6::rooms {

constexpr char RS = '\x1E'; ///< ends the head of a key
constexpr char US = '\x1F'; ///< separates tokens
constexpr char GS = '\x1D'; ///< separates the fields of a number key
constexpr char FS = '\x1C'; ///< separates the channel of a rule key

/// Form 0 is the raw token texts, form 1 the same without leading zeros.
struct TokenKeys {
    std::string heads[2];
    std::string bodies[2];
    std::vector<std::uint64_t> starts[2]; ///< each token's offset in its body, then the body's length plus one
};

constexpr std::uint64_t fnv1a(std::string_view text)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return hash;
}

TokenKeys makeTokenKeys(std::uint64_t group, const Tokens& tokens);

/// A key for each token position of a name (at most `limit`) from the token count, the position and the tokens
/// before and after it: two positions with equal keys are the same slot of alike names.
std::vector<std::uint64_t> slotKeysOf(const Tokens& tokens, std::size_t limit = SIZE_MAX);
std::string keyWithoutRun(const TokenKeys& keys, std::size_t from, std::size_t to, int form);
std::string numberKeyWithoutRun(std::uint64_t group, const Tokens& tokens, std::size_t from, std::size_t to);
/// Every position at which the token texts continue with the words; a single 0 for no words.
std::vector<std::size_t> findWordRun(const Tokens& tokens, const Words& words);

class PatternTable {
public:
    PatternTable();
    std::int32_t intern(Words words);
    /// Keeps the bytewise smallest text for the id and side (1 the direct names, 0 the room names).
    void offerExample(std::int32_t id, int side, const std::string& text);

    const Words& words(std::int32_t id) const { return patterns[static_cast<std::size_t>(id)]; }
    const std::string& example(std::int32_t id, int side) const
    {
        return (side == 1 ? examples1 : examples0)[static_cast<std::size_t>(id)];
    }

private:
    std::unordered_map<std::string, std::int32_t> ids;
    std::vector<Words> patterns;
    std::vector<std::string> examples1, examples0;
};

struct PatternPair {
    std::uint32_t a = 0, b = 0; ///< direct and room pattern ids
    std::uint64_t count = 0;
};

bool patternPairBefore(const PatternTable& table, const PatternPair& x, const PatternPair& y);

struct WordSet {
    Words words; ///< sorted bytewise
    std::uint64_t weight = 0;
};

std::vector<WordSet> patternWordSets(const std::string& key, const std::vector<std::int64_t>& numbers);

} // namespace bt6::rooms
