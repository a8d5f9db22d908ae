/*
 * Builds reduced "loose" keys so that direct and room names can meet although their channel words,
 * common words or fillers differ. Statistics over a whole channel and repeat counts within a
 * bucket decide which words may be dropped; looseKey applies them token by token. Directs are
 * indexed under several key variants, while a room gets a single key to look up.
 * prepareLooseTables ties this together, and its order matters because each table it fills is read
 * by the next steps.
 */
#include "rooms/MatchRun.h"
#include "rooms/Vocabulary.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

// Doubling the count avoids rounding: 2 of 3 passes (4 >= 3), 1 of 3 does not (2 < 3).
bool atLeastHalf(std::uint64_t count, std::uint64_t of) { return 2 * count >= of; }

// Counts names, not occurrences: a word counts once per name, and separately as a repeat if that
// name has it twice or more. Tokens with a channel stem are counted by stem, once per name, yet
// their full text still enters allWords.
SideWordStats sideStats(MatchRun& run, const std::vector<Pos>& names)
{
    SideWordStats side;
    side.nameCount = names.size();
    std::map<std::string, std::uint64_t> nameCounts, repeatCounts;
    for (const Pos p : names) {
        std::map<std::string, int> counts;
        std::set<std::string> channelWords;
        for (const NameToken& token : run.tokensOf(p)) {
            const std::string word = trimLeadingZeros(token.text);
            side.allWords.insert(word);
            const std::string stem = channelStem(token.text);
            if (stem.empty())
                ++counts[word];
            else
                channelWords.insert(stem);
        }
        for (const auto& [word, count] : counts) {
            ++nameCounts[word];
            if (count >= 2)
                ++repeatCounts[word];
        }
        for (const std::string& word : channelWords)
            ++side.channelWordCounts[word];
    }
    // Grade 2 means the word is doubled in at least two names and half of the side; grade 1 means
    // it is merely present that widely. Among 4 names, a word found in 3 and doubled in 2 gets
    // grade 2, since 2 * 2 >= 4.
    for (const auto& [word, count] : nameCounts) {
        const std::uint64_t repeats = repeatCounts.contains(word) ? repeatCounts[word] : 0;
        if (repeats >= 2 && atLeastHalf(repeats, side.nameCount))
            side.commonWords[word] = 2;
        else if (count >= 2 && atLeastHalf(count, side.nameCount))
            side.commonWords[word] = 1;
    }
    side.varyingWords = varyingWords(run, names);
    return side;
}

// Grades words within a bucket with a fixed threshold of two names and no share of the total. It
// is called for directs and then for rooms on the same map, and max keeps the higher grade of the
// two.
void countRepeats(const MatchRun& run, const std::vector<Pos>& names, std::map<std::string, int>& grades)
{
    std::map<std::string, int> present, repeated;
    for (const Pos p : names) {
        std::map<std::string, int> counts;
        for (const NameToken& token : run.tokensOf(p))
            if (channelStem(token.text).empty())
                ++counts[trimLeadingZeros(token.text)];
        for (const auto& [word, count] : counts) {
            ++present[word];
            if (count > 1)
                ++repeated[word];
        }
    }
    for (const auto& [word, count] : present) {
        int grade = count >= 2 ? 1 : 0;
        if (repeated[word] >= 2)
            grade = 2;
        if (grade > 0)
            grades[word] = std::max(grades[word], grade);
    }
}

// Returns the digit width that direct names normally use, or 0 when there is none. At least one
// number with a leading zero is required, since otherwise equal widths may be chance. Names whose
// numbers have mixed widths count in the total but support no width.
std::size_t paddedNumberWidth(const MatchRun& run, const std::vector<Pos>& directs)
{
    bool padded = false;
    std::size_t withDigits = 0;
    std::map<std::size_t, std::size_t> shared;
    for (const Pos p : directs) {
        std::set<std::size_t> lengths;
        for (const NameToken& token : run.tokensOf(p))
            if (isAllDigits(token.text)) {
                lengths.insert(token.text.size());
                padded = padded || (token.text.size() > 1 && token.text[0] == '0');
            }
        if (lengths.empty())
            continue;
        ++withDigits;
        if (lengths.size() == 1)
            ++shared[*lengths.begin()];
    }
    if (!padded)
        return 0;
    // With 5 numbered names of which 4 use two digits throughout, 5 * 4 >= 4 * 5 holds and the
    // result is 2. At most one width can reach four fifths, so the loop order does not matter.
    for (const auto& [length, count] : shared)
        if (length > 1 && count > 2 && 5 * count >= 4 * withDigits)
            return length;
    return 0;
}

} // namespace

// Computed on first request per channel and then reused, so tokens must be final before the first
// call. The names come from all groups, not just one bucket. Side 0 holds the directs, side 1 the
// rooms of the channel.
const ChannelWordStats& channelWordStats(MatchRun& run, std::int32_t channel)
{
    if (const auto it = run.stats.find(channel); it != run.stats.end())
        return it->second;
    std::vector<Pos> directs, rooms;
    for (Pos p = 0; p < static_cast<Pos>(run.n); ++p) {
        if (run.sample(p).channel == 0)
            directs.push_back(p);
        else if (run.sample(p).channel == channel)
            rooms.push_back(p);
    }
    ChannelWordStats& stats = run.stats[channel];
    stats.sides[0] = sideStats(run, directs);
    stats.sides[1] = sideStats(run, rooms);
    return stats;
}

