/*
 * Learns which short word runs in direct names stand in for which runs in room names, and stores
 * the accepted pairs per pass and channel in run.rules. Names are indexed under what remains of
 * them once a run is cut out; a remainder that leads to one direct and one room with different
 * runs is evidence for that pair of runs. Pairs backed by at least two sample pairs are sorted by
 * preference, then filtered by wording, by how common they are in their groups and by conflicts
 * with rules accepted earlier. Direct and room runs are interned in one pattern table, so their
 * ids can be compared.
 */
#include "rooms/MatchRun.h"
#include "rooms/Vocabulary.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

// Holds the first sample and pattern that left a given key; a flag, once set, stays set and
// disqualifies the key. Cutting "a b" or "b a" out of "a b a" leaves "a" both times, so that one
// sample sets severalPatterns.
struct RunEntry {
    Pos sample = -1;
    std::int32_t pattern = 0;
    bool severalSamples = false;
    bool severalPatterns = false;
};
using RunIndex = std::unordered_map<std::string, RunEntry>;

void record(RunIndex& index, const std::string& key, Pos sample, std::int32_t pattern)
{
    const auto [it, inserted] = index.try_emplace(key, RunEntry{sample, pattern});
    if (inserted)
        return;
    if (it->second.sample != sample)
        it->second.severalSamples = true;
    else if (it->second.pattern != pattern)
        it->second.severalPatterns = true;
}

/// Every run of up to three tokens that leaves some token, under both key forms.
void indexRuns(MatchRun& run, const std::vector<Tokens>& passTokens, Pos sample, int exampleSide, RunIndex& index)
{
    const Tokens& tokens = passTokens[static_cast<std::size_t>(sample)];
    if (tokens.empty())
        return;
    const TokenKeys keys = makeTokenKeys(run.sample(sample).group, tokens);
    const std::string& name = run.sample(sample).name;
    // The empty run keeps the whole name as a key, which lets a name match another that has extra
    // words: direct "a b" and room "a b x" meet when "x" is cut, giving the pair (empty, "x").
    // Longer runs must be shorter than the name, so a one-token name contributes just the empty
    // run.
    std::vector<std::pair<std::size_t, std::size_t>> runs{{0, 0}};
    for (std::size_t length = 1; length <= 3; ++length)
        if (length < tokens.size())
            for (std::size_t j = 0; j + length <= tokens.size(); ++j)
                runs.emplace_back(j, j + length);
    for (const auto& [j, e] : runs) {
        if (j < e && isLayerNumberAt(tokens, j, e))
            continue;
        Words words;
        for (std::size_t k = j; k < e; ++k)
            words.push_back(tokens[k].text);
        const std::int32_t id = run.patternTable.intern(std::move(words));
        // The example is cut from the original name, from the start of the first token to the end
        // of the last, so it includes whatever separated them. The empty run has no text to show.
        if (j < e)
            run.patternTable.offerExample(
                id, exampleSide,
                name.substr(static_cast<std::size_t>(tokens[j].start),
                            static_cast<std::size_t>(tokens[e - 1].end - tokens[j].start)));
        // Both forms go into the same index. If they give the same key, the second record matches
        // the first in sample and pattern and sets no flag.
        for (const int form : {0, 1})
            record(index, keyWithoutRun(keys, j, e, form), sample, id);
    }
}

// Grades how a relates to b: 0 equal, 1 same words in another order, 2 a holds all of b and more,
// 3 some word shared, 4 nothing shared. It is not symmetric: {x, y} against {x} gives 2, while {x}
// against {x, y} gives 3. An empty b against a non-empty a gives 2, the reverse gives 4.
int compareWordLists(const Words& a, const Words& b)
{
    if (a == b)
        return 0;
    Words sa = a, sb = b;
    std::ranges::sort(sa);
    std::ranges::sort(sb);
    if (sa == sb)
        return 1;
    if (std::ranges::includes(sa, sb) && sa.size() > sb.size())
        return 2;
    for (const std::string& word : a)
        if (std::ranges::find(b, word) != b.end())
            return 3;
    return 4;
}

// A number or single letter is accepted only directly after a channel word, so one at the start of
// the run fails. Variation tokens fail too unless they are articulation words. An empty run
// passes, which allows rules that add or remove words.
bool passesWordTest(const Words& words)
{
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string& w = words[k];
        if (isAllDigits(w) || (w.size() == 1 && isLetterByte(static_cast<unsigned char>(w[0])))) {
            if (k == 0 || !isChannelWord(words[k - 1]))
                return false;
        } else if (isVariationToken(w) && !isArticulationWord(w)) {
            return false;
        }
    }
    return true;
}

