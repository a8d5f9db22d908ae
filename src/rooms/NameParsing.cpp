/*
 * Turns sample names into lower-cased tokens, number texts and names without mic-position words.
 * Tokenizing works on the original bytes, so that changes of case can still be seen, and
 * lower-cases each token afterwards; the joined and normalized forms are built from those tokens.
 * The mic-word side works on a name that is already lower-cased: one function finds where a word
 * ends, and the stripper walks the name and asks it at the boundary characters. Nothing here keeps
 * state between calls.
 */
#include "rooms/NameParsing.h"

#include <array>
#include <stdexcept>

namespace bt6::rooms {
namespace {

// Entries must be lower case, since `endsWithFolded` folds just the name. None is the tail of
// another, so their order makes no difference.
constexpr std::array<std::string_view, 10> audioExtensions{".wav", ".wave", ".aif",  ".aiff", ".aifc",
                                                           ".flac", ".mp3", ".ogg", ".m4a", ".caf"};
// `micWord` wants a boundary after the word, so "overhead" can't match inside "overheads",
// whatever the order.
constexpr std::array<std::string_view, 6> micWords{"direct", "close", "room", "oh", "overheads", "overhead"};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithFolded(std::string_view name, std::string_view suffix)
{
    if (suffix.size() > name.size())
        return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lower(tail[i]) != suffix[i])
            return false;
    return true;
}

bool startsNewToken(unsigned char previous, unsigned char current, bool splitDigits)
{
    // Only ASCII case counts: "kickDrum" splits before the "D", but "OHLeft" stays whole, and so
    // does a capital after a non-ASCII letter.
    if (previous >= 'a' && previous <= 'z' && current >= 'A' && current <= 'Z')
        return true;
    return splitDigits && ((isAsciiDigit(previous) && isLetterByte(current)) ||
                           (isLetterByte(previous) && isAsciiDigit(current)));
}

// `end` may equal the size but not exceed it, since the byte there is read.
bool endsAtBoundary(std::string_view name, std::size_t end)
{
    return end == name.size() || isBoundaryChar(static_cast<unsigned char>(name[end]));
}

bool isRoomRunByte(char c) { return c == ' ' || c == '_' || c == '-'; }

std::optional<std::size_t> roomWordEnd(std::string_view name, std::size_t after)
{
    // "room" can take one of a, b, c, 1, 2 or 3 with it, with or without separators: "room_2.wav"
    // gives 6 and "rooma" gives 5. In "room 12" the 1 has no boundary after it, so the digits stay
    // in the name.
    std::size_t run = after;
    while (run < name.size() && isRoomRunByte(name[run]))
        ++run;
    if (run < name.size() && std::string_view("abc123").find(name[run]) != std::string_view::npos &&
        endsAtBoundary(name, run + 1))
        return run + 1;
    // Leaves the last separator in place, so that `stripMicWords` still sees a boundary before the
    // next word: "room__close" ends at 5, and "close" is then found at 6. Before a dot or at the
    // end of the name none has to stay.
    if (run > after)
        return run == name.size() || name[run] == '.' ? run : run - 1;
    if (endsAtBoundary(name, after))
        return after;
    return std::nullopt;
}

} // namespace

Tokens tokenizeName(std::string_view name, bool splitDigits)
{
    std::size_t n = name.size();
    // The extension must be shorter than the name, so a name that is nothing but ".wav" keeps its
    // text.
    for (const std::string_view extension : audioExtensions)
        if (extension.size() < name.size() && endsWithFolded(name, extension)) {
            n -= extension.size();
            break;
        }
    Tokens tokens;
    const auto push = [&](std::size_t from, std::size_t to) {
        NameToken token{std::string(name.substr(from, to - from)), static_cast<std::int32_t>(from),
                        static_cast<std::int32_t>(to)};
        // Folding comes after the split, which needs the capitals. It swaps byte for byte, so
        // `start` and `end` still fit the original name.
        for (char& c : token.text)
            c = lower(c);
        tokens.push_back(std::move(token));
    };
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
    std::size_t i = 0;
    while (i < n) {
        if (!isWordByte(byteAt(i))) {
            ++i;
            continue;
        }
        // The first byte is taken without a split test, so that `byteAt(i - 1)` below lies inside
        // the run.
        std::size_t start = i++;
        for (; i < n && isWordByte(byteAt(i)); ++i)
            if (startsNewToken(byteAt(i - 1), byteAt(i), splitDigits)) {
                push(start, i);
                start = i;
            }
        push(start, i);
    }
    return tokens;
}

std::string joinTokens(const Tokens& tokens, std::size_t count)
{
    std::string joined;
    for (std::size_t i = 0; i < count && i < tokens.size(); ++i) {
        if (i > 0)
            joined += ' ';
        joined += tokens[i].text;
    }
    return joined;
}

// Digits stay joined to letters: "Kick01_Top.wav" becomes "kick01 top".
std::string normalizedName(std::string_view name)
{
    const Tokens tokens = tokenizeName(name, false);
    return joinTokens(tokens, tokens.size());
}

Words tokenTexts(const Tokens& tokens)
{
    Words texts;
    texts.reserve(tokens.size());
    for (const NameToken& token : tokens)
        texts.push_back(token.text);
    return texts;
}

