/*
 * Builds the list of rooms that still need a decision, each with a short, ranked choice of directs
 * from its group. Rooms are taken in channel and name order. For each one, an inverted word index
 * finds directs that share words, a cheap bound orders them, and the costlier ordered similarity
 * is computed only until no later direct can enter the best ones. Indexes are built on first use
 * and shared between rooms, including their scratch counters, so each room must leave those
 * cleared.
 */
#include "rooms/MatchRun.h"
#include "rooms/WordSimilarity.h"

#include <algorithm>
#include <queue>

namespace bt6::rooms {
namespace {

constexpr std::size_t fewestOthers = 8;
constexpr std::size_t mostAlternatives = 32;

// Without a fragment the words come from the name after stripMicWords; with one, they are the
// tokens outside its first occurrence, or all tokens if it does not occur. Leading zeros go in
// both cases, so that 07 and 7 compare as the same word.
Words similarityWords(const MatchRun& run, Pos sample, const Words* fragment)
{
    Words words;
    if (!fragment) {
        const std::string stripped = stripMicWords(run.sample(sample).name);
        // The text is split at single blanks, so two blanks in a row would yield an empty word.
        // The second condition keeps an empty name from yielding one.
        for (std::size_t start = 0; start <= stripped.size() && !stripped.empty();) {
            const std::size_t blank = std::min(stripped.find(' ', start), stripped.size());
            words.push_back(trimLeadingZeros(stripped.substr(start, blank - start)));
            start = blank + 1;
        }
        return words;
    }
    const Tokens& tokens = run.tokensOf(sample);
    const auto runs = findWordRun(tokens, *fragment);
    // When the fragment is not found, both ends lie past the last token and the loop below removes
    // nothing.
    const std::size_t from = runs.empty() ? tokens.size() : runs.front();
    const std::size_t to = runs.empty() ? tokens.size() : from + fragment->size();
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (i < from || i >= to)
            words.push_back(trimLeadingZeros(tokens[i].text));
    return words;
}

/// The words of a group's direct samples, with their postings and their places in name order.
struct GroupWordIndex {
    std::vector<Pos> directs;
    std::vector<Words> words;
    // For each word, the directs that contain it and how often, as (k, count).
    std::unordered_map<std::string, std::vector<std::pair<std::uint32_t, std::uint32_t>>> postings;
    std::unordered_map<Pos, std::uint32_t> numberOf;
    // Rank of each direct in name order, used to break ties without comparing names again.
    std::vector<std::uint32_t> place;
    // Scratch space for the room being handled. Both vectors must be all zero and false again
    // before the next room uses this index.
    std::vector<std::uint32_t> shared;
    std::vector<bool> touched;
};

class PendingLister {
public:
    explicit PendingLister(MatchRun& matchRun) : run(matchRun) {}