// Detects a pair that swaps one number for another: two tokens of equal digit shape but different
// text, at any positions, neither being a channel token. Such a pair would join differently
// numbered samples.
bool renumbers(const Words& direct, const Words& room)
{
    for (std::size_t i = 0; i < direct.size(); ++i) {
        const std::string shape = digitShape(direct[i]);
        if (shape.empty())
            continue;
        for (std::size_t k = 0; k < room.size(); ++k)
            if (digitShape(room[k]) == shape && direct[i] != room[k] && !isChannelTokenAt(direct, i) &&
                !isChannelTokenAt(room, k))
                return true;
    }
    return false;
}

// Equal lists return false here, including two empty ones, so a pair whose sides differ just in
// channel tokens is not rejected by this test.
bool differsOnlyByLabels(const Words& o, const Words& s)
{
    if (o.size() != s.size() || o == s)
        return false;
    for (std::size_t i = 0; i < o.size(); ++i)
        if (o[i] != s[i] && !sameLabelKind(o[i], s[i]))
            return false;
    return true;
}

// A partial overlap (3) on either side is a conflict whatever the other side gives. Containment
// (2) on one side is a conflict unless the other side shares nothing (4). The same direct fragment
// with an unrelated room fragment gives 0 and 4, so both rules can stand.
bool conflictsWith(const Words& direct, const Words& room, const PatternTable& table, const LabelRule& q)
{
    const int a = compareWordLists(direct, table.words(q.directFragment));
    const int b = compareWordLists(room, table.words(q.roomFragment));
    if ((a == 2 || (b == 2 && a != 4)) && b != 4 && (a == 3 || b != 3))
        return true;
    return a == 3 || b == 3 || (a == 0 && b == 0);
}

/// Whether a pattern is carried by four fifths of a group's direct names (side 1) or of its bucket's rooms (side 0).
class CommonPatterns {
public:
    CommonPatterns(MatchRun& matchRun, const std::vector<Tokens>& tokens, std::int32_t channelNumber)
        : run(matchRun), passTokens(tokens), channel(channelNumber)
    {
    }

    bool isCommon(int side, std::uint64_t group, std::int32_t pattern)
    {
        // The channel is not part of the cache key because an instance serves one channel. The
        // token list is fixed per instance as well, so answers must not be reused across passes.
        const auto key = std::tuple{side, group, pattern};
        if (const auto it = cache.find(key); it != cache.end())
            return it->second;
        const std::vector<Pos>* samples = nullptr;
        if (side == 1) {
            if (const auto it = run.directsOfGroup.find(group); it != run.directsOfGroup.end())
                samples = &it->second;
        } else if (const auto it = run.buckets.find({group, channel}); it != run.buckets.end()) {
            samples = &it->second;
        }
        bool common = false;
        if (samples) {
            Words words = run.patternTable.words(pattern);
            std::ranges::sort(words);
            std::size_t counting = 0;
            for (const Pos p : *samples) {
                const Tokens& tokens = passTokens[static_cast<std::size_t>(p)];
                // Both window and pattern are sorted, so word order is ignored, but the words must
                // be adjacent. An empty pattern matches at once in any name, even one without
                // tokens. Adding on the left side avoids unsigned wraparound when the name is
                // shorter than the pattern.
                for (std::size_t at = 0; at + words.size() <= tokens.size(); ++at) {
                    Words window;
                    for (std::size_t k = 0; k < words.size(); ++k)
                        window.push_back(tokens[at + k].text);
                    std::ranges::sort(window);
                    if (window == words) {
                        ++counting;
                        break;
                    }
                }
            }
            // Integer form of four fifths, with a floor of three names: 4 of 5 passes (20 >= 20),
            // 3 of 4 fails (15 < 16), and 2 of 2 fails on the floor.
            common = 5 * counting >= 4 * samples->size() && counting >= 3;
        }
        cache.emplace(key, common);
        return common;
    }

private:
    MatchRun& run;
    const std::vector<Tokens>& passTokens;
    std::int32_t channel;
    std::map<std::tuple<int, std::uint64_t, std::int32_t>, bool> cache;
};

} // namespace

// True while no stage has left a result for the room: no pattern direct, no name decision, no
// articulation direct and no candidates. The value -1 marks an absent direct.
bool isUndecidedOpenRoom(MatchRun& run, Pos room)
{
    const OpenRoomVerdict& verdict = run.verdicts[room];
    return verdict.patternDirect == -1 && run.decisionState(room) == NameFit::None &&
           verdict.articulationDirect == -1 && verdict.candidates.empty();
}

