/*
 * Turns the codes, wire keys, counts and times of the community pages into display text, and maps
 * drum and sort codes to their keys. Fixed tables hold much of the wording: a code picks a row by
 * position, while a key is found by exact comparison. Input outside a table or switch yields a
 * fallback value rather than an error. Dates go from seconds to a whole UTC day, then through
 * `civilFromDays` to a month number that indexes the name tables. The tables are constant and no
 * call leaves state behind, so calls may come in any order.
 */
#include "ui/community/logic/CommunityTexts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace bt6::ui::community::logic {
namespace {

// A row's position is its filter code minus one, so reordering rows renumbers the filters. The key
// is compared exactly; the other fields are display forms and may differ in number, as "tom" and
// "Toms" do.
struct DrumRow {
    const char* key;
    const char* label;
    const char* word;
    const char* myWord;
};

// By drum filter code 1..6; code 0 is any other text.
constexpr std::array<DrumRow, 6> drumRows{{
    {"kick", "KICK", "kick", "Kick"},
    {"snare", "SNARE", "snare", "Snare"},
    {"hh", "HI-HAT", "hi-hat", "Hi-hat"},
    {"tom", "TOMS", "tom", "Toms"},
    {"cymbal", "CYMBAL", "cymbal", "Cymbal"},
    {"other", "PERC", "percussion", "Percussion"},
}};

struct SortRow {
    const char* key;
    const char* label;
};

// The position is the sort code that `sortKeyOfColumn` returns and the two lookups take, so moving
// a row means changing that switch too. Codes 0 and 1 share a wire key, which therefore cannot
// tell best match from trending.
constexpr std::array<SortRow, 12> sortRows{{
    {"trending", "Best match"},
    {"trending", "Trending"},
    {"newest", "Newest"},
    {"top_rated", "Top rated"},
    {"most_liked", "Most liked"},
    {"most_gets", "Most gets"},
    {"most_dynamic", "Most dynamic groups"},
    {"most_rr", "Most round robins"},
    {"most_articulations", "Most articulations"},
    {"most_samples", "Most samples"},
    {"smallest", "Smallest size"},
    {"name", "Name A to Z"},
}};

constexpr std::array<const char*, 11> numberWords{"", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight",
    "Nine", "Ten"};

constexpr std::array<const char*, 12> monthNames{"January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December"};
constexpr std::array<const char*, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
    "Oct", "Nov", "Dec"};

constexpr std::int64_t secondsPerDay = 86400;

const DrumRow* findDrum(std::string_view key)
{
    for (const auto& row : drumRows)
        if (key == row.key)
            return &row;
    return nullptr;
}

// Words cover 1 to 10, and 11 onwards becomes digits. The caller supplies the text for zero
// because its sentences need "None" or "No"; the empty first table entry is never returned.
std::string numberWord(std::uint32_t count, const char* zero)
{
    if (count == 0)
        return zero;
    if (count < numberWords.size())
        return numberWords[count];
    return std::to_string(count);
}

// The division drops the time of day: 86399 is still day 0, 86400 is day 1.
CivilDate dateOf(std::uint64_t unixSeconds)
{
    return civilFromDays(static_cast<std::int64_t>(unixSeconds / secondsPerDay));
}

} // namespace

