/*
 * Proposes direct samples for open rooms by cutting a run of words out of the room's name and
 * looking for directs that share the words before and after it. A name is reduced once to tokens
 * and two hash chains, and an index per group leads from a chain to the directs that have it; the
 * tokens are then compared, so a hash collision cannot add a candidate. Tokens, indexes and word
 * sets stay cached in the run, so sample names must not change after their first use.
 */
#include "rooms/MatchRun.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

constexpr std::uint64_t prefixPrime = 0x100000001B3ull;
constexpr std::uint64_t suffixPrime = 0xC2B2AE3D27D4EB4Full;

const AffixIndex& affixIndexOf(MatchRun& run, std::uint64_t group)
{
    if (const auto it = run.affixIndexes.find(group); it != run.affixIndexes.end())
        return it->second;
    AffixIndex& index = run.affixIndexes[group];
    for (const Pos direct : run.directsOfGroup[group]) {
        const AffixTokens& chains = affixTokens(run, direct);
        for (std::size_t k = 1; k <= chains.tokens.size(); ++k) {
            index.prefixes[affixKey(k, chains.prefix[k])].push_back(direct);
            index.suffixes[affixKey(k, chains.suffix[k])].push_back(direct);
        }
    }
    return index;
}

} // namespace

const AffixTokens& affixTokens(MatchRun& run, Pos sample)
{
    auto& cached = run.affix[static_cast<std::size_t>(sample)];
    if (cached)
        return *cached;
    cached = std::make_unique<AffixTokens>();
    for (const NameToken& token : tokenizeName(run.sample(sample).name, true))
        cached->tokens.push_back(trimLeadingZeros(token.text));
    const std::size_t n = cached->tokens.size();
    cached->prefix.assign(n + 1, 0);
    cached->suffix.assign(n + 1, 0);
    // Entry k covers the first k tokens in `prefix` and the last k in `suffix`, the latter hashed
    // from the end inwards, so cutting a middle run needs no rehashing. Entry 0 stands for no
    // words at all.
    for (std::size_t k = 0; k < n; ++k) {
        cached->prefix[k + 1] = cached->prefix[k] * prefixPrime + 1 + fnv1a(cached->tokens[k]);
        cached->suffix[k + 1] = cached->suffix[k] * suffixPrime + 1 + fnv1a(cached->tokens[n - 1 - k]);
    }
    return *cached;
}

std::uint64_t affixKey(std::uint64_t count, std::uint64_t chain) { return count + chain * 0x9E3779B97F4A7C15ull; }

const std::unordered_set<std::string>& directVocabularyOf(MatchRun& run)
{
    if (!run.directVocabulary) {
        run.directVocabulary = std::make_unique<std::unordered_set<std::string>>();
        for (Pos p = 0; p < static_cast<Pos>(run.n); ++p)
            if (run.isDirect(p))
                for (const std::string& token : affixTokens(run, p).tokens)
                    run.directVocabulary->insert(token);
    }
    return *run.directVocabulary;
}

const std::unordered_set<std::string>& roomOnlyWords(MatchRun& run, std::uint64_t group, std::int32_t channel)
{
    if (const auto it = run.roomOnly.find({group, channel}); it != run.roomOnly.end())
        return it->second;
    std::vector<Pos> rooms, directs;
    for (Pos p = 0; p < static_cast<Pos>(run.n); ++p)
        if (run.sample(p).group == group) {
            if (run.sample(p).channel == channel)
                rooms.push_back(p);
            else if (run.sample(p).channel == 0)
                directs.push_back(p);
        }
    std::unordered_map<std::string, std::uint64_t> roomCounts, directCounts;
    std::unordered_map<std::uint64_t, std::string> slotToken;
    std::unordered_set<std::uint64_t> varyingSlots;
    std::vector<std::pair<std::uint64_t, const std::string*>> placed;
    for (const Pos room : rooms) {
        const AffixTokens& chains = affixTokens(run, room);
        const std::size_t n = chains.tokens.size();
        for (const std::string& token : std::set<std::string>(chains.tokens.begin(), chains.tokens.end()))
            ++roomCounts[token];
        for (std::size_t i = 0; i < n; ++i) {
            // A slot is one place in a name with given words around it: `kick room 01` and `kick
            // room 02` share the slot of their last word, so `01` and `02` are both marked as
            // varying and cannot count as room words.
            const std::uint64_t slot =
                (chains.prefix[i] * 31 + chains.suffix[n - 1 - i]) ^ ((static_cast<std::uint64_t>(n) << 32) | i);
            const auto [it, inserted] = slotToken.try_emplace(slot, chains.tokens[i]);
            if (!inserted && it->second != chains.tokens[i])
                varyingSlots.insert(slot);
            // The pointers stay good while more names are tokenized, because each cached token
            // list sits in its own heap object and is not changed again.
            placed.emplace_back(slot, &chains.tokens[i]);
        }
    }
    std::unordered_set<std::string> varying;
    for (const auto& [slot, token] : placed)
        if (varyingSlots.contains(slot))
            varying.insert(*token);
    for (const Pos direct : directs) {
        const auto& tokens = affixTokens(run, direct).tokens;
        for (const std::string& token : std::set<std::string>(tokens.begin(), tokens.end()))
            ++directCounts[token];
    }
    auto& words = run.roomOnly[{group, channel}];
    for (const auto& [token, count] : roomCounts) {
        const std::uint64_t inDirects = directCounts.contains(token) ? directCounts[token] : 0;
        // With 10 rooms and 8 directs a word must occur in at least 5 rooms and at most 1 direct,
        // since 2 * 4 is no longer below 8. The floor of 2 keeps a lone room from making all its
        // words room words.
        if (count >= 2 && 2 * count >= rooms.size() && !varying.contains(token) &&
            (inDirects == 0 || inDirects * 4 < directs.size()))
            words.insert(token);
    }
    return words;
}

