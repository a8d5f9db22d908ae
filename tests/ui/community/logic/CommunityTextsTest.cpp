/*
 * Checks the functions that turn counts, sizes, dates, drum keys and sort keys into the short
 * texts the community lists show. The number formats run as one table of got and want pairs; the
 * other tests assert call by call. The tests share no state, and relative times take the current
 * moment as an argument, so results don't hang on the machine's clock.
 */
#include "ui/community/logic/CommunityTexts.h"

#include <gtest/gtest.h>

namespace bt6::ui::community::logic {
namespace {

TEST(CommunityTexts, NumbersAndSizesAreTruncatedOrRoundedAsTheListsShowThem)
{
    struct Case {
        std::string got, want;
    };
    // Short counts are cut, not rounded: 1999 gives "1.9k", 1050 gives "1k" because a zero tenth
    // is dropped, and from 10000 the thousands lose their decimal. Megabytes do round, with
    // 1500000 bytes going up to 2, yet a single byte still shows as 1 MB. A rating with no votes
    // gives a dash whatever its average.
    const Case cases[] = {
        {getButtonLabel(3, 150), "100%"},
        {getButtonLabel(3, -5), "0%"},
        {getButtonLabel(1, 0), "GET"},
        {getButtonLabel(2, 0), "SIGN IN"},
        {formatShortCount(999), "999"},
        {formatShortCount(1050), "1k"},
        {formatShortCount(1999), "1.9k"},
        {formatShortCount(9999), "9.9k"},
        {formatShortCount(10000), "10k"},
        {formatShortCount(999999), "999k"},
        {formatShortCount(1000000), "1M"},
        {formatShortCount(2500000), "2.5M"},
        {formatCount(1234567), "1,234,567"},
        {formatCount(999), "999"},
        {formatSizeMB(0), "0 MB"},
        {formatSizeMB(1), "1 MB"},
        {formatSizeMB(1499999), "1 MB"},
        {formatSizeMB(1500000), "2 MB"},
        {formatRating({4.7, 0}), "\xe2\x80\x93"},
        {formatRating({3.96, 2}), "4.0"},
        {formatRating({4.0, 1}), "4.0"},
        {formatBitsAndRate(48000, 24), "24-bit \xc2\xb7 48 kHz"},
        {formatBitsAndRate(44100, 0), "44.1 kHz"},
        {formatBitsAndRate(0, 16), "16-bit"},
        {formatBitsAndRate(0, 0), ""},
        {formatRange(3, 3), "3"},
        {formatRange(1, 4), "1 to 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(CommunityTexts, DatesAreUtcCalendarDaysAndRecentTimesAreRelative)
{
    constexpr std::uint64_t march5of2025 = 1741132800; // 00:00 UTC
    // Adding 86399 reaches the last second of the UTC day, so a formatter that applied a zone
    // ahead of UTC would show March 6.
    EXPECT_EQ(formatDate(march5of2025 + 86399), "March 5, 2025");
    EXPECT_EQ(formatDate(0), "");
    EXPECT_EQ(formatMonthYear(march5of2025), "March 2025");
    EXPECT_EQ(formatDate(951782400), "February 29, 2000");

    // This is 03:46:40 UTC on March 6, so the start of March 5 lies 100000 seconds back, more than
    // a day, and shows as a date.
    const std::uint64_t now = march5of2025 + 100000;
    EXPECT_EQ(formatTimeAgo(0, now), "\xe2\x80\x94");
    // The times are unsigned, so a plain now minus then would wrap to a huge age for a time 50
    // seconds ahead.
    EXPECT_EQ(formatTimeAgo(now + 50, now), "Just now");
    EXPECT_EQ(formatTimeAgo(now - 59, now), "Just now");
    EXPECT_EQ(formatTimeAgo(now - 600, now), "10 min ago");
    EXPECT_EQ(formatTimeAgo(now - 3600, now), "1 hour ago");
    EXPECT_EQ(formatTimeAgo(now - 7200, now), "2 hours ago");
    EXPECT_EQ(formatTimeAgo(march5of2025, now), "Mar 5");
    EXPECT_EQ(formatTimeAgo(march5of2025 - 365 * 86400, now), "Mar 5, 2024");
}

TEST(CommunityTexts, DrumKeysSortsAndLabelsFollowTheirTables)
{
    EXPECT_EQ(drumLabel("nope"), "PERC");
    EXPECT_EQ(drumLabel("other"), "PERC");
    EXPECT_EQ(drumLabel("hh"), "HI-HAT");
    EXPECT_EQ(drumWord("nope"), "");
    EXPECT_EQ(drumWord("other"), "percussion");
    EXPECT_EQ(myDrumWord("nope"), "Percussion");
    EXPECT_EQ(drumKindFromKey("Kick"), 0);
    EXPECT_EQ(drumKindFromKey("cymbal"), 5);
    EXPECT_EQ(drumIndexFromKey("other"), -1);
    // Kinds 4 and 5 share one name, so a name can't be turned back into its kind.
    EXPECT_EQ(drumKindName(4), "cymbal");
    EXPECT_EQ(drumKindName(5), "cymbal");
    EXPECT_EQ(drumKindName(6), "");
    EXPECT_EQ(matchesRecordedLabel(-1), "MATCHES YOUR RECORDED KICK");
    EXPECT_EQ(matchesRecordedLabel(2), "MATCHES YOUR RECORDED HI-HAT");
    EXPECT_EQ(matchesRecordedLabel(9), "MATCHES YOUR RECORDED CRASH");

    EXPECT_EQ(sortWireKey(0), "trending");
    EXPECT_EQ(sortLabel(0), "Best match");
    EXPECT_EQ(sortWireKey(10), "smallest");
    EXPECT_EQ(sortLabel(40), "Trending");
    const std::uint8_t byColumn[] = {11, 0, 8, 6, 7, 9, 10, 3, 5};
    for (int column = 0; column < 9; ++column)
        EXPECT_EQ(sortKeyOfColumn(column), byColumn[column]) << column;

    EXPECT_EQ(minimumChipLabel(MinimumFilter::RoundRobins, 4), "ROUND ROBINS 4+");
    EXPECT_EQ(samplesMatchText(0), "None of its samples match");
    EXPECT_EQ(samplesMatchText(1), "One of its samples matches");
    EXPECT_EQ(samplesMatchText(12), "12 of its samples match");
    EXPECT_EQ(storeSamplesText(0), "No samples match a library sold in the Brontal Store.");

    QubSummary row;
    row.drum = "kick";
    row.stats.articulations = 3;
    EXPECT_EQ(drumAndArticulations(row), "Kick \xc2\xb7 3 articulations");
    EXPECT_EQ(versionText(row), "\xe2\x80\x94");
}

} // namespace
} // namespace bt6::ui::community::logic
