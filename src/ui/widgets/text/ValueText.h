#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers as readouts show them and as users type them. All texts are UTF-8, and none depends on the locale, which
// belongs to the host.
namespace bt6::ui::edit {

/// Exactly that many decimals, and never a negative zero.
std::string formatFixed(double value, int decimals);

std::string formatOneDecimal(double value);

/// Turns a leading hyphen into a true minus sign.
std::string withMinusSign(std::string number);

/// "−6.0 dB".
std::string formatDb(double db);

/// Puts the tag in brackets after the label's first word: "THRESHOLD (KICK) −6.0 dB".
std::string withLaneTag(std::string_view label, std::string_view tag);

/// Threshold lines also speak in a position from 0 (−8 dB) to 100 (−68 dB).
constexpr double lineDbForPercent(double percent) noexcept
{
    return -(percent * 0.6 + 8.0);
}

constexpr double linePercentForDb(double db) noexcept
{
    return (-db - 8.0) / 0.6;
}

/// "DETAIL 99%": how much of full scale lies above a line at that position.
std::string detailLabel(double linePercent, std::string_view tag);

} // namespace bt6::ui::edit

namespace bt6::ui::widgets {

/// At most that many decimals, without trailing zeros. What is not finite reads "inf" or "-inf".
std::string formatValueText(double value, int decimals);

/// Dashes become "-" and the infinity sign becomes "inf".
std::string normaliseTypedText(std::string_view text);

/// Reads the loose forms that people type: "−12,5 dB", "1.5k", "L30" and "R30" (pan), "C" (centre), "-inf".
std::optional<double> parseTypedValue(std::string_view text);

} // namespace bt6::ui::widgets