std::string trimLeadingZeros(std::string_view text)
{
    // Empty text fails this test too and comes back empty. "007" gives "7", and "000" gives "0".
    if (!isAllDigits(text))
        return std::string(text);
    const std::size_t first = text.find_first_not_of('0');
    return first == std::string_view::npos ? "0" : std::string(text.substr(first));
}

std::string digitShape(std::string_view text)
{
    if (!hasDigit(text))
        return {};
    std::string shape;
    for (std::size_t i = 0; i < text.size();) {
        if (!isAsciiDigit(static_cast<unsigned char>(text[i]))) {
            shape += text[i++];
            continue;
        }
        std::size_t run = 0;
        while (i < text.size() && isAsciiDigit(static_cast<unsigned char>(text[i])))
            ++i, ++run;
        shape += '#';
        // A run of nine or more digits is written as 9, so the length takes one character.
        shape += run < 9 ? static_cast<char>('0' + run) : '9';
    }
    return shape;
}

bool hasDigit(std::string_view text)
{
    for (const char c : text)
        if (isAsciiDigit(static_cast<unsigned char>(c)))
            return true;
    return false;
}

bool isAllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (!isAsciiDigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool isNumberOrLetter(std::string_view text)
{
    return isAllDigits(text) || (text.size() == 1 && isLetterByte(static_cast<unsigned char>(text[0])));
}

std::string foldLatinCase(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // These three lead bytes cover U+00C0 to U+017F. A lead byte at the end or without a
        // continuation byte is copied unchanged, and so are ASCII capitals.
        const bool pair = (lead == 0xC3 || lead == 0xC4 || lead == 0xC5) && i + 1 < text.size() &&
                          (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
        if (!pair) {
            folded += text[i];
            continue;
        }
        // É is C3 89: 3 << 6 | 9 is 0xC9, which becomes 0xE9 and is written back as C3 A9. From
        // 0x100 on, the small letter comes right after its capital, which is even in some ranges
        // and odd in others. 0xD7 is the multiplication sign. Results stay below 0x180, so two
        // bytes are enough and the length doesn't change.
        unsigned c = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            c += 0x20;
        else if (c % 2 == 0 && ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)))
            c += 1;
        else if (c % 2 == 1 && ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)))
            c += 1;
        else if (c == 0x178)
            c = 0xFF;
        folded += static_cast<char>(0xC0 | (c >> 6));
        folded += static_cast<char>(0x80 | (c & 0x3F));
        ++i;
    }
    return folded;
}

// May say true where folding changes nothing, as for a small letter after 0xC4, but false means
// that `foldLatinCase` would return the text as it is.
bool hasFoldableLatin(std::string_view text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((c == 0xC3 && next >= 0x80 && next <= 0x9E) || c == 0xC4 || c == 0xC5)
            return true;
    }
    return false;
}

// Checks only the end of the word. The caller has to make sure that `position` is the start of the
// name or follows a boundary.
std::optional<std::size_t> micWord(std::string_view name, std::size_t position)
{
    if (position > name.size())
        throw std::out_of_range("micWord: position past the end of the name");
    for (const std::string_view word : micWords) {
        if (name.substr(position).substr(0, word.size()) != word)
            continue;
        const std::size_t after = position + word.size();
        if (word == "room") {
            if (const auto end = roomWordEnd(name, after))
                return end;
        } else if (endsAtBoundary(name, after)) {
            return after;
        }
    }
    return std::nullopt;
}

std::string stripMicWords(std::string_view name)
{
    std::string lowered(name);
    for (char& c : lowered)
        c = lower(c);
    std::string out;
    std::size_t i = 0;
    // A word at the front has no boundary before it, so the loop below would miss it.
    if (const auto end = micWord(lowered, 0)) {
        out += ' ';
        i = *end;
    }
    while (i < lowered.size()) {
        // The boundary goes together with the word, and one space replaces both. `i + 1` may equal
        // the size, which `micWord` allows. "Snare_Room A-01" is "snare -01" after this loop and
        // "snare 01" after the next.
        if (isBoundaryChar(static_cast<unsigned char>(lowered[i])))
            if (const auto end = micWord(lowered, i + 1)) {
                out += ' ';
                i = *end;
                continue;
            }
        out += lowered[i++];
    }
    std::string collapsed;
    for (std::size_t k = 0; k < out.size();) {
        if (isBoundaryChar(static_cast<unsigned char>(out[k]))) {
            collapsed += ' ';
            while (k < out.size() && isBoundaryChar(static_cast<unsigned char>(out[k])))
                ++k;
        } else {
            collapsed += out[k++];
        }
    }
    const std::size_t first = collapsed.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return collapsed.substr(first, collapsed.find_last_not_of(' ') - first + 1);
}

std::int64_t readNumber(std::string_view digits)
{
    std::int64_t value = 0;
    // 18 digits fit std::int64_t without an overflow check; later ones are dropped. Empty text
    // gives 0, and the bytes aren't checked to be digits.
    for (const char c : digits.substr(0, 18))
        value = value * 10 + (c - '0');
    return value;
}

} // namespace bt6::rooms
