/*
 * Decides how the digits after a label are to be read, as one number or as a label digit with a
 * number behind it, from the digit texts that similar names use. `add` collects these texts per
 * context, channel and group; the queries work out density, split widths and nesting on first use
 * and keep the result. The `add` calls for a key must therefore come before its first query. The
 * free functions at the end use these verdicts to cut name pieces and to tell whether a room and a
 * direct use the same digits differently.
 */
#include "rooms/NumberFamilies.h"

#include "rooms/NameParsing.h"
#include "rooms/Vocabulary.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

/// With distinct values between lo and hi: 5 * count >= fifths * (hi - lo + 1).
bool covers(const std::set<std::int64_t>& values, std::int64_t fifths)
{
    if (values.empty())
        return true;
    // The values 1, 2, 3, 5 reach four fifths, as 25 isn't needed but 20 >= 4 * 5 holds. 1, 2, 3,
    // 6 miss it with 20 < 24, yet reach three fifths with 20 >= 18.
    const std::int64_t range = *values.rbegin() - *values.begin() + 1;
    return 5 * static_cast<std::int64_t>(values.size()) >= fifths * range;
}

// Texts of equal value, such as "1" and "01", become one entry, so there can be fewer values than
// texts.
std::set<std::int64_t> valuesOf(const std::set<std::string>& texts)
{
    std::set<std::int64_t> values;
    for (const std::string& text : texts)
        values.insert(readNumber(text));
    return values;
}

/// The prefix length that all texts share with the first, limited to the shortest length minus one.
std::uint64_t sharedPrefix(const std::set<std::string>& texts, bool* sameLength = nullptr)
{
    // The set must not be empty; the callers test that first.
    const std::string& first = *texts.begin();
    std::size_t prefix = first.size(), shortest = first.size();
    bool same = true;
    for (const std::string& text : texts) {
        std::size_t k = 0;
        while (k < prefix && k < text.size() && text[k] == first[k])
            ++k;
        prefix = k;
        shortest = std::min(shortest, text.size());
        same = same && text.size() == first.size();
    }
    if (sameLength)
        *sameLength = same;
    // The limit leaves each text at least one digit after the prefix, even when a lone text shares
    // all of itself.
    return std::min<std::uint64_t>(prefix, shortest == 0 ? 0 : shortest - 1);
}

} // namespace

// Finds a zero that pads the number behind a label digit: "1001", "1002" and "1003" share "100"
// and give 1, which leaves "1" as label and "001" as number. 0 stands for none, which is
// unambiguous because a leading zero is never taken.
std::uint64_t innerZeroPosition(const std::set<std::string>& texts)
{
    if (texts.empty())
        return 0;
    bool sameLength = false;
    const std::uint64_t limit = sharedPrefix(texts, &sameLength);
    const std::string& first = *texts.begin();
    const std::size_t zero = first.find('0');
    // The zero must lie in the part that all texts share: "101" and "111" share just "1" and give
    // 0.
    if (sameLength && first.size() > 2 && zero != std::string::npos && zero != 0 && zero < limit)
        return zero;
    return 0;
}

// Stricter than `NumberRunInfo::dense`, which leaves out the zero test: "101", "102" and "103"
// fill their range but have an inner zero, so they aren't dense here.
bool isDenseNumberRun(const std::set<std::string>& texts)
{
    if (texts.empty())
        return true;
    return covers(valuesOf(texts), 4) && innerZeroPosition(texts) == 0;
}

// Tries each count `n` of last digits as the number, with the digits before it as the label.
// "101", "102", "201" and "202" fail for 1, since the prefixes 10 and 20 lie too far apart, and
// pass for 2, with suffixes 1 and 2 under both prefixes. More than one width can pass, which
// leaves the reading open.
std::vector<std::uint32_t> numberSplitWidths(const std::set<std::string>& texts)
{
    std::vector<std::uint32_t> widths;
    std::size_t longest = 0;
    for (const std::string& text : texts)
        longest = std::max(longest, text.size());
    for (std::size_t n = 1; n + 1 <= longest; ++n) {
        std::map<std::int64_t, std::set<std::int64_t>> suffixesOf;
        std::set<std::string> suffixTexts;
        bool usable = true, zeroSuffix = false;
        for (const std::string& text : texts) {
            if (text.size() <= n) {
                usable = false;
                break;
            }
            const std::string prefix = text.substr(0, text.size() - n), suffix = text.substr(text.size() - n);
            // A padded prefix such as "01" rules the width out, but a single "0" is allowed.
            if (prefix.size() > 1 && prefix[0] == '0') {
                usable = false;
                break;
            }
            suffixesOf[readNumber(prefix)].insert(readNumber(suffix));
            suffixTexts.insert(suffix);
            zeroSuffix = zeroSuffix || suffix[0] == '0';
        }
        // Both sides must vary, or there is nothing to tell label and number apart. A width above
        // 1 also needs a suffix with a leading zero as a sign of padding.
        if (!usable || suffixesOf.size() < 2 || suffixTexts.size() < 2 || !(n == 1 || zeroSuffix))
            continue;
        const std::int64_t lo = suffixesOf.begin()->first, hi = suffixesOf.rbegin()->first;
        // At most one prefix value may be missing between the lowest and the highest.
        if (static_cast<std::int64_t>(suffixesOf.size()) + 1 < hi - lo + 1)
            continue;
        // Under the lowest prefix the numbers must start at 3 or below.
        if (*suffixesOf.begin()->second.begin() > 3)
            continue;
        if (std::ranges::all_of(suffixesOf, [](const auto& entry) { return covers(entry.second, 4); }))
            widths.push_back(static_cast<std::uint32_t>(n));
    }
    return widths;
}