// Tells whether a word carries meaning that must stay in the key. Answers are cached per bucket,
// so the protected sets and bucket.stats must be in place before the first call; later changes to
// them would go unnoticed.
bool isKeptWord(Bucket& bucket, const std::string& word)
{
    if (const auto it = bucket.keptCache.find(word); it != bucket.keptCache.end())
        return it->second;
    bool kept = bucket.protectedDirect.contains(word) || bucket.protectedRoom.contains(word) ||
                bucket.stats->sides[0].varyingWords.contains(word) || bucket.stats->sides[1].varyingWords.contains(word);
    // A variation word is also kept if it is a copy word or occurs on both sides of the channel.
    // Plain numbers are excluded here and are kept only through the protected or varying sets.
    if (!kept)
        kept = isVariationToken(word) && !isAllDigits(word) &&
               (isCopyWord(word) ||
                (bucket.stats->sides[0].allWords.contains(word) && bucket.stats->sides[1].allWords.contains(word)));
    bucket.keptCache.emplace(word, kept);
    return kept;
}

// Reduces a name to the words that should tell it apart. Tokens are marked rather than erased,
// because the filler step needs the original positions. When flags is given, it reports which
// other options could change the key.
std::string looseKey(MatchRun& run, Bucket& bucket, Pos sample, int side, LooseOptions options, LooseFlags* flags)
{
    const Tokens& tokens = run.tokensOf(sample);
    const std::size_t n = tokens.size();
    std::vector<std::string> keys(n);
    std::vector<bool> dropped(n, false), channelMarked(n, false);
    std::map<std::string, int> seen;
    const StemProfiles& profiles = side == 0 ? bucket.profile->first : bucket.profile->second;
    for (std::size_t p = 0; p < n; ++p) {
        const std::string& text = tokens[p].text;
        const std::string w = channelStem(text);
        const bool isProtected = !w.empty() && (bucket.protectedDirect.contains(w) || bucket.protectedRoom.contains(w));
        if (flags && isProtected)
            flags->protectedChannel = true;
        if (w.empty() || (isProtected && !options.protectedAsChannel)) {
            keys[p] = trimLeadingZeros(text);
            // Drops as many leading copies of a word as its grade says and keeps any further ones.
            // With grade 1, "a a" loses the first "a" and keeps the second, so it still differs
            // from a name with a single "a".
            const int earlier = seen[keys[p]]++;
            if (!isKeptWord(bucket, keys[p]))
                if (const auto grade = bucket.repeatGrades.find(keys[p]); grade != bucket.repeatGrades.end())
                    dropped[p] = earlier < grade->second;
            continue;
        }
        const auto profile = profiles.find(w);
        const Follower state = profile == profiles.end() ? Follower::Nothing : profile->second.state;
        // The number after a channel word stays in the key if it varies and so distinguishes
        // samples. SameSuffix can be read both ways; the option selects the reading that keeps the
        // number.
        const bool keepsNumber = state == Follower::Varies || (options.eitherWayAsTwo && state == Follower::SameSuffix);
        if (state == Follower::SameSuffix && flags)
            flags->eitherWay = true;
        channelMarked[p] = true;
        if (text == w) {
            dropped[p] = true;
            // A separate number or letter after the bare channel word goes with it, and the extra
            // increment stops the loop from handling it again as an ordinary word. If the number
            // is to be kept, the next token takes the normal path instead.
            if (!keepsNumber && p + 1 < n && isNumberOrLetter(tokens[p + 1].text)) {
                dropped[p + 1] = true;
                channelMarked[p + 1] = true;
                ++p;
            }
        } else if (keepsNumber) {
            // The number is attached to the stem, so only the part after the stem enters the key.
            // The token still counts as channel marked, which protects it from the filler step.
            keys[p] = trimLeadingZeros(text.substr(w.size()));
        } else {
            dropped[p] = true;
        }
    }
    // Fillers are ordinary words directly beside a run of channel tokens. The search also runs
    // when just flags is set, so that the caller learns of a filler without having it dropped.
    // Numbers, single letters and kept words are never fillers.
    if ((options.dropFillers || flags) && n > 0) {
        const auto examine = [&](std::size_t q) {
            if (channelMarked[q] || dropped[q] || isAllDigits(tokens[q].text) ||
                (tokens[q].text.size() == 1 && isLetterByte(static_cast<unsigned char>(tokens[q].text[0]))))
                return;
            if (!isKeptWord(bucket, keys[q].empty() ? trimLeadingZeros(tokens[q].text) : keys[q])) {
                if (flags)
                    flags->filler = true;
                if (options.dropFillers)
                    dropped[q] = true;
            }
        };
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        for (std::size_t p = 0; p < n;) {
            if (!channelMarked[p]) {
                ++p;
                continue;
            }
            std::size_t end = p;
            while (end < n && channelMarked[end])
                ++end;
            runs.emplace_back(p, end);
            p = end;
        }
        for (const auto& [from, to] : runs) {
            if (from > 0)
                examine(from - 1);
            if (to < n)
                examine(to);
        }
    }
    // The separator follows each word, so that "ab", "c" and "a", "bc" give different keys.
    std::string key;
    for (std::size_t p = 0; p < n; ++p)
        if (!dropped[p])
            key += keys[p] + US;
    return key;
}

