/*
 * Checks how numbers are read and written as text, and the wording of messages built from counts
 * and flags. The number tests run once in the C locale and once in a German one, whose decimal
 * sign is a comma, and must give the same results in both. The message tests call plain functions
 * and compare whole sentences, so singular, plural, error number and order of causes are all fixed
 * by the expected text.
 */
#include "core/text/MessageText.h"
#include "support/PrivateHome.h"
#include "ui/widgets/text/UserMessages.h"
#include "ui/widgets/text/ValueText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace bt6::ui {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

/// Hosts set the process's locale as they please.
class InLocale : public testing::TestWithParam<const char*> {
    // LOCPATH tells the C library where to look for locales and must be set before setlocale. The
    // German locale then comes from the build folder and need not be installed.
    void SetUp() override
    {
        setenv("LOCPATH", test::buildPath("tests/locales").c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr);
    }

    // The locale belongs to the whole process, so tests that run later would inherit it.
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
};
INSTANTIATE_TEST_SUITE_P(ValueText, InLocale, testing::Values("C", "de_DE.UTF-8"));

TEST_P(InLocale, ReadsWhatPeopleType)
{
    // One comma alone is a decimal sign, so "1,234" is 1.234. With a point after it, or a second
    // comma, it separates thousands. L negates, which makes "L-5" 5.
    const std::pair<const char*, double> readable[] = {
        {"  −12,5 dB ", -12.5}, {"1.5k", 1500.0}, {"12 kHz", 12000.0}, {"L30", -30.0},      {"R 12.5", 12.5},
        {"L-5", 5.0},           {"C", 0.0},       {"centre", 0.0},     {"1,234", 1.234},    {"1,234.5", 1234.5},
        {"1,234,567", 1234567}, {"-.5", -0.5},    {"+3", 3.0},         {"0x10", 16.0},      {"2e2", 200.0},
        {"∞", infinity},        {"–∞", -infinity}, {"+ INF", infinity}};
    for (const auto& [text, value] : readable)
        EXPECT_EQ(widgets::parseTypedValue(text), value) << text;

    // Text that is only partly a number is refused, not cut short. So is "1e999", which is too
    // large for a double, although infinity may be typed by name.
    for (const auto* text : {"", " ", "abc", "C5", "--5", "- 5", "e5", "1e999", "nan", "L", "..", "-"})
        EXPECT_EQ(widgets::parseTypedValue(text), std::nullopt) << text;
}

TEST_P(InLocale, WritesPointsAndNoNegativeZero)
{
    using widgets::formatValueText;
    // Zeros are dropped after the decimal point but not before it, so 100 stays whole even with no
    // decimals. -0.004 rounds to zero and loses its sign, 12 decimals are cut to 9, and a value
    // that is not a number reads as "-inf".
    EXPECT_EQ(formatValueText(1.5, 2), "1.5");
    EXPECT_EQ(formatValueText(100.0, 3), "100");
    EXPECT_EQ(formatValueText(100.0, 0), "100");
    EXPECT_EQ(formatValueText(-0.004, 2), "0");
    EXPECT_EQ(formatValueText(0.12345678912, 12), "0.123456789");
    EXPECT_EQ(formatValueText(std::numeric_limits<double>::quiet_NaN(), 2), "-inf");
    EXPECT_EQ(edit::formatDb(-3.04), "−3.0 dB");
    EXPECT_EQ(edit::formatDb(-0.04), "0.0 dB");
    EXPECT_EQ(edit::detailLabel(edit::linePercentForDb(-20.0), "KICK"), "DETAIL (KICK) 90%");
}

TEST(MessageText, ElidesTheMiddleOnCharacterBoundaries)
{
    // Limits bytes, not characters. The ellipsis takes 3 bytes and each umlaut 2, so "ä…ß" is 7
    // and one more letter would make 9, over the limit of 8. With a limit of 1 the ellipsis is
    // returned although it doesn't fit.
    const auto within = [](std::size_t bytes) { return [bytes](const std::string& text) { return text.size() <= bytes; }; };
    EXPECT_EQ(core::elideMiddle("abcdefghij", within(10)), "abcdefghij");
    EXPECT_EQ(core::elideMiddle("abcdefghij", within(8)), "abc…ij");
    EXPECT_EQ(core::elideMiddle("äöüäöüß", within(8)), "ä…ß");
    EXPECT_EQ(core::elideMiddle("abcdefghij", within(1)), "…");
}