void NumberFamilies::add(const NumberKey& key, const std::string& digits, std::uint32_t sample)
{
    textsOf[key].insert(digits);
    NumberRunInfo& info = infos[key];
    info.texts.insert(digits);
    // The first sample to bring a text keeps it; `numbersConflict` hands it out as a candidate.
    info.sampleOfText.try_emplace(digits, sample);
}

const NumberRunInfo& NumberFamilies::runInfo(std::uint64_t group, std::int32_t channel, const std::string& context)
{
    // An unknown key creates an empty family. It gets no split widths and keeps its defaults,
    // since `sharedPrefix` can't work on an empty set.
    NumberRunInfo& info = infos[{context, channel, group}];
    if (!info.analysed) {
        info.analysed = true;
        info.splitWidths = numberSplitWidths(info.texts);
        if (!info.texts.empty()) {
            const auto values = valuesOf(info.texts);
            // A lone text is dense, as one value fills its range; `halfDense` asks for two texts.
            info.dense = covers(values, 4);
            info.halfDense = info.texts.size() >= 2 && covers(values, 3);
            info.zeroPosition = innerZeroPosition(info.texts);
            info.commonPrefix = sharedPrefix(info.texts);
        }
    }
    return info;
}

bool NumberFamilies::denseRunCached(const NumberKey& key)
{
    if (const auto it = denseCache.find(key); it != denseCache.end())
        return it->second;
    const bool dense = isDenseNumberRun(textsOf[key]);
    denseCache.emplace(key, dense);
    return dense;
}

// Tells whether all texts of the smaller family occur in the larger. Texts are compared, not
// values, so "1" isn't found in a family that has only "01". The cache holds (a, b) and (b, a) as
// separate entries.
bool NumberFamilies::familiesNest(const NumberKey& a, const NumberKey& b)
{
    const auto pair = std::make_pair(a, b);
    if (const auto it = nestCache.find(pair); it != nestCache.end())
        return it->second;
    const auto& ta = infos[a].texts;
    const auto& tb = infos[b].texts;
    const auto& smaller = ta.size() <= tb.size() ? ta : tb;
    const auto& larger = ta.size() <= tb.size() ? tb : ta;
    const bool nest = std::ranges::all_of(smaller, [&](const std::string& t) { return larger.contains(t); });
    nestCache.emplace(pair, nest);
    return nest;
}

// Returns the length of the longest known label that `piece` starts with, or 0. Only letters
// followed by two or more digits qualify, and at least one digit stays on each side of the cut.
// With "kick1" known, "kick101" gives 5.
std::size_t splitAtKnownPrefix(const std::map<std::uint64_t, std::set<std::string>>& labels, std::uint64_t group,
                               std::string_view piece)
{
    std::size_t firstDigit = 0;
    while (firstDigit < piece.size() && !isAsciiDigit(static_cast<unsigned char>(piece[firstDigit])))
        ++firstDigit;
    if (firstDigit == 0 || piece.size() - firstDigit < 2 || !isAllDigits(piece.substr(firstDigit)))
        return 0;
    const auto known = labels.find(group);
    if (known == labels.end())
        return 0;
    const std::size_t runLength = piece.size() - firstDigit;
    for (std::size_t i = piece.size() - 1; i >= firstDigit + 1; --i) {
        // A single digit may be cut off only if it is a 0 or the run has just two digits: "kick12"
        // can become "kick1" and "2", but "kick123" isn't cut after "kick12".
        if (i == piece.size() - 1 && !(piece.back() == '0' || runLength == 2))
            continue;
        if (known->second.contains(std::string(piece.substr(0, i))))
            return i;
    }
    return 0;
}

