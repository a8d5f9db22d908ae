/*
 * Tests the stored GPU profile: its text form, the rules for reading it back, and what is decided
 * from the verdict in it. Most cases start from one sample profile, written as text and then
 * changed in a single line, so that a refusal can be put down to that line. The last two tests
 * need no text file: they map a verdict to a plan and to numeric codes.
 */
#include "models/selftest/GpuProfile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace bt6::kitsense {
namespace {

// `cpu_ms` has seven decimals on purpose: the text keeps six, so 40.1234567 is written and read
// back as 40.123457.
GpuProfile sampleProfile()
{
    return GpuProfile{.version = "6.0.13",
                      .adapter = "Card X [10de:2484]",
                      .driver = "535.1",
                      .state = "good",
                      .width = 5,
                      .gpu_ms = 12.5,
                      .cpu_ms = 40.1234567,
                      .stride_ms = 116.099773,
                      .null_db = -300.0,
                      .gpu_cpu_ms = 1.0,
                      .cpu_cpu_ms = 39.0,
                      .busy_ms = 10.25,
                      .at = 1'798'000'000};
}

/// The sample profile's text with one line replaced (or, with an empty replacement, removed).
std::string withLine(std::string_view key, std::string_view replacement)
{
    std::string text = writeGpuProfileText(sampleProfile());
    // The newline ties the key to the start of a line; without it "cpu_ms=" would also match
    // inside "gpu_cpu_ms=". The key must be present, since a failed search plus 1 is 0 and would
    // replace the header line.
    const std::string prefix = "\n" + std::string(key) + "=";
    const auto start = text.find(prefix) + 1;
    const auto end = text.find('\n', start);
    // The old line goes with its newline, so an empty replacement leaves no blank line behind.
    text.replace(start, end - start + 1, replacement.empty() ? "" : std::string(replacement) + "\n");
    return text;
}

TEST(GpuProfile, WritesItsFifteenLinesAndReadsThemBack)
{
    const std::string text = writeGpuProfileText(sampleProfile());
    // The last line counts the 13 keys between it and the header, and leaves out both itself and
    // the header.
    EXPECT_EQ(text, "bt6gpu v3\nversion=6.0.13\nadapter=Card X [10de:2484]\ndriver=535.1\nwidth=5\nstate=good\n"
                    "gpu_ms=12.500000\ncpu_ms=40.123457\nstride_ms=116.099773\nnull_db=-300.000000\n"
                    "gpu_cpu_ms=1.000000\ncpu_cpu_ms=39.000000\nbusy_ms=10.250000\nat=1798000000\nlines=13\n");

    GpuProfile read;
    ASSERT_TRUE(parseGpuProfileText(text, read));
    EXPECT_TRUE(read.matches("6.0.13", "Card X [10de:2484]", "535.1", 5));
    // The width is part of the match: a profile measured at one width says nothing about another.
    EXPECT_FALSE(read.matches("6.0.13", "Card X [10de:2484]", "535.1", 1));
    EXPECT_FALSE(read.matches("6.0.14", "Card X [10de:2484]", "535.1", 5));
    EXPECT_EQ(read.state, "good");
    EXPECT_DOUBLE_EQ(read.cpu_ms, 40.123457);
    EXPECT_DOUBLE_EQ(read.busy_ms, 10.25);
    EXPECT_DOUBLE_EQ(read.null_db, -300.0);
    EXPECT_EQ(read.at, 1'798'000'000);
}

TEST(GpuProfile, NumbersIgnoreTheLocaleAndNonFiniteValuesWriteAsZero)
{
    // The result is null where this locale is not installed; the checks then run in the current
    // one. Where it is, a formatter that followed the locale would write a comma.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(formatProfileNumber(12.5), "12.500000");
    EXPECT_EQ(formatProfileNumber(-300.0), "-300.000000");
    EXPECT_EQ(formatProfileNumber(std::numeric_limits<double>::infinity()), "0.000000");
    EXPECT_EQ(formatProfileNumber(std::numeric_limits<double>::quiet_NaN()), "0.000000");
    double value = 0.0;
    EXPECT_TRUE(parseProfileNumber("2.5", 0.0, 10.0, value));
    EXPECT_EQ(value, 2.5);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    if (german != nullptr)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(GpuProfile, TextsAreCutToPrintableCharacters)
{
    auto profile = sampleProfile();
    // The tab and both bytes of the accented letter are dropped, while the space stays.
    profile.adapter = "Card\tX \xc3\xa9[1]";
    profile.version = std::string(300, '7');
    GpuProfile read;
    ASSERT_TRUE(parseGpuProfileText(writeGpuProfileText(profile), read));
    EXPECT_EQ(read.adapter, "CardX [1]");
    EXPECT_EQ(read.version, std::string(256, '7'));
}

TEST(GpuProfile, ReadsOnlyTextsThatFollowEveryRule)
{
    std::string crlf;
    // Turns each line end into a carriage return and a newline.
    for (const char c : writeGpuProfileText(sampleProfile()))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);

    // Blank lines are allowed after the header but not before it, and do not count as keys. A
    // whole number may be written as 5.0 or 1e11, but 5.5 is no width. The unknown key replaces a
    // known one, so the count of 13 still holds and the name alone is at fault. The overlong state
    // has 129 characters, and the 9000 extra bytes are only newlines, so it is the size that
    // counts.
    const struct {
        const char* what;
        std::string text;
        bool reads;
    } cases[] = {
        {"carriage returns", crlf, true},
        {"blank line between keys", withLine("driver", "driver=535.1\n"), true},
        {"blank line before the header", "\n" + writeGpuProfileText(sampleProfile()), false},
        {"key after lines", writeGpuProfileText(sampleProfile()) + "extra=1\n", false},
        {"lines 12", withLine("lines", "lines=12"), false},
        {"two width lines", withLine("width", "width=5\nwidth=5"), false},
        {"a missing key", withLine("busy_ms", ""), false},
        {"an unknown key in place of one", withLine("busy_ms", "busy=1"), false},
        {"a line without =", withLine("busy_ms", "busy_ms"), false},
        {"an empty key", withLine("busy_ms", "=1"), false},
        {"width 5.0", withLine("width", "width=5.0"), true},
        {"width 5.5", withLine("width", "width=5.5"), false},
        {"width 17", withLine("width", "width=17"), false},
        {"null_db -401", withLine("null_db", "null_db=-401"), false},
        {"at 1e11", withLine("at", "at=1e11"), true},
        {"gpu_ms inf", withLine("gpu_ms", "gpu_ms=inf"), false},
        {"gpu_ms with trailing text", withLine("gpu_ms", "gpu_ms=1.0x"), false},
        {"an empty version", withLine("version", "version="), false},
        {"an empty driver", withLine("driver", "driver="), true},
        {"an unknown state", withLine("state", "state=fine"), false},
        {"a bad state with detail", withLine("state", "state=bad:parity(-41.2 dB)"), true},
        {"a bad state too long", withLine("state", "state=bad:" + std::string(125, 'x')), false},
        {"9000 bytes", writeGpuProfileText(sampleProfile()) + std::string(9000, '\n'), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        GpuProfile read = sampleProfile();
        // A mark that no case contains, to show that a refused text leaves the caller's profile as
        // it was.
        read.version = "untouched";
        EXPECT_EQ(parseGpuProfileText(c.text, read), c.reads) << c.what;
        if (!c.reads) {
            EXPECT_EQ(read.version, "untouched") << c.what;
        }
    }

    GpuProfile read;
    ASSERT_TRUE(parseGpuProfileText(withLine("width", "width=5.0"), read));
    EXPECT_EQ(read.width, 5);
    ASSERT_TRUE(parseGpuProfileText(withLine("at", "at=1e11"), read));
    EXPECT_EQ(read.at, 100'000'000'000);
}

TEST(GpuProfile, PlanFollowsTheStoredVerdict)
{
    // Without the lock the plan carries no text in these cases. With it, a good verdict is
    // replaced by "pending" while it is checked again. A "pending" found in a matching profile
    // means that a test never finished, so the text becomes "bad:interrupted" before the full
    // test; in a profile that does not match it means nothing, and the text is "pending" once
    // more.
    const struct {
        bool lock;
        bool matches;
        const char* state;
        GauntletKind kind;
        const char* text;
    } cases[] = {
        {true, true, "good", GauntletKind::RecheckStored, "pending"},
        {false, true, "good", GauntletKind::RecheckStored, ""},
        {false, true, "bad:slower", GauntletKind::UseStoredBad, ""},
        {false, false, "good", GauntletKind::NoTestNow, ""},
        {true, true, "pending", GauntletKind::FullTest, "bad:interrupted"},
        {true, false, "pending", GauntletKind::FullTest, "pending"},
        {true, true, "suspect", GauntletKind::FullTest, "pending"},
    };
    for (const auto& c : cases) {
        const auto plan = planGauntlet(c.lock, c.matches, c.state);
        EXPECT_EQ(plan.kind, c.kind) << c.state << c.lock << c.matches;
        EXPECT_EQ(plan.text, c.text) << c.state << c.lock << c.matches;
    }
}

TEST(GpuProfile, VerdictTextsClassify)
{
    // Reasons are recognised by how they start, so a detail in brackets does not matter. Slowness
    // and parity have states of their own, the other bad verdicts share state 4, and an unknown
    // reason gets code 8. "good" must be the whole text, which is why "goodness" counts as no
    // verdict.
    const struct {
        const char* state;
        int gpuState;
        int verdict;
    } cases[] = {
        {"good", 1, 1},          {"bad:slower(3.1 ms)", 2, 6}, {"bad:parity(-41 dB)", 3, 5},
        {"bad:?", 4, 8},         {"bad:init(no device)", 4, 2}, {"bad:canary", 4, 3},
        {"bad:run", 4, 4},       {"bad:interrupted", 4, 7},     {"suspect", 5, 0},
        {"pending", 0, 0},       {"goodness", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gpuStateOf(c.state), c.gpuState) << c.state;
        EXPECT_EQ(verdictCodeOf(c.state), c.verdict) << c.state;
    }
}

} // namespace
} // namespace bt6::kitsense
