/*
 * Reads a tom's size and relative pitch, or a hi-hat's openness, out of a free-form name. Both
 * guesses first cut the name into words, numbers, inch marks and slashes, then look at tokens and
 * their neighbours. The order of the tests matters, since the more telling clue has to win over a
 * vaguer one in the same name.
 */
#include "sources/names/SoundNames.h"

#include "platform/PathText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace bt6::ui::edit::tomqub {
namespace {

/// A lower-case word, an inch mark, a slash, or a number.
struct NameToken {
    std::string text;
    std::optional<double> number;

    bool isOneOf(std::initializer_list<std::string_view> words) const { return std::ranges::count(words, text) > 0; }
    bool isWithin(double low, double high) const { return number && *number >= low && *number <= high; }
    bool isWhole() const { return number && *number == std::floor(*number); }
    bool isTomNumber() const { return isWithin(1, 9) && isWhole(); }
};

constexpr std::size_t mostTokens = 24;
constexpr std::string_view inchMark = "\"";

/// Reading past the end gives an empty token, which matches nothing.
struct NameTokens : std::vector<NameToken> {
    const NameToken& peek(std::size_t index) const
    {
        static const NameToken none;
        return index < size() ? (*this)[index] : none;
    }
};

// The length in bytes, 0 for no mark. The typographic marks take several bytes in UTF-8, so the
// tokenizer must skip more than one.
std::size_t inchMarkLength(std::string_view text)
{
    for (const std::string_view mark : {"\"", "''", "″", "”"})
        if (text.starts_with(mark))
            return mark.size();
    return 0;
}

NameTokens splitNameTokens(std::string_view name)
{
    const auto lower = fs::asciiLower(name);
    NameTokens tokens;
    for (std::string_view rest = lower; !rest.empty() && tokens.size() < mostTokens;) {
        // Other characters are skipped one byte at a time and leave no token, so "tom-1" reads
        // like "tom 1".
        std::size_t length = 1;
        if (rest.front() >= 'a' && rest.front() <= 'z') {
            length = std::min(rest.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), rest.size());
            tokens.push_back({std::string(rest.substr(0, length)), {}});
        } else if (rest.front() >= '0' && rest.front() <= '9') {
            double number = 0.0;
            // Parsing stops at the first character that cannot continue the number, so "10x14"
            // becomes 10, "x", 14. The fixed format keeps an "e" from being read as an exponent.
            length = std::from_chars(rest.begin(), rest.end(), number, std::chars_format::fixed).ptr - rest.begin();
            tokens.push_back({{}, number});
        } else if (const auto markLength = inchMarkLength(rest)) {
            length = markLength;
            tokens.push_back({std::string(inchMark), {}});
        } else if (rest.front() == '/') {
            tokens.push_back({"/", {}});
        }
        rest.remove_prefix(length);
    }
    return tokens;
}

/// From "10x14" or "12in". Its numbers are cleared, so that they cannot also number the tom.
std::optional<double> takeDiameter(NameTokens& tokens)
{
    // Only for tokens known to hold a number, which `isWithin` has checked.
    const auto take = [&](std::size_t index) { return *std::exchange(tokens[index].number, std::nullopt); };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isWithin(6, 28))
            continue;
        // The larger number is the diameter in either order: "10x14" and "14x10" both give 14.
        if (tokens.peek(i + 1).text == "x" && tokens.peek(i + 2).isWithin(4, 28))
            return std::max(take(i), take(i + 2));
        if (tokens.peek(i + 1).isOneOf({inchMark, "in", "inch", "inches"}))
            return take(i);
    }
    return std::nullopt;
}

std::optional<double> tomHeightWord(const NameToken& token)
{
    if (token.isOneOf({"low", "lo"}))
        return -1.0;
    if (token.isOneOf({"mid", "middle", "medium", "med"}))
        return 0.0;
    return token.isOneOf({"high", "hi"}) ? std::optional(1.0) : std::nullopt;
}