// Takes the channel stem off a piece before storing it. A piece that is nothing but the stem adds
// nothing, and one without a stem goes in whole.
void addNumberPiece(NumberPieceContext& context, const std::string& piece)
{
    const std::string stem = channelStem(piece);
    if (stem.empty()) {
        context.out.push_back(piece);
        return;
    }
    if (piece == stem)
        return;
    const std::string tail = piece.substr(stem.size());
    if (!isAllDigits(tail)) {
        context.out.push_back(tail);
        return;
    }
    // Stays empty if no record has exactly this piece, as can happen for a label cut from a longer
    // one; the tail is stored then. In a run that isn't dense the whole piece is kept, so that its
    // digits don't pass for a plain number.
    std::optional<bool> dense;
    for (const LabelRecord& record : context.records)
        if (record.letters + record.digits == piece)
            dense = context.families.denseRunCached({record.context, context.channel, context.group});
    context.out.push_back(!dense || *dense ? tail : piece);
}

// Tells whether equal digits in the two names probably mean different things. `out` may be null;
// otherwise it receives samples whose digits say the same in the direct's way of splitting. It can
// stay empty although the result is true.
bool numbersConflict(NumberConflictContext& context, std::uint32_t room, std::uint32_t direct,
                     std::vector<std::uint32_t>* out)
{
    bool conflict = false;
    const auto& roomRecords = context.records[room];
    const auto& directRecords = context.records[direct];
    for (const LabelRecord& x : roomRecords)
        for (const LabelRecord& y : directRecords) {
            if (x.letters != y.letters || x.digits != y.digits || x.digits.size() < 2)
                continue;
            const NumberKey n{x.context, context.channels[room], context.groups[room]};
            const NumberKey o{y.context, 0, context.groups[direct]};
            // Both references are held while later lookups may insert new keys, so `infos` has to
            // be a container that keeps them valid.
            const NumberRunInfo& familyN = context.families.runInfo(n.group, n.channel, n.context);
            const NumberRunInfo& familyO = context.families.runInfo(o.group, o.channel, o.context);
            if (context.families.familiesNest(n, o) || (familyN.dense && familyO.dense))
                continue;
            // Without a split width on either side, fewer than four texts in the smaller family
            // are too few to call a conflict.
            if (familyN.splitWidths.empty() && familyO.splitWidths.empty() &&
                std::min(familyN.texts.size(), familyO.texts.size()) < 4)
                continue;
            if (familyN.splitWidths.size() == 1 && familyO.splitWidths.size() == 1 &&
                familyN.splitWidths[0] == familyO.splitWidths[0])
                continue;
            conflict = true;
            if (out && familyN.splitWidths.size() == 1 && familyO.splitWidths.size() == 1) {
                const std::size_t wN = familyN.splitWidths[0], wO = familyO.splitWidths[0];
                if (wN > x.digits.size())
                    continue;
                // Rewrites the room's digits in the direct's width. With widths 3 and 2, "1001"
                // has the tail "1", which is padded to "01", so "101" is looked up. A number too
                // long for the direct's width gives no candidate.
                std::string tail = std::to_string(readNumber(x.digits.substr(x.digits.size() - wN)));
                if (tail.size() > wO)
                    continue;
                tail.insert(0, wO - tail.size(), '0');
                const std::string text = x.digits.substr(0, x.digits.size() - wN) + tail;
                if (const auto it = familyO.sampleOfText.find(text); it != familyO.sampleOfText.end())
                    out->push_back(it->second);
            }
        }
    // Compares digits on a label in one name with a plain number in the other, both ways round. If
    // "kick12" is from a family that isn't dense, its 12 may be label and number in one, so a
    // plain "12" or "012" in the other name is a conflict.
    for (const auto& [a, b] : {std::pair{room, direct}, std::pair{direct, room}})
        for (const LabelRecord& x : context.records[a]) {
            if (x.digits.size() < 2)
                continue;
            const NumberRunInfo& family = context.families.runInfo(context.groups[a], context.channels[a], x.context);
            if (family.dense)
                continue;
            // If the other name has the same label and digits, the loop above has already judged
            // the pair.
            const bool twin = std::ranges::any_of(context.records[b], [&](const LabelRecord& y) {
                return y.letters == x.letters && y.digits == x.digits;
            });
            if (twin)
                continue;
            const std::int64_t value = readNumber(x.digits);
            for (const std::string& piece : context.pieces[b])
                if (!piece.empty() && isAllDigits(piece) && piece.size() <= 9 && readNumber(piece) == value)
                    conflict = true;
        }
    return conflict;
}

} // namespace bt6::rooms
