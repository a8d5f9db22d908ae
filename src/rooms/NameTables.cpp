/*
 * Fills a `MatchRun` with what the names of its rooms and directs say: their pieces, the digit
 * runs that hang on letters, one number per name and a key for the rest of the name. The work goes
 * in passes over the named samples, because the cut of one name depends on labels and number
 * families gathered from others. The last of these passes compares samples of the same group and
 * channel to choose the number that counts. After that, rooms without a stored offer are sorted
 * into buckets by group and channel. Results go into `run`, whose per-sample vectors are indexed
 * by position.
 */
#include "rooms/MatchRun.h"
#include "rooms/Vocabulary.h"

#include <algorithm>

namespace bt6::rooms {
namespace {

/// Cuts before a letter that follows a digit, once the token has had a letter: "snare12top" is "snare12", "top".
Words subTokensOf(const Tokens& tokens)
{
    Words pieces;
    for (const NameToken& token : tokens) {
        const std::string& text = token.text;
        // Starts anew for each token, so leading digits stay with their letters: "12top" isn't
        // cut, while "12top3x" gives "12top3" and "x".
        bool letterSeen = false;
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (isLetterByte(c)) {
                if (letterSeen && i > 0 && isAsciiDigit(static_cast<unsigned char>(text[i - 1]))) {
                    pieces.push_back(text.substr(start, i - start));
                    start = i;
                }
                letterSeen = true;
            }
        }
        pieces.push_back(text.substr(start));
    }
    return pieces;
}

std::size_t leadingDigits(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isAsciiDigit(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

std::size_t leadingNonDigits(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && !isAsciiDigit(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

// Finds texts of letters and digits that a name itself marks off as a unit, and shares them with
// the group. `buildNumberPieces` uses them on names that run label and number together: the pieces
// "kick1", "01" make "kick1" known, and "kick101" is later cut into "kick1" and "01".
void collectLabels(MatchRun& run, Pos p)
{
    const Words& pieces = run.subTokens[static_cast<std::size_t>(p)];
    auto& labels = run.labelsByGroup[run.sample(p).group];
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        const std::size_t letters = leadingNonDigits(piece);
        if (letters > 0 && letters < piece.size() && isAllDigits(std::string_view(piece).substr(letters)) &&
            i + 1 < pieces.size() && isAllDigits(pieces[i + 1]))
            labels.insert(piece);
        // A number in front also marks off a label: "01kick2" yields "kick2", whatever piece
        // follows.
        const std::size_t digits = leadingDigits(piece);
        if (digits > 0 && digits < piece.size()) {
            const std::size_t middle = digits + leadingNonDigits(std::string_view(piece).substr(digits));
            if (middle < piece.size() && isAllDigits(std::string_view(piece).substr(middle)))
                labels.insert(piece.substr(digits));
        }
    }
}

void collectLabelRecords(MatchRun& run, Pos p)
{
    const Words& pieces = run.subTokens[static_cast<std::size_t>(p)];
    auto& records = run.labelRecords[static_cast<std::size_t>(p)];
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        std::size_t letters = 0;
        while (letters < piece.size() && isLetterByte(static_cast<unsigned char>(piece[letters])))
            ++letters;
        const std::size_t digits = piece.size() - letters;
        if (letters == 0 || digits < 1 || digits > 9 || !isAllDigits(std::string_view(piece).substr(letters)))
            continue;
        // The context is the name with this digit run blanked, so samples that differ just there
        // land in one family: "kick01" and "kick02" beside a piece "hard" both get "kick#" and
        // "hard". A piece that is wholly its own channel stem is left out, so such a word doesn't
        // tell families apart.
        LabelRecord record{piece.substr(0, letters), piece.substr(letters), piece.substr(0, letters) + "#" + GS};
        for (std::size_t k = 0; k < pieces.size(); ++k)
            if (k != i && channelStem(pieces[k]) != pieces[k])
                record.context += pieces[k] + GS;
        // A sample with several such pieces joins a family for each. The digits go in as text, so
        // "1" and "01" are two entries.
        run.families.add({record.context, run.sample(p).channel, run.sample(p).group}, record.digits,
                         static_cast<std::uint32_t>(p));
        records.push_back(std::move(record));
    }
}

// A piece that begins with a number. `piece` is its index in the name, `text` the whole piece and
// `suffix` what follows the number.
struct NumberRecord {
    std::size_t piece = 0;
    std::int64_t value = 0;
    std::string text;
    std::string suffix;
};

std::vector<NumberRecord> numberRecordsOf(const Words& pieces)
{
    std::vector<NumberRecord> records;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& piece = pieces[i];
        const std::size_t digits = leadingDigits(piece);
        if (digits == 0 || digits > 9)
            continue;
        // Letters after the number are accepted only if digits end the piece: "01kick2" gives 1
        // with the suffix "kick2", but "01kick" gives no record.
        if (digits < piece.size()) {
            const std::size_t middle = digits + leadingNonDigits(std::string_view(piece).substr(digits));
            if (middle == piece.size() || !isAllDigits(std::string_view(piece).substr(middle)))
                continue;
        }
        records.push_back({i, readNumber(piece.substr(0, digits)), piece, piece.substr(digits)});
    }
    return records;
}

// Rebuilds the sub-tokens as the pieces that numbers are read from, with channel stems taken off
// and known labels cut from their numbers.
void buildNumberPieces(MatchRun& run, Pos p)
{
    Words& out = run.numberPieces[static_cast<std::size_t>(p)];
    NumberPieceContext context{out, run.labelRecords[static_cast<std::size_t>(p)], static_cast<std::uint32_t>(p),
                               run.sample(p).channel, run.sample(p).group, run.families};
    for (const std::string& piece : run.subTokens[static_cast<std::size_t>(p)]) {
        // 0 means no cut. After a cut the digits behind the label become a piece of their own,
        // which `numberRecordsOf` can then pick up.
        if (const std::size_t split = splitAtKnownPrefix(run.labelsByGroup, run.sample(p).group, piece)) {
            addNumberPiece(context, piece.substr(0, split));
            out.push_back(piece.substr(split));
        } else {
            addNumberPiece(context, piece);
        }
    }
}

std::string plainKey(const Words& pieces)
{
    std::string key;
    for (const std::string& piece : pieces)
        key += piece + GS;
    return key;
}

// Picks for each room and direct the number that sets it apart within its side, that is, its group
// and channel. `numberKey` gets the name with that number replaced, so names that differ only
// there have equal keys.
void chooseNumbers(MatchRun& run)
{
    std::map<GroupChannel, std::vector<Pos>> sides;
    for (Pos p = 0; p < static_cast<Pos>(run.n); ++p)
        if (run.isRoom(p) || run.isDirect(p))
            sides[{run.sample(p).group, run.sample(p).channel}].push_back(p);
    for (const auto& [side, members] : sides) {
        std::map<std::pair<std::int64_t, std::string>, std::uint64_t> counts;
        std::map<Pos, std::vector<NumberRecord>> recordsOf;
        for (const Pos p : members) {
            const Words& pieces = run.numberPieces[static_cast<std::size_t>(p)];
            auto records = numberRecordsOf(pieces);
            // Each number is counted at two places, from the front (0 and up) and from the back
            // (-1 is the last piece), so that names of unequal length can still line up. The set
            // makes a sample count once per key.
            std::set<std::pair<std::int64_t, std::string>> keys;
            for (const NumberRecord& r : records) {
                keys.insert({static_cast<std::int64_t>(r.piece), r.text});
                keys.insert({static_cast<std::int64_t>(r.piece) - static_cast<std::int64_t>(pieces.size()), r.text});
            }
            for (const auto& key : keys)
                ++counts[key];
            recordsOf.emplace(p, std::move(records));
        }
        const std::uint64_t size = members.size();
        for (const Pos p : members) {
            const Words& pieces = run.numberPieces[static_cast<std::size_t>(p)];
            const auto& records = recordsOf[p];
            const NumberRecord* chosen = nullptr;
            for (const NumberRecord& r : records) {
                const std::uint64_t larger =
                    std::max(counts[{static_cast<std::int64_t>(r.piece), r.text}],
                             counts[{static_cast<std::int64_t>(r.piece) - static_cast<std::int64_t>(pieces.size()), r.text}]);
                // A text that fills the same place in 80 percent or more of the side is taken as
                // fixed: in 8 of 10 samples 40 < 40 fails, in 7 of 10 35 < 40 holds. Among the
                // rest the last one wins. A side of one sample has nothing to compare, so its last
                // record is used.
                if (size < 2 || larger * 5 < 4 * size)
                    chosen = &r;
            }
            auto& key = run.numberKey[static_cast<std::size_t>(p)];
            if (chosen) {
                // The pieces "kick", "07" give a key of "kick" and "#", and the number 7.
                for (std::size_t i = 0; i < pieces.size(); ++i)
                    key += (i == chosen->piece ? "#" + chosen->suffix : pieces[i]) + GS;
                run.number[static_cast<std::size_t>(p)] = chosen->value;
                continue;
            }
            key = plainKey(pieces);
            const auto& labels = run.labelRecords[static_cast<std::size_t>(p)];
            // No number of its own was usable, so the digits that hang on letters are tried, last
            // record first. `split` is how many of them belong to the label.
            for (auto r = labels.rbegin(); r != labels.rend(); ++r) {
                const NumberRunInfo& info = run.families.runInfo(run.sample(p).group, run.sample(p).channel, r->context);
                std::size_t split = 0;
                // With "101", "102", "201" and "202" the only split width is 2 and the run isn't
                // dense, so "kick101" leaves one digit to the label: the key starts with "kick1#"
                // and the number is 1.
                if (info.splitWidths.size() == 1 && !info.dense)
                    split = r->digits.size() >= info.splitWidths[0] ? r->digits.size() - info.splitWidths[0] : 0;
                else if (info.dense && info.texts.size() >= 2)
                    split = info.zeroPosition;
                else if (info.splitWidths.empty() && info.texts.size() >= 3)
                    split = info.commonPrefix;
                split = std::min(split, r->digits.size());
                // If no digit belongs to the label, the whole run is the number, but only in a
                // family that is half dense. Otherwise the next record is tried, and if none fits,
                // the number stays -1 and the key stays the plain one.
                if (split == 0 && !info.halfDense)
                    continue;
                key = r->letters + r->digits.substr(0, split) + "#" + GS + r->context;
                run.number[static_cast<std::size_t>(p)] = readNumber(r->digits.substr(split));
                break;
            }
        }
    }
}

} // namespace

void buildNameTables(MatchRun& run)
{
    run.subTokens.resize(run.n);
    run.labelRecords.resize(run.n);
    run.numberPieces.resize(run.n);
    run.numberKey.resize(run.n);
    // -1 marks a sample without a number. It can't be mistaken for a real one, since digits never
    // read as less than 0.
    run.number.assign(run.n, -1);
    std::vector<Pos> named;
    for (Pos p = 0; p < static_cast<Pos>(run.n); ++p)
        if (run.isRoom(p) || run.isDirect(p))
            named.push_back(p);
    for (const Pos p : named) {
        run.subTokens[static_cast<std::size_t>(p)] = subTokensOf(run.tokensOf(p));
        collectLabels(run, p);
    }
    for (const Pos p : named)
        collectLabelRecords(run, p);
    // Must not start before the loops above have seen all named samples. A label can come from any
    // name in the group, and the families keep their first verdict, so one asked for too early
    // would rest on part of the texts.
    for (const Pos p : named)
        buildNumberPieces(run, p);
    chooseNumbers(run);
    for (const Pos p : named)
        if (run.number[static_cast<std::size_t>(p)] >= 0)
            run.keysByGroup[run.sample(p).group].insert(run.numberKey[static_cast<std::size_t>(p)]);

    // A single stored offer keeps a room out of the buckets, even if other offers stand beside it.
    std::set<Pos> storedRooms;
    for (const auto& [room, list] : run.offers)
        for (const auto& [direct, source] : list)
            if (source == PairSource::Stored)
                storedRooms.insert(room);
    for (Pos p = 0; p < static_cast<Pos>(run.n); ++p)
        if (run.isRoom(p) && !storedRooms.contains(p))
            run.buckets[{run.sample(p).group, run.sample(p).channel}].push_back(p);
    // Groups without directs stay in `buckets` but get no table.
    for (const auto& [key, rooms] : run.buckets) {
        if (!run.directsOfGroup.contains(key.first))
            continue;
        Bucket& bucket = run.bucketTables[key];
        bucket.group = key.first;
        bucket.channel = key.second;
        bucket.rooms = rooms;
    }
}

} // namespace bt6::rooms