    void list()
    {
        std::vector<Pos> pending;
        // A room with any offer is left out, even if a reason is recorded for it.
        for (Pos p = 0; p < static_cast<Pos>(run.n); ++p)
            if (run.isRoom(p) && !run.offers.contains(p) && (run.reasons.contains(p) || run.isOpen[static_cast<std::size_t>(p)]))
                pending.push_back(p);
        std::ranges::sort(pending, [&](Pos a, Pos b) {
            if (run.sample(a).channel != run.sample(b).channel)
                return run.sample(a).channel < run.sample(b).channel;
            return sampleOrderBefore(run, a, b);
        });
        for (const Pos room : pending) {
            const auto reason = run.reasons.find(room);
            run.result.pending.push_back({run.sample(room).uid, run.sample(room).channel, run.sample(room).group,
                                          reason == run.reasons.end() ? Why::NoNameFits : reason->second,
                                          candidatesOf(room)});
        }
    }

private:
    GroupWordIndex& indexFor(std::uint64_t group, const LabelRule* rule)
    {
        // The flag keeps a rule whose fragment number is 0 apart from no rule at all, since the
        // two give different words.
        const auto key = std::tuple{group, rule ? rule->directFragment : 0, rule != nullptr};
        if (const auto it = indexes.find(key); it != indexes.end())
            return it->second;
        // References into the map stay valid when further indexes are added.
        GroupWordIndex& index = indexes[key];
        index.directs = run.directsOfGroup[group];
        const Words* fragment = rule ? &run.patternTable.words(rule->directFragment) : nullptr;
        for (std::uint32_t k = 0; k < index.directs.size(); ++k) {
            index.numberOf[index.directs[k]] = k;
            index.words.push_back(similarityWords(run, index.directs[k], fragment));
            std::map<std::string, std::uint32_t> counts;
            for (const std::string& word : index.words.back())
                ++counts[word];
            // Each direct enters a word's postings once, so their length is the number of directs
            // with that word, which the stop limit relies on.
            for (const auto& [word, count] : counts)
                index.postings[word].emplace_back(k, count);
        }
        std::vector<std::uint32_t> order(index.directs.size());
        for (std::uint32_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::ranges::sort(order, [&](std::uint32_t a, std::uint32_t b) {
            return sampleOrderBefore(run, index.directs[a], index.directs[b]);
        });
        index.place.resize(order.size());
        // Turns the sorted order around: order gives the k at a rank, place gives the rank of a k.
        for (std::uint32_t i = 0; i < order.size(); ++i)
            index.place[order[i]] = i;
        index.shared.assign(order.size(), 0);
        index.touched.assign(order.size(), false);
        return index;
    }

    /// The room of a name pair that holds the slot, or -1; -2 when a trusted source holds it.
    Pos slotHolder(Uid direct, std::int32_t channel) const
    {
        // A slot is one direct in one channel, so the same direct can still be free for a room of
        // another channel.
        const auto it = run.taken.find({direct, channel});
        if (it == run.taken.end())
            return -1;
        const auto offers = run.offers.find(it->second);
        // The holder must have been offered this very direct by name; a name pair with a different
        // direct does not make the slot contestable.
        if (offers != run.offers.end())
            for (const auto& [d, source] : offers->second)
                if (run.sample(d).uid == direct && (source == PairSource::SameName || source == PairSource::NameKey))
                    return it->second;
        return -2;
    }

    // Returns the tentative direct first, then recorded alternatives, then the most similar
    // others. A group without directs gives an empty list.
    std::vector<Candidate> candidatesOf(Pos room)
    {
        const std::uint64_t group = run.sample(room).group;
        const std::int32_t channel = run.sample(room).channel;
        if (run.directsOfGroup[group].empty())
            return {};
        // The direct of a decision that settled on one, or else the former name pair if a check
        // held the room. It is later marked as fitting.
        std::optional<Pos> tentative;
        if (const auto decision = run.decisions.find(room);
            decision != run.decisions.end() && decision->second.state == NameFit::One)
            tentative = decision->second.direct;
        else if (const auto former = run.formerNamePair.find(room);
                 former != run.formerNamePair.end() && run.heldByCheck.contains(room))
            tentative = former->second;
        PosSet candidateSet;
        // An explicit candidate set replaces the decision's candidates; the two are not merged.
        if (const auto it = run.candidateSets.find(room); it != run.candidateSets.end())
            candidateSet = it->second;
        else if (const auto decision = run.decisions.find(room); decision != run.decisions.end())
            candidateSet = decision->second.candidates;
        static const PosSet noAlternatives;
        const auto recorded = run.recordedAlternatives.find(room);
        const PosSet& alternatives = recorded == run.recordedAlternatives.end() ? noAlternatives : recorded->second;

        // For a pattern fit from pass 0, the rule's fragments are taken out of both names, so that
        // the comparison rests on what the rule leaves open.
        const LabelRule* rule = nullptr;
        if (const auto reason = run.reasons.find(room); reason != run.reasons.end() && reason->second == Why::PatternFit)
            if (const auto verdict = run.verdicts.find(room); verdict != run.verdicts.end() && verdict->second.pass == 0)
                rule = &run.rules[0][channel][verdict->second.rule];
        const Words roomWords = similarityWords(run, room, rule ? &run.patternTable.words(rule->roomFragment) : nullptr);
        GroupWordIndex& index = indexFor(group, rule);

        // A word found in more directs than this is too common to search by: the limit is 16 in a
        // group of 40 and 50 in a group of 200.
        const std::size_t stopLimit = std::max<std::size_t>(16, index.directs.size() / 4);
        std::map<std::string, std::uint32_t> counts;
        for (const std::string& word : roomWords)
            ++counts[word];
        std::vector<std::uint32_t> touchedList;
        const auto touch = [&](std::uint32_t k) {
            if (!index.touched[k]) {
                index.touched[k] = true;
                touchedList.push_back(k);
            }
        };
        // Occurrences of words over the limit are not looked up per direct but added to every
        // bound below. A direct that shares only such words is not reached unless it is a
        // candidate or the tentative one.
        std::uint32_t skipped = 0;
        for (const auto& [word, c] : counts) {
            const auto postings = index.postings.find(word);
            if (postings == index.postings.end())
                continue;
            if (postings->second.size() > stopLimit) {
                skipped += c;
                continue;
            }
            for (const auto& [k, d] : postings->second) {
                touch(k);
                // Repeated words count as often as both names have them: three times here and
                // twice there adds 2.
                index.shared[k] += std::min(c, d);
            }
        }
        // Candidates and the tentative direct are compared even if they share no word with the
        // room.
        for (const Pos d : candidateSet)
            if (const auto it = index.numberOf.find(d); it != index.numberOf.end())
                touch(it->second);
        if (tentative)
            if (const auto it = index.numberOf.find(*tentative); it != index.numberOf.end())
                touch(it->second);

        struct Entry {
            double bound;
            std::uint32_t k;
        };
        // The heap yields the highest bound first and, among equals, the earlier name.
        const auto lower = [&](const Entry& a, const Entry& b) {
            return a.bound != b.bound ? a.bound < b.bound : index.place[a.k] > index.place[b.k];
        };
        std::priority_queue<Entry, std::vector<Entry>, decltype(lower)> heap(lower);
        const std::size_t n = roomWords.size();
        for (const std::uint32_t k : touchedList) {
            const std::size_t m = index.words[k].size();
            // Twice the possible common words over the total, with the skipped words counted as if
            // shared. For 4 and 5 words with 2 shared and 1 skipped this is 2 * 3 / 9, about 0.67.
            // The early stop below needs it never to be less than the real similarity.
            const double bound =
                n == 0 || m == 0 ? 0.0
                                 : 2.0 * static_cast<double>(std::min({n, m, std::size_t{index.shared[k]} + skipped})) /
                                       static_cast<double>(n + m);
            heap.push({bound, k});
            // Clears the scratch entry as soon as its bound is known, since a later room may use
            // the same index.
            index.shared[k] = 0;
            index.touched[k] = false;
        }

        std::vector<Candidate> evaluated;
        // Gives no value for a direct whose slot is not held by a name pair, or whose weight is 0
        // unless it is a candidate or tentative. A slot that a name pair holds is still listed,
        // with that room's uid beside it; 0 stands for a free slot.
        const auto evaluate = [&](std::uint32_t k) {
            const Pos d = index.directs[k];
            const Pos holder = slotHolder(run.sample(d).uid, channel);
            if (holder == -2)
                return std::optional<double>{};
            const double weight = orderedWordSimilarity(roomWords, index.words[k]);
            const bool isTentative = tentative && *tentative == d;
            if (weight <= 0.0 && !candidateSet.contains(d) && !isTentative)
                return std::optional<double>{};
            evaluated.push_back({run.sample(d).uid, weight, holder >= 0 ? run.sample(holder).uid : 0, isTentative});
            return std::optional{weight};
        };

        std::vector<Entry> order;
        while (!heap.empty()) {
            order.push_back(heap.top());
            heap.pop();
        }
        std::vector<bool> handled(order.size(), false);
        std::size_t acceptedTentative = 0;
        // The tentative direct and the recorded alternatives are evaluated first and whatever
        // their bound, so the early stop cannot lose them.
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Pos d = index.directs[order[i].k];
            const bool isTentative = tentative && *tentative == d;
            if (!isTentative && !alternatives.contains(d))
                continue;
            handled[i] = true;
            if (evaluate(order[i].k) && isTentative)
                acceptedTentative = 1;
        }
        // An accepted tentative direct takes one of the eight places and leaves seven.
        // Alternatives have their own limit and take none.
        const std::size_t others = std::max(fewestOthers, acceptedTentative) - acceptedTentative;
        std::vector<std::pair<double, std::uint32_t>> best; // (weight, k)
        const auto worst = [&] {
            return std::ranges::min_element(best, [&](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first : index.place[a.second] > index.place[b.second];
            });
        };
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (handled[i])
                continue;
            // The order falls by bound, so once the worst kept weight beats the next bound,
            // nothing further can enter. On a tie the earlier name wins, which matches the final
            // sort. With the worst at 0.6 and the next bound at 0.5, the loop ends.
            if (best.size() >= others && !best.empty()) {
                const auto w = worst();
                if (w->first > order[i].bound ||
                    (w->first == order[i].bound && index.place[w->second] < index.place[order[i].k]))
                    break;
            }
            if (const auto weight = evaluate(order[i].k)) {
                best.emplace_back(*weight, order[i].k);
                // The displaced direct stays in evaluated and is cut by the count at the end.
                if (best.size() > others)
                    best.erase(worst());
            }
        }