TEST(UserMessages, ImportProgressFollowsTheJob)
{
    const lib::libimport::Progress progress{.done = 1500, .total = 6000, .imported = 1499, .failed = 1};
    EXPECT_FALSE(usermsg::importProgressMessage(false, true, true, 3, progress).visible);

    // While files are still being looked for, the text uses the count of finds and the fraction is
    // -1 instead of a share.
    const auto scanning = usermsg::importProgressMessage(true, true, false, 1, progress);
    EXPECT_EQ(scanning.body, "Found 1 qub to import so far.");
    EXPECT_EQ(scanning.fraction, -1.0f);

    // The bar follows done, 1500 / 6000 = 0.25, and so includes the failed one, while the text
    // gives the 1,499 imported.
    const auto writing = usermsg::importProgressMessage(true, false, false, 0, progress);
    EXPECT_EQ(writing.body, "Imported 1,499 of 6,000 qubs so far. 1 could not be imported.");
    EXPECT_EQ(writing.fraction, 0.25f);
    EXPECT_EQ(writing.actionLabel, "STOP");

    // The empty progress has a total of 0, and the fraction must come out as 0 instead of a
    // division by zero. A job that is already stopping offers no button.
    const auto stopping = usermsg::importProgressMessage(true, false, true, 0, {});
    EXPECT_EQ(stopping.actionLabel, "");
    EXPECT_EQ(stopping.fraction, 0.0f);
}

TEST(UserMessages, FailuresNameTheirCauseAndNumber)
{
    using namespace usermsg;
    // The last flag is set in both of the first two cases, yet the first one names the missing
    // file, so that cause comes before the lack of samples.
    const std::pair<std::string, std::string> cases[] = {
        {loadFailedMessage(LoadTarget::TomRow, false, true, true).body,
         "That QUB could not be loaded for this tom because its file is missing. (Error 454)"},
        {loadFailedMessage(LoadTarget::Lane, false, false, true).body,
         "That QUB has no samples, so it could not be loaded. (Error 454)"},
        {loadFailedMessage(LoadTarget::HiHatRow, true, false, false).body,
         "That audio file could not be loaded for these hi-hats. It may be damaged. (Error 454)"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(text, expected);
    EXPECT_EQ(importFailedMessage(core::ImportFailureKind::UnreadableQub).code, 414);
}

TEST(UserMessages, SortAndDuplicateNoticesCountWhatTheyLeaveOut)
{
    using namespace usermsg;
    // With a count of 0 the sentence names no number, and 1 takes the singular.
    EXPECT_EQ(analysisFailedMessage(0), "The samples could not be analyzed. No samples were moved. (Error 422)");
    EXPECT_EQ(analysisFailedMessage(1), "Could not analyze 1 sample. No samples were moved. (Error 422)");
    EXPECT_EQ(analysisFailedMessage(1000), "Could not analyze 1000 samples. No samples were moved. (Error 422)");

    // No names give an empty title, which leaves nothing to show.
    EXPECT_TRUE(duplicateSamplesMessage({}).title.empty());
    const UserMessage one = duplicateSamplesMessage({"Snare Hits.wav"});
    EXPECT_EQ(one.title, "Already in this QUB");
    EXPECT_EQ(one.body, "Snare Hits.wav is already in this QUB, so it was not added again.");
    // Six names are the most that are listed in full. From the seventh on, the rest are given as a
    // count.
    const std::vector<std::string> six = {"a", "b", "c", "d", "e", "f"};
    std::vector<std::string> seven = six;
    seven.push_back("g");
    EXPECT_EQ(duplicateSamplesMessage(six).body,
              "These files are already in this QUB, so they were not added again: a, b, c, d, e, f.");
    EXPECT_EQ(duplicateSamplesMessage(seven).body,
              "These files are already in this QUB, so they were not added again: a, b, c, d, e, f and 1 more.");
}

} // namespace
} // namespace bt6::ui