/// Two words in a row, as in "low mid", mean the height between them.
std::optional<double> heightOf(const NameTokens& tokens)
{
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (const auto height = tomHeightWord(tokens[i]))
            return (*height + tomHeightWord(tokens.peek(i + 1)).value_or(*height)) / 2.0;
    return std::nullopt;
}

std::optional<double> fractionAt(const NameTokens& tokens, std::size_t i)
{
    // "three quarter" is 0.75, a bare "quarter" 0.25.
    if (tokens[i].isOneOf({"quarter", "qtr"}))
        return i > 0 && tokens[i - 1].text == "three" ? 0.75 : 0.25;
    for (const double parts : {2.0, 3.0, 4.0, 8.0})
        if (tokens[i].isWhole() && tokens[i].isWithin(1, parts - 1) && tokens.peek(i + 1).text == "/" && tokens.peek(i + 2).number == parts)
            return *tokens[i].number / parts;
    return std::nullopt;
}

} // namespace

TomNameGuess guessTomName(std::string_view name)
{
    using Kind = TomNameGuess::Kind;
    auto tokens = splitNameTokens(name);
    // Must run before the numbers are read: in "Rack 8in" the 8 is a size, not the rack's number.
    const auto inches = takeDiameter(tokens);
    const auto height = heightOf(tokens);

    Kind kind = Kind::None;
    double number = 0.0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const bool isFloor = tokens[i].isOneOf({"floor", "flr", "ft"});
        if (!isFloor && !tokens[i].isOneOf({"rack", "rt"}))
            continue;
        // The first floor or rack word fixes the kind, even if the other follows.
        if (kind == Kind::None)
            kind = isFloor ? Kind::Floor : Kind::Rack;
        // A "tom" in between is stepped over, so "Floor Tom 2" finds its 2 and gets the key 10 -
        // 0.2 = 9.8.
        const auto& next = tokens.peek(i + (tokens.peek(i + 1).isOneOf({"tom", "toms"}) ? 2 : 1));
        if (number == 0.0 && next.isTomNumber())
            number = *next.number;
    }

    // Toms are numbered from the highest down.
    if (kind == Kind::Floor)
        return {inches, kind, 10.0 + 2.0 * height.value_or(0.0) - 0.1 * number};
    if (kind == Kind::Rack)
        return {inches, kind, 30.0 + 5.0 * height.value_or(0.0) - 0.1 * number};
    if (height)
        return {inches, Kind::HeightOnly, 30.0 + 10.0 * *height};
    // The first "tom" or "t" with a number after it decides. "Tom 2" gets 29.8, but "Tom 12" is
    // not numbered, as only whole numbers from 1 to 9 count.
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (const auto& next = tokens.peek(i + 1); tokens[i].isOneOf({"tom", "t"}) && next.number)
            return next.isTomNumber() ? TomNameGuess{inches, Kind::Numbered, 30.0 - 0.1 * *next.number} : TomNameGuess{inches};
    return {inches};
}

std::optional<double> hatPositionOfName(std::string_view name)
{
    const auto tokens = splitNameTokens(name);
    const auto says = [&](std::initializer_list<std::string_view> words) {
        return std::ranges::any_of(tokens, [&](const NameToken& token) { return token.isOneOf(words); });
    };
    if (says({"pedal", "foot", "chick"}))
        return 0.0;
    // Fractions go before the plain words, so "3/4 open" gives 1 + 2 * 0.75 = 2.5 instead of 3.
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (const auto openness = fractionAt(tokens, i))
            return 1.0 + 2.0 * *openness;
    // Tested before "open", so that "half open" is 2.
    if (says({"half", "semi", "loose"}))
        return 2.0;
    if (says({"closed", "close", "tight"}))
        return 1.0;
    return says({"open", "wash", "sizzle"}) ? std::optional(3.0) : std::nullopt;
}

} // namespace bt6::ui::edit::tomqub