void affixCandidatesOf(const AffixTokens& room, std::size_t prefix, std::size_t suffix, const AffixIndex& index,
                       const MatchRun& run, std::vector<Pos>& out)
{
    const std::vector<Pos>* prefixList = nullptr;
    const std::vector<Pos>* suffixList = nullptr;
    if (prefix > 0) {
        const auto it = index.prefixes.find(affixKey(prefix, room.prefix[prefix]));
        if (it == index.prefixes.end())
            return;
        prefixList = &it->second;
    }
    if (suffix > 0) {
        const auto it = index.suffixes.find(affixKey(suffix, room.suffix[suffix]));
        if (it == index.suffixes.end())
            return;
        suffixList = &it->second;
    }
    const std::vector<Pos>* list = prefixList;
    if (prefix == 0 || (suffixList && suffixList->size() < prefixList->size()))
        list = suffixList;
    if (!list)
        return;
    const std::size_t n = room.tokens.size();
    for (const Pos direct : *list) {
        // The direct's tokens can be read without a null check because it got into the index by
        // being tokenized.
        const auto& tokens = run.affix[static_cast<std::size_t>(direct)]->tokens;
        const std::size_t m = tokens.size();
        // Equal counts are allowed: the direct then has nothing where the room has its marked run.
        // With fewer words the two sides would overlap.
        if (m < prefix + suffix)
            continue;
        if (std::equal(room.tokens.begin(), room.tokens.begin() + static_cast<std::ptrdiff_t>(prefix), tokens.begin()) &&
            std::equal(room.tokens.begin() + static_cast<std::ptrdiff_t>(n - suffix), room.tokens.end(),
                       tokens.begin() + static_cast<std::ptrdiff_t>(m - suffix)))
            out.push_back(direct);
    }
}

void findAffixCandidates(MatchRun& run, const Bucket& bucket)
{
    const AffixIndex& index = affixIndexOf(run, bucket.group);
    const auto& vocabulary = directVocabularyOf(run);
    const auto& roomOnlySet = roomOnlyWords(run, bucket.group, bucket.channel);
    for (const Pos room : bucket.rooms) {
        if (!run.isOpen[static_cast<std::size_t>(room)])
            continue;
        const AffixTokens& chains = affixTokens(run, room);
        const std::size_t n = chains.tokens.size();
        // Pass 0 marks words that no direct of any group uses, pass 1 the room words of this group
        // and channel; their results are kept apart.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<Pos> found;
            const auto marked = [&](std::size_t k) {
                return pass == 0 ? !vocabulary.contains(chains.tokens[k]) : roomOnlySet.contains(chains.tokens[k]);
            };
            for (std::size_t a = 0; a < n;) {
                if (!marked(a)) {
                    ++a;
                    continue;
                }
                std::size_t b = a;
                while (b < n && marked(b))
                    ++b;
                // For `snare far mic 03` with `far` and `mic` marked, a is 1 and b is 3, so one
                // word is matched on either side. A run that fills the whole name leaves nothing
                // to match and is skipped.
                if (a > 0 || b < n)
                    affixCandidatesOf(chains, a, n - b, index, run, found);
                a = b;
            }
            // Two marked runs of one name can lead to the same direct.
            std::ranges::sort(found);
            found.erase(std::unique(found.begin(), found.end()), found.end());
            if (!found.empty())
                run.affixCandidates[pass][room] = std::move(found);
        }
    }
}

} // namespace bt6::rooms
