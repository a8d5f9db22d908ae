#pragma once

#include "store/community/CatalogAnswers.h"

#include <cstdint>
#include <string>
#include <string_view>

// The small texts of the community browser and the my-shares page: labels, counts, sizes, dates. Fixed English
// UTF-8, parts joined by " · ". Pure functions; message thread by use, any thread by nature.
namespace bt6::ui::community::logic {

using core::store::community::QubSummary;

/// The get actions of a row or a collection.
enum class GetAction : std::uint8_t { Get = 0, SignIn = 2, Downloading = 3, InLibrary = 4, Update = 5, TryAgain = 6 };

/// "GET", "SIGN IN", the percent (0 to 100) of a download, "IN LIBRARY", "UPDATE", "TRY AGAIN"; "GET" otherwise.
std::string getButtonLabel(std::uint8_t action, std::int32_t progress);

/// The wire key of a recorded drum's kind (0 kick .. 5 crash): ride and crash are both "cymbal"; empty otherwise.
std::string drumKindName(std::int32_t kind);
/// Drum filter 1..6 to "kick", "snare", "hh", "tom", "cymbal", "other"; empty otherwise.
std::string drumKeyOfFilter(std::uint8_t filter);
/// The reverse of `drumKeyOfFilter`, case-sensitive; 0 for no match.
std::uint8_t drumKindFromKey(std::string_view key);
/// 0..4 for kick, snare, hi-hat, tom, cymbal; -1 otherwise.
int drumIndexFromKey(std::string_view key);
std::string drumLabel(std::string_view key);
std::string drumWord(std::string_view key);
std::string myDrumWord(std::string_view key);

/// 1234567 gives "1,234,567".
std::string formatCount(std::uint64_t count);
/// 999, 1.9k, 10k, 2.5M: truncated, never rounded up.
std::string formatShortCount(std::uint64_t count);
std::string formatOneDecimal(double x, std::string_view suffix);
/// Whole megabytes, at least 1 for a size that is not 0.
std::string formatSizeMB(std::uint64_t bytes);
/// "–" without ratings, else the average with one decimal.
std::string formatRating(const QubSummary::Rating& rating);
std::string formatRange(std::int32_t low, std::int32_t high);
/// "24-bit · 48 kHz"; either part may be missing.
std::string formatBitsAndRate(std::uint32_t rateHz, std::uint32_t bits);
/// "March 5, 2025" in UTC; empty for 0.
std::string formatDate(std::uint64_t unixSeconds);
/// "March 2025" in UTC; empty for 0.
std::string formatMonthYear(std::uint64_t unixSeconds);
/// "Just now", "5 min ago", "2 hours ago", "Mar 5" or "Mar 5, 2024"; "—" when then is 0.
std::string formatTimeAgo(std::uint64_t thenSeconds, std::uint64_t nowSeconds);
std::string upperAscii(std::string_view text);

std::string sortLabel(std::uint8_t sort);
std::string sortWireKey(std::uint8_t sort);
/// The sort that a list column 0..8 selects.
std::uint8_t sortKeyOfColumn(int column);

/// The catalog's three minimum filters, in the order that the menu and the chips show them.
enum class MinimumFilter : std::int32_t { DynamicGroups = 0, RoundRobins = 1, Articulations = 2 };
inline constexpr MinimumFilter minimumFilters[]{MinimumFilter::DynamicGroups, MinimumFilter::RoundRobins,
                                                MinimumFilter::Articulations};

/// "ROUND ROBINS 4+".
std::string minimumChipLabel(MinimumFilter which, std::int32_t value);
/// "MATCHES YOUR RECORDED HI-HAT"; the kind is clamped to 0..5.
std::string matchesRecordedLabel(std::int32_t kind);
/// The match rail's name of a recorded kind, clamped to 0..5: "Kick" .. "Crash".
std::string recordedDrumLabel(std::int32_t kind);
std::string samplesMatchText(std::uint32_t count);
std::string storeSamplesText(std::uint32_t count);
std::string shareActionLabel(std::uint8_t action);
/// "Kick · 3 articulations".
std::string drumAndArticulations(const QubSummary& row);
/// The version, or "—" for 0.
std::string versionText(const QubSummary& row);

/// Proleptic Gregorian date of a day count from 1970-01-01.
struct CivilDate {
    std::int64_t year = 1970;
    unsigned month = 1, day = 1;
};
CivilDate civilFromDays(std::int64_t days) noexcept;

} // namespace bt6::ui::community::logic