// Starting years in March puts the leap day last, so it shifts no month start. Day 0 becomes
// 719468: era 4, day 135080 of it, year 369, day 306 of that year, month 10 from March, hence
// January 1, 1970.
CivilDate civilFromDays(std::int64_t days) noexcept
{
    // Days to civil date with eras of 400 years (146097 days) starting on March 1.
    days += 719468;
    // Division truncates toward zero, so negative days are lowered first to round down: -1 gives
    // era -1 and day 146096, keeping the day of the era non-negative.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<std::uint64_t>(days - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters only on day 146096,
    // which would otherwise land in year 400 instead of 399.
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // From March, five months in a row span 153 days, so this integer formula finds the month
    // without a table of lengths.
    const auto monthFromMarch = (5 * dayOfYear + 2) / 153;
    CivilDate date;
    date.day = static_cast<unsigned>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    date.month = static_cast<unsigned>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February close a March-based year, so they belong to the next calendar year.
    date.year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

std::string getButtonLabel(std::uint8_t action, std::int32_t progress)
{
    switch (static_cast<GetAction>(action)) {
    case GetAction::SignIn: return "SIGN IN";
    case GetAction::Downloading: return std::to_string(std::clamp(progress, 0, 100)) + "%";
    case GetAction::InLibrary: return "IN LIBRARY";
    case GetAction::Update: return "UPDATE";
    case GetAction::TryAgain: return "TRY AGAIN";
    case GetAction::Get: break;
    }
    return "GET";
}

// These strings must stay equal to the keys in `drumRows`, or a recorded drum no longer resolves
// to a filter. Kinds are not filter codes minus one throughout: kind 5 leads to filter 5, not 6.
std::string drumKindName(std::int32_t kind)
{
    switch (kind) {
    case 0: return "kick";
    case 1: return "snare";
    case 2: return "hh";
    case 3: return "tom";
    case 4:
    case 5: return "cymbal";
    default: return {};
    }
}

std::string drumKeyOfFilter(std::uint8_t filter)
{
    if (filter >= 1 && filter <= drumRows.size())
        return drumRows[filter - 1u].key;
    return {};
}

std::uint8_t drumKindFromKey(std::string_view key)
{
    for (std::size_t i = 0; i < drumRows.size(); ++i)
        if (key == drumRows[i].key)
            return static_cast<std::uint8_t>(i + 1);
    return 0;
}

// Both "other" (filter 6) and an unknown key (0) give -1.
int drumIndexFromKey(std::string_view key)
{
    const int filter = drumKindFromKey(key);
    return filter >= 1 && filter <= 5 ? filter - 1 : -1;
}

std::string drumLabel(std::string_view key)
{
    const auto* row = findDrum(key);
    return row != nullptr ? row->label : "PERC";
}

// An unknown key gives an empty word here, whereas `drumLabel` and `myDrumWord` treat it like
// "other".
std::string drumWord(std::string_view key)
{
    const auto* row = findDrum(key);
    return row != nullptr ? row->word : "";
}

std::string myDrumWord(std::string_view key)
{
    const auto* row = findDrum(key);
    return row != nullptr ? row->myWord : "Percussion";
}

std::string formatCount(std::uint64_t count)
{
    const std::string digits = std::to_string(count);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left form whole groups of three: for 1234567 at i = 1
        // and i = 4. The i > 0 test keeps 123 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Cuts to tenths and drops a zero decimal: 1.999 gives "1.9", 2.0 gives "2".
std::string formatOneDecimal(double x, std::string_view suffix)
{
    const double t = std::floor(x * 10.0) / 10.0;
    std::string out;
    if (std::abs(t - std::floor(t)) < 1e-9) {
        out = std::to_string(static_cast<long long>(std::floor(t)));
    } else {
        const auto tenths = static_cast<long long>(std::llround(t * 10.0));
        out = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    }
    out += suffix;
    return out;
}

std::string formatShortCount(std::uint64_t count)
{
    if (count < 1000)
        return std::to_string(count);
    if (count < 10000)
        return formatOneDecimal(static_cast<double>(count) / 1000.0, "k");
    if (count < 1000000)
        return std::to_string(count / 1000) + "k";
    return formatOneDecimal(static_cast<double>(count) / 1000000.0, "M");
}

std::string formatSizeMB(std::uint64_t bytes)
{
    if (bytes == 0)
        return "0 MB";
    // Rounds half up in units of 1000000 bytes: 1499999 gives 1, 1500000 gives 2. 300000 would
    // round to 0, so the minimum lifts it to 1.
    const auto megabytes = std::max<std::uint64_t>(1, (bytes + 500000) / 1000000);
    return std::to_string(megabytes) + " MB";
}

std::string formatRating(const QubSummary::Rating& rating)
{
    if (rating.count == 0)
        return "\xe2\x80\x93";
    // Working in whole tenths lets 4.96 carry over to "5.0"; the zero decimal is kept.
    const auto tenths = std::llround(std::round(rating.avg * 10.0));
    const auto whole = tenths / 10;
    const auto fraction = std::llabs(tenths % 10);
    // An integer 0 carries no sign, so -0.5 needs its minus added here.
    return (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(fraction);
}

std::string formatRange(std::int32_t low, std::int32_t high)
{
    if (low == high)
        return std::to_string(low);
    return std::to_string(low) + " to " + std::to_string(high);
}

std::string formatBitsAndRate(std::uint32_t rateHz, std::uint32_t bits)
{
    std::string out;
    if (bits != 0)
        out = std::to_string(bits) + "-bit";
    if (rateHz != 0) {
        if (!out.empty())
            out += " \xc2\xb7 ";
        // Whole kilohertz print without a decimal, others with one: 48000 gives "48", 44100 gives
        // "44.1".
        if (rateHz % 1000 == 0) {
            out += std::to_string(rateHz / 1000);
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", rateHz / 1000.0);
            out += text;
        }
        out += " kHz";
    }
    return out;
}

std::string formatDate(std::uint64_t unixSeconds)
{
    if (unixSeconds == 0)
        return {};
    const auto date = dateOf(unixSeconds);
    return std::string(monthNames[date.month - 1]) + " " + std::to_string(date.day) + ", " + std::to_string(date.year);
}

std::string formatMonthYear(std::uint64_t unixSeconds)
{
    if (unixSeconds == 0)
        return {};
    const auto date = dateOf(unixSeconds);
    return std::string(monthNames[date.month - 1]) + " " + std::to_string(date.year);
}

std::string formatTimeAgo(std::uint64_t thenSeconds, std::uint64_t nowSeconds)
{
    if (thenSeconds == 0)
        return "\xe2\x80\x94";
    // A time later than now counts as zero elapsed, which avoids unsigned wraparound and reads
    // "Just now".
    const std::uint64_t d = nowSeconds > thenSeconds ? nowSeconds - thenSeconds : 0;
    if (d < 60)
        return "Just now";
    if (d < 3600)
        return std::to_string(d / 60) + " min ago";
    if (d < 86400) {
        const auto hours = d / 3600;
        return std::to_string(hours) + (hours == 1 ? " hour ago" : " hours ago");
    }
    const auto then = dateOf(thenSeconds);
    std::string out = std::string(shortMonthNames[then.month - 1]) + " " + std::to_string(then.day);
    // The year appears only when the UTC years differ, so December 31 seen on January 2 shows it
    // even though two days have passed.
    if (then.year != dateOf(nowSeconds).year)
        out += ", " + std::to_string(then.year);
    return out;
}

// Changes only the bytes a to z, so multi-byte UTF-8 characters pass through intact, whatever the
// locale.
std::string upperAscii(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string sortLabel(std::uint8_t sort)
{
    return sort < sortRows.size() ? sortRows[sort].label : "Trending";
}

std::string sortWireKey(std::uint8_t sort)
{
    return sort < sortRows.size() ? sortRows[sort].key : "trending";
}

// Newest (2) and most liked (4) belong to no column; a column outside 0..8 gives trending.
std::uint8_t sortKeyOfColumn(int column)
{
    switch (column) {
    case 0: return 11;
    case 1: return 0;
    case 2: return 8;
    case 3: return 6;
    case 4: return 7;
    case 5: return 9;
    case 6: return 10;
    case 7: return 3;
    case 8: return 5;
    default: return 1;
    }
}

std::string minimumChipLabel(MinimumFilter which, std::int32_t value)
{
    const char* name = "";
    switch (which) {
    case MinimumFilter::DynamicGroups: name = "DYNAMIC GROUPS"; break;
    case MinimumFilter::RoundRobins: name = "ROUND ROBINS"; break;
    case MinimumFilter::Articulations: name = "ARTICULATIONS"; break;
    }
    return std::string(name) + " " + std::to_string(value) + "+";
}

// Unlike the filter rows, this table keeps ride and crash apart. The clamp bounds the index: -1
// reads "Kick", 9 reads "Crash".
std::string recordedDrumLabel(std::int32_t kind)
{
    static constexpr std::array<const char*, 6> labels{"Kick", "Snare", "Hi-Hat", "Toms", "Ride", "Crash"};
    return labels[static_cast<std::size_t>(std::clamp(kind, 0, 5))];
}

std::string matchesRecordedLabel(std::int32_t kind)
{
    return "MATCHES YOUR RECORDED " + upperAscii(recordedDrumLabel(kind));
}

// The verb follows the count: "One of its samples matches", but "None of its samples match" and
// "12 of its samples match".
std::string samplesMatchText(std::uint32_t count)
{
    return numberWord(count, "None") + (count == 1 ? " of its samples matches" : " of its samples match");
}

std::string storeSamplesText(std::uint32_t count)
{
    return numberWord(count, "No") + (count == 1 ? " sample matches" : " samples match")
        + " a library sold in the Brontal Store.";
}

std::string shareActionLabel(std::uint8_t action)
{
    switch (action) {
    case 1: return "SHARE NEW VERSION";
    case 2: return "SHARE AGAIN";
    case 3: return "FIX IT";
    case 4: return "DETAILS";
    case 5: return "CONTACT SUPPORT";
    default: return {};
    }
}

std::string drumAndArticulations(const QubSummary& row)
{
    std::string out = myDrumWord(row.drum);
    const auto n = row.stats.articulations;
    // With no articulations the separator goes too, leaving just the drum word.
    if (n != 0)
        out += " \xc2\xb7 " + std::to_string(n) + (n == 1 ? " articulation" : " articulations");
    return out;
}

std::string versionText(const QubSummary& row)
{
    return row.version == 0 ? "\xe2\x80\x94" : std::to_string(row.version);
}

} // namespace bt6::ui::community::logic