        // The lookup is dereferenced unchecked, which holds because these uids were read from
        // samples in evaluate.
        const auto positionOf = [&](Uid uid) { return *sampleIndexOf(run.uidIndex, uid); };
        // The tentative direct is never counted as an alternative, even when it was recorded as
        // one, so it cannot use up that limit.
        const auto isAlternative = [&](const Candidate& c) { return !c.fits && alternatives.contains(positionOf(c.direct)); };
        std::ranges::stable_sort(evaluated, [&](const Candidate& a, const Candidate& b) {
            if (a.fits != b.fits)
                return a.fits;
            if (isAlternative(a) != isAlternative(b))
                return isAlternative(a);
            if (a.weight != b.weight)
                return a.weight > b.weight;
            return sampleOrderBefore(run, positionOf(a.direct), positionOf(b.direct));
        });
        std::vector<Candidate> kept;
        std::size_t alternativesTaken = 0, othersTaken = 0;
        // The limits work on the sorted list, so what they cut are the weakest of each kind.
        for (Candidate& candidate : evaluated) {
            if (candidate.fits)
                kept.push_back(candidate);
            else if (isAlternative(candidate)) {
                if (alternativesTaken++ < mostAlternatives)
                    kept.push_back(candidate);
            } else if (othersTaken++ < others) {
                kept.push_back(candidate);
            }
        }
        return kept;
    }

    MatchRun& run;
    std::map<std::tuple<std::uint64_t, std::int32_t, bool>, GroupWordIndex> indexes;
};

} // namespace

void listPendingRooms(MatchRun& run)
{
    PendingLister(run).list();
}

} // namespace bt6::rooms