void findLabelRules(MatchRun& run, int pass, const std::array<bool, 4>& channelFlags)
{
    if (!channelFlags[1] && !channelFlags[2] && !channelFlags[3])
        return;
    const std::vector<Tokens>& passTokens = pass == 0 ? run.tokens : run.splitTokens;
    // Directs do not depend on the channel, so their index is built once and reused for the three
    // room channels.
    RunIndex directIndex;
    for (Pos d = 0; d < static_cast<Pos>(run.n); ++d)
        if (run.isDirect(d))
            indexRuns(run, passTokens, d, 1, directIndex);

    for (std::int32_t w = 1; w <= 3; ++w) {
        if (!channelFlags[static_cast<std::size_t>(w)])
            continue;
        RunIndex roomIndex;
        for (Pos r = 0; r < static_cast<Pos>(run.n); ++r)
            if (run.sample(r).channel == w)
                indexRuns(run, passTokens, r, 0, roomIndex);

        // A set of sample pairs, because the same two names can meet under both key forms or
        // several keys and must count as one piece of evidence.
        std::map<std::pair<std::int32_t, std::int32_t>, std::set<std::pair<Pos, Pos>>> exchanges;
        for (const auto& [key, room] : roomIndex) {
            if (room.severalSamples || room.severalPatterns)
                continue;
            const auto direct = directIndex.find(key);
            if (direct == directIndex.end() || direct->second.severalSamples || direct->second.severalPatterns ||
                direct->second.pattern == room.pattern)
                continue;
            exchanges[{direct->second.pattern, room.pattern}].insert({direct->second.sample, room.sample});
        }
        std::vector<PatternPair> candidates;
        for (const auto& [patterns, pairs] : exchanges)
            if (pairs.size() >= 2)
                candidates.push_back({static_cast<std::uint32_t>(patterns.first),
                                      static_cast<std::uint32_t>(patterns.second), pairs.size()});
        // Order decides the outcome, since an accepted rule blocks later ones that conflict with
        // it. Ties keep the map's order by pattern id, which does not depend on the hash order of
        // roomIndex.
        std::ranges::stable_sort(candidates, [&](const PatternPair& a, const PatternPair& b) {
            return patternPairBefore(run.patternTable, a, b);
        });

        CommonPatterns common(run, passTokens, w);
        std::vector<LabelRule> accepted;
        for (const PatternPair& candidate : candidates) {
            const auto v = static_cast<std::int32_t>(candidate.a), r = static_cast<std::int32_t>(candidate.b);
            const Words& directWords = run.patternTable.words(v);
            const Words& roomWords = run.patternTable.words(r);
            if (!passesWordTest(directWords) || !passesWordTest(roomWords))
                continue;
            std::set<std::uint64_t> exchangeGroups;
            for (const auto& [direct, room] : exchanges[{v, r}])
                exchangeGroups.insert(run.sample(room).group);
            // One group with evidence for the pair but without both fragments being common in it
            // rejects the rule. Groups that have no bucket for this channel are not asked.
            bool commonEverywhere = true;
            for (const std::uint64_t g : exchangeGroups)
                if (run.buckets.contains({g, w}) && !(common.isCommon(1, g, v) && common.isCommon(0, g, r)))
                    commonEverywhere = false;
            if (!commonEverywhere)
                continue;
            LabelRule rule{v, r, candidate.count, false, false, {}};
            // The rule's groups come from all buckets of the channel, so it can also cover groups
            // that gave no evidence themselves.
            for (const auto& [key, rooms] : run.buckets)
                if (key.second == w && common.isCommon(1, key.first, v) && common.isCommon(0, key.first, r))
                    rule.groups.insert(key.first);
            if (!directWords.empty() && renumbers(directWords, roomWords))
                continue;
            const Words o = dropChannelTokens(directWords), s = dropChannelTokens(roomWords);
            if (differsOnlyByLabels(o, s))
                continue;
            if (std::ranges::any_of(accepted, [&](const LabelRule& q) {
                    return conflictsWith(directWords, roomWords, run.patternTable, q);
                }))
                continue;
            const auto allArticulation = [](const Words& words) { return std::ranges::all_of(words, isArticulationWord); };
            const auto anyArticulation = [](const Words& words) { return std::ranges::any_of(words, isArticulationWord); };
            // all_of is true for an empty list, hence the explicit emptiness checks. A pair made
            // wholly of articulation words on both sides is marked as such; one that mixes them
            // with other words, or has them on one side, is dropped and does not block later
            // candidates.
            if (!o.empty() && !s.empty() && allArticulation(o) && allArticulation(s))
                rule.articulation = true;
            else if (anyArticulation(directWords) || anyArticulation(roomWords))
                continue;
            accepted.push_back(std::move(rule));
        }
        // Replaces the earlier list for this pass and channel; channels whose flag is off keep
        // what they had.
        run.rules[pass][w] = std::move(accepted);
    }
}

} // namespace bt6::rooms
