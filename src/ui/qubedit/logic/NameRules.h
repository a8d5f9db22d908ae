#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rule that every name typed into the sample-set editor passes, and the fixed label texts of its views.
// Pure functions on UTF-8 text; message thread.
namespace bt6::ui::qubedit::logic {

inline constexpr std::size_t maxNameCodePoints = 64;

/// Empty when the name is acceptable, else the whole message, which starts with `subject` ("An articulation's").
/// The caller trims the name first.
std::string validateName(std::string_view subject, std::string_view name);

/// What a typed articulation name comes to: the cleaned name, and a code and message when it is refused.
struct ArticulationNameCheck {
    std::string name;
    std::string code;    ///< empty: accepted; "invalid": against the name rules; "exists": another articulation's
    std::string message; ///< what to show the user
};

/// Trims the text, applies the name rules and refuses another articulation's name, A to Z compared without case.
/// `skip` is the articulation being renamed.
ArticulationNameCheck validateArticulationName(const std::vector<std::string>& names, std::optional<std::size_t> skip,
                                               const std::string& text);

/// Without leading and trailing blanks, tabs, line feeds and carriage returns.
std::string trimName(std::string text);

/// A to Z as a to z; every other byte unchanged.
std::string toLowerAscii(std::string text);

/// The code points, or nothing when the text is not UTF-8. Overlong forms and surrogates pass.
std::optional<std::vector<std::uint32_t>> decodeUtf8(std::string_view text);

/// As "%.1f" prints it.
std::string formatOneDecimal(double value);

/// "12 SAMPLES · 4 DYNAMIC GROUPS".
std::string setSummaryText(std::uint64_t samples, std::uint64_t groups);

/// " 34–68 · 5 SAMPLES ", the header of a band column.
std::string bandRangeLabel(std::int32_t low, std::int32_t high, std::uint64_t samples);

/// The short code of an articulation on a chip: "CTR" for "CENTER", else the first three characters.
std::string articulationCode(std::string_view name);

/// "42 %"; clamped to 0..100, rounded half up, and 0 for what is not a finite number.
std::string percentText(double percent);

/// A zoom factor with at most two decimals and no trailing zeros, then "×": 1×, 1.25×, 2.5×.
std::string formatFactor(double factor);

} // namespace bt6::ui::qubedit::logic
