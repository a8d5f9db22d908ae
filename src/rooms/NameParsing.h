#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the room matcher reads a sample's name. All of it works on the UTF-8 bytes: a byte of 0x80 or more is a
// letter, and only A to Z are lower-cased (but by `foldLatinCase`). Pure functions; any thread.
namespace bt6::rooms {

struct NameToken {
    std::string text; ///< lower-cased; never empty
    std::int32_t start = 0;
    std::int32_t end = 0; ///< one past the last byte

    bool operator==(const NameToken&) const = default;
};

using Tokens = std::vector<NameToken>;
using Words = std::vector<std::string>;

constexpr bool isAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool isLetterByte(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }
constexpr bool isWordByte(unsigned char c) { return isAsciiDigit(c) || isLetterByte(c); }
constexpr bool isBoundaryChar(unsigned char c) { return c == ' ' || c == '-' || c == '.' || c == '_'; }

/// Cuts off one audio extension, then splits the runs of word bytes at a change from lower to upper case and, with
/// `splitDigits`, between letters and digits.
Tokens tokenizeName(std::string_view name, bool splitDigits);
std::string joinTokens(const Tokens& tokens, std::size_t count);
std::string normalizedName(std::string_view name);
Words tokenTexts(const Tokens& tokens);

std::string trimLeadingZeros(std::string_view text);
/// Runs of digits become "#" and their length: "kick01" is "kick#2".
std::string digitShape(std::string_view text);
bool hasDigit(std::string_view text);
bool isAllDigits(std::string_view text);
bool isNumberOrLetter(std::string_view text);

std::string foldLatinCase(std::string_view text);
bool hasFoldableLatin(std::string_view text);

/// The end of a mic-position word that starts at `position` of a lower-cased name. Throws std::out_of_range for a
/// position past the end.
std::optional<std::size_t> micWord(std::string_view name, std::size_t position);
std::string stripMicWords(std::string_view name);

/// Reads at most 18 digits; callers pass runs of 1 to 9.
std::int64_t readNumber(std::string_view digits);

} // namespace bt6::rooms