// The first key uses default options and fills the flags; a variant is built only when a flag
// shows that its option may matter. Variants that come out equal are not added twice.
std::vector<std::string> looseKeyVariants(MatchRun& run, Bucket& bucket, Pos direct)
{
    LooseFlags flags;
    std::vector<std::string> keys{looseKey(run, bucket, direct, 0, {}, &flags)};
    const auto add = [&](LooseOptions options) {
        std::string key = looseKey(run, bucket, direct, 0, options, nullptr);
        if (std::ranges::find(keys, key) == keys.end())
            keys.push_back(std::move(key));
    };
    // The options are set by position: number kept for the two-way case, fillers dropped,
    // protected words treated as channel words. Reordering the fields of LooseOptions would
    // silently change these calls.
    if (flags.filler)
        add({false, true, false});
    if (flags.eitherWay)
        add({true, false, false});
    if (flags.eitherWay && flags.filler)
        add({true, true, false});
    if (flags.protectedChannel)
        add({false, false, true});
    return keys;
}

// Marks a name as unusual for its side if it misses any word that at least half of the side's
// names carry. Such words are dropped from keys, so their absence would otherwise not show.
bool lacksCommonWords(MatchRun& run, const Bucket& bucket, Pos sample, int side)
{
    const Tokens& tokens = run.tokensOf(sample);
    // With a padded width of 2, a direct containing "7" is unusual while one with "07" is not.
    // Room names are not held to this width.
    if (side == 0 && bucket.paddedWidth > 0)
        for (const NameToken& token : tokens)
            if (isAllDigits(token.text) && token.text.size() < bucket.paddedWidth)
                return true;
    if (bucket.droppable[side].empty() && bucket.commonChannel[side].empty())
        return false;
    std::set<std::string> words, channelWords;
    for (const NameToken& token : tokens) {
        words.insert(trimLeadingZeros(token.text));
        if (std::string stem = channelStem(token.text); !stem.empty())
            channelWords.insert(std::move(stem));
    }
    return std::ranges::any_of(bucket.droppable[side], [&](const std::string& w) { return !words.contains(w); }) ||
           std::ranges::any_of(bucket.commonChannel[side], [&](const std::string& w) { return !channelWords.contains(w); });
}

// The bucket's profile and protected sets must be filled before this call, as the keys depend on
// them. The statistics pointer has to come first because isKeptWord reads through it, and
// repeatGrades must be complete before any key is built. The pointer refers to an entry in
// run.stats, which must stay in place while the bucket is in use.
void prepareLooseTables(MatchRun& run, Bucket& bucket)
{
    const auto& directs = run.directsOfGroup[bucket.group];
    bucket.stats = &channelWordStats(run, bucket.channel);
    countRepeats(run, directs, bucket.repeatGrades);
    countRepeats(run, bucket.rooms, bucket.repeatGrades);
    for (int side = 0; side < 2; ++side) {
        const SideWordStats& stats = bucket.stats->sides[side];
        for (const auto& [word, grade] : stats.commonWords)
            if (!isKeptWord(bucket, word))
                bucket.droppable[side].push_back(word);
        for (const auto& [word, count] : stats.channelWordCounts)
            if (count > 1 && atLeastHalf(count, stats.nameCount) && isUnprotectedWord(bucket, word) &&
                !bucket.stats->sides[0].varyingWords.contains(word) && !bucket.stats->sides[1].varyingWords.contains(word))
                bucket.commonChannel[side].push_back(word);
    }
    bucket.paddedWidth = paddedNumberWidth(run, directs);
    // Needs droppable, commonChannel and paddedWidth from above. The atypical set belongs to the
    // run, so a direct marked through one channel's bucket is marked for the others as well.
    for (const Pos direct : directs)
        if (lacksCommonWords(run, bucket, direct, 0))
            run.atypical.insert(direct);
    for (const Pos room : bucket.rooms)
        if (lacksCommonWords(run, bucket, room, 1))
            run.atypical.insert(room);
    for (const Pos direct : directs)
        for (const std::string& key : looseKeyVariants(run, bucket, direct)) {
            auto& list = bucket.looseIndex[key];
            if (std::ranges::find(list, direct) == list.end())
                list.push_back(direct);
        }
    // Rooms get the default key alone; the alternatives are all on the direct side, so one lookup
    // per room covers them.
    for (const Pos room : bucket.rooms)
        bucket.looseKeys[room] = looseKey(run, bucket, room, 1, {}, nullptr);
}

} // namespace bt6::rooms
