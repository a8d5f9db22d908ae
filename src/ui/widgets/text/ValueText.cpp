/*
 * Turns numbers into readout text and typed text back into numbers. Formatting rests on
 * formatFixed, which the other formatters call before they trim zeros, swap the minus sign or add
 * a unit. Parsing first cleans a copy of the text, then moves a view along it: each take function
 * removes what it recognises from the front and returns a factor or a value, so the order of the
 * calls is the grammar. The view points into the cleaned string, which must stay alive until
 * parsing ends.
 */
#include "ui/widgets/text/ValueText.h"

#include "core/Utf8.h"
#include "dsp/math/Decibels.h"
#include "platform/PathText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace bt6::ui {
namespace {

constexpr std::string_view digits = "0123456789";

// False for empty text, which lets callers test what is left after a prefix without checking its
// length.
bool startsWithOneOf(std::string_view text, std::string_view characters)
{
    return !text.empty() && characters.find(text.front()) != std::string_view::npos;
}

std::string_view afterBlanks(std::string_view text)
{
    // For text that is all blanks the search returns npos, and the minimum turns that into an
    // empty view instead of an exception.
    return text.substr(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
}

// Accepts "5", "-5", ".5" and "-.5", but not "-inf" or "--5".
bool startsLikeNumber(std::string_view text)
{
    return startsWithOneOf(text, digits) || (startsWithOneOf(text, "+-.") && startsWithOneOf(text.substr(1), "0123456789."));
}

/// A lone comma is a decimal point; any others separate thousands.
std::string withDecimalPoint(std::string text)
{
    // "12,5" becomes "12.5", while "1,234.5" and "1,234,567" merely lose their commas.
    if (text.find('.') == std::string::npos && std::ranges::count(text, ',') == 1)
        std::ranges::replace(text, ',', '.');
    std::erase(text, ',');
    return text;
}

/// Removes a leading "+" or "-" and returns its factor.
double takeSign(std::string_view& text)
{
    const double factor = text.starts_with('-') ? -1.0 : 1.0;
    if (startsWithOneOf(text, "+-"))
        text.remove_prefix(1);
    return factor;
}

/// Removes an "l" or "r" that a number follows and returns its factor.
double takePanSide(std::string_view& text)
{
    // The number must follow directly or after blanks, so a word that happens to begin with either
    // letter is left whole.
    if (!startsWithOneOf(text, "lr") || !startsLikeNumber(afterBlanks(text.substr(1))))
        return 1.0;

    const double factor = text.front() == 'l' ? -1.0 : 1.0;
    text = afterBlanks(text.substr(1));
    return factor;
}

/// Removes the longest unsigned decimal or hexadecimal number and returns it.
std::optional<double> takeMagnitude(std::string_view& text)
{
    // from_chars does not accept the "0x" prefix, so it is skipped by hand: "0x1f" reads as 31.
    // Without a hexadecimal digit after it, the text is read as a decimal 0.
    const bool hex = text.starts_with("0x") && startsWithOneOf(text.substr(2), "0123456789abcdef");
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + (hex ? 2 : 0), text.data() + text.size(), value,
                                              hex ? std::chars_format::hex : std::chars_format::general);
    if (error != std::errc())
        return std::nullopt;

    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

} // namespace

std::string edit::formatFixed(double value, int decimals)
{
    // This is 616 characters. The largest double has 309 digits before the point, which leaves
    // room for a sign, the point and 305 decimals.
    std::array<char, 2 * std::numeric_limits<double>::max_exponent10> buffer;
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals).ptr;
    std::string text(buffer.data(), end);
    // A small negative value can round to zero: −0.04 with one decimal would read "-0.0" and
    // becomes "0.0".
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string edit::formatOneDecimal(double value)
{
    return formatFixed(value, 1);
}

std::string edit::withMinusSign(std::string number)
{
    if (number.starts_with('-'))
        number.replace(0, 1, "−");
    return number;
}

std::string edit::formatDb(double db)
{
    return withMinusSign(formatOneDecimal(db)) + " dB";
}

std::string edit::withLaneTag(std::string_view label, std::string_view tag)
{
    std::string tagged(label);
    // A label without a space gets the tag at its end.
    if (!tag.empty())
        tagged.insert(std::min(label.find(' '), label.size()), " (" + std::string(tag) + ")");
    return tagged;
}

std::string edit::detailLabel(double linePercent, std::string_view tag)
{
    // A position below about −13.3 puts the line above 0 dB; the cap keeps the percentage from
    // turning negative there.
    const double gain = std::min(dsp::dbToGain(lineDbForPercent(linePercent)), 1.0);
    return withLaneTag("DETAIL " + std::to_string(std::lround((1.0 - gain) * 100.0)) + "%", tag);
}

std::string widgets::formatValueText(double value, int decimals)
{
    constexpr int maxDecimals = 9;
    if (!std::isfinite(value))
        return value > 0.0 ? "inf" : "-inf";

    auto text = edit::formatFixed(value, std::min(decimals, maxDecimals));
    // Only zeros after a point may go: "2.500" becomes "2.5" and "3.000" becomes "3", but "100"
    // keeps its zeros.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.ends_with('.'))
            text.pop_back();
    }
    return text;
}

std::string widgets::normaliseTypedText(std::string_view text)
{
    // Characters are replaced by position, so both lists need the same length.
    return core::utf8(text).replaceCharacters(core::utf8("−–—"), "---").replace(core::utf8("∞"), "inf").toStdString();
}

std::optional<double> widgets::parseTypedValue(std::string_view typed)
{
    const auto cleaned = withDecimalPoint(fs::asciiLower(normaliseTypedText(typed)));
    auto text = afterBlanks(cleaned);
    // The absence of digits is what marks the centre; "c4" goes on and is rejected below.
    if (text.starts_with('c') && text.find_first_of(digits) == std::string_view::npos)
        return 0.0;

    const double side = takePanSide(text);
    // Tested before the sign is taken. Afterwards "--5" would look like "-5" and be accepted.
    const bool isNumber = startsLikeNumber(text);
    const double factor = side * takeSign(text);
    // Infinity is handled before the magnitude because "inf" does not start like a number.
    if (afterBlanks(text).starts_with("inf"))
        return factor * std::numeric_limits<double>::infinity();

    const auto magnitude = isNumber ? takeMagnitude(text) : std::nullopt;
    if (!magnitude)
        return std::nullopt;
    // "1.5k" gives 1500, as does "1.5 kHz". Any other text after the number is ignored.
    return factor * *magnitude * (afterBlanks(text).starts_with('k') ? 1000.0 : 1.0);
}

} // namespace bt6::ui
