/*
 * Checks the text rules for names, from trimming and validation to the labels and short codes
 * built for display. Most cases pair an input with the exact message or label, so a change of
 * wording fails here. Lengths and codes are tested with multi-byte characters as well, because
 * both count characters and not bytes.
 */
#include "ui/qubedit/logic/NameRules.h"

#include <gmock/gmock.h>

using namespace bt6::ui::qubedit::logic;

namespace {

// The validator puts this in front of its message, so the texts below all begin with it.
const std::string subject = "An articulation's";
const std::string lengthMessage = "An articulation's name is 1-64 characters.";
const std::string controlMessage =
    "An articulation's name can't hold a control character such as a tab or a line break.";
const std::string separatorMessage = "An articulation's name can't hold a line or paragraph separator (U+2028, "
                                     "U+2029): it is shown on one line.";
const std::string utf8Message = "An articulation's name must be UTF-8 text.";

} // namespace

TEST(NameRules, AcceptsOneToSixtyFourCodePoints)
{
    // 64 of these make 256 bytes and must still pass, which shows that the limit is on code
    // points.
    std::string fourByteName;
    for (int i = 0; i < 64; ++i)
        fourByteName += "\xF0\x9F\xA5\x81"; // a drum, four bytes
    // Some inputs fix which rule is reported first. The tab wins over the direction mark after it,
    // and the overlong two-byte form of NUL counts as a control character and not as bad UTF-8.
    // The last two are a lone continuation byte and a sequence cut short.
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"", lengthMessage},
        {std::string(65, 'a'), lengthMessage},
        {std::string(64, 'a'), ""},
        {fourByteName, ""},
        {"Snare\t\u202E", controlMessage},
        {"A\u2029", separatorMessage},
        {"\u00A0", ""},
        {"\u0085", controlMessage},
        {std::string("\xC0\x80", 2), controlMessage},
        {"\x80", utf8Message},
        {"\xE2\x80", utf8Message},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validateName(subject, c.name), c.message) << c.name;
    EXPECT_THAT(validateName(subject, "x\u2067y"), testing::HasSubstr("changes the direction"));
}

TEST(NameRules, TrimsBlanksButKeepsOtherWhitespace)
{
    EXPECT_EQ(trimName(" \t\r\nKick 1 \n"), "Kick 1");
    EXPECT_EQ(trimName("  \t "), "");
    // Only space, tab, carriage return and line feed are trimmed; vertical tab and form feed stay.
    EXPECT_EQ(trimName("\vKick\f"), "\vKick\f");
    EXPECT_EQ(toLowerAscii("KiCK \u00C4"), "kick \u00C4");
}

TEST(NameRules, LabelsReadAsTheViewsShowThem)
{
    EXPECT_EQ(setSummaryText(1, 1), "1 SAMPLES \u00B7 1 DYNAMIC GROUP");
    EXPECT_EQ(setSummaryText(12, 4), "12 SAMPLES \u00B7 4 DYNAMIC GROUPS");
    EXPECT_EQ(bandRangeLabel(0, 34, 1), " 0\u201334 \u00B7 1 SAMPLE ");
    EXPECT_EQ(bandRangeLabel(34, 68, 5), " 34\u201368 \u00B7 5 SAMPLES ");
    // Values are rounded, then held in range, and NaN reads as 0.
    EXPECT_EQ(percentText(99.5), "100 %");
    EXPECT_EQ(percentText(-3), "0 %");
    EXPECT_EQ(percentText(std::nan("")), "0 %");
    // 2.25 is exact in binary, so this is a true tie, and it goes to the even digit.
    EXPECT_EQ(formatOneDecimal(2.25), "2.2");
    EXPECT_EQ(formatOneDecimal(-0.06), "-0.1");
}

TEST(NameRules, ArticulationCodesMatchWholeNamesOnly)
{
    EXPECT_EQ(articulationCode("CENTER"), "CTR");
    EXPECT_EQ(articulationCode("SIDESTICK"), "SS");
    // A name that is not matched exactly, case included, falls back to its first three characters
    // with their case kept.
    EXPECT_EQ(articulationCode("center"), "cen");
    EXPECT_EQ(articulationCode("CENTER 2"), "CEN");
    EXPECT_EQ(articulationCode("Ri"), "Ri");
    // Whole characters, not bytes.
    EXPECT_EQ(articulationCode("\u00C9t\u00E9 fort"), "\u00C9t\u00E9");
}

TEST(ArticulationName, IsTrimmedCheckedAndKeptApartFromTheOthers)
{
    using bt6::ui::qubedit::logic::validateArticulationName;
    const std::vector<std::string> names{"CENTER", "EDGE"};
    struct Case {
        std::string text;
        // Index of the name being edited, so that an articulation does not clash with itself:
        // "edge" passes when entry 1 is skipped and exists already when none is.
        std::optional<std::size_t> skip;
        std::string code, name;
    };
    for (const auto& [text, skip, code, name] :
         {Case{"  Rim \t", std::nullopt, "", "Rim"}, Case{"edge", 1, "", "edge"},
          Case{"edge", std::nullopt, "exists", "edge"}, Case{"   ", std::nullopt, "invalid", ""},
          Case{"R\tim", std::nullopt, "invalid", "R\tim"}, Case{"\u00C9DGE", std::nullopt, "", "\u00C9DGE"}}) {
        const auto check = validateArticulationName(names, skip, text);
        EXPECT_EQ(check.code, code) << text;
        // The trimmed name comes back even when it is refused.
        EXPECT_EQ(check.name, name) << text;
        EXPECT_EQ(check.message.empty(), code.empty()) << text;
    }
    // The message quotes the existing spelling, not the typed one.
    EXPECT_EQ(validateArticulationName(names, std::nullopt, "edge").message,
              "This QUB already has an articulation called EDGE.");
}
