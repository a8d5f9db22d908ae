/*
 * Pins the small pure functions behind the editor: number and note texts, glyph paths, grid
 * hit-testing, knob units and morph names. Most cases sit on a boundary, such as a rounding half,
 * a zero, an excluded edge or an index without a knob. The knob test also carries one record
 * through a series of writes, so its later assertions build on the earlier ones.
 */
#include "ui/synthed/logic/GlyphPath.h"
#include "ui/synthed/logic/MorphListing.h"
#include "ui/synthed/logic/SynthKnobs.h"
#include "ui/synthed/logic/SynthTexts.h"

#include <gtest/gtest.h>

namespace bt6::ui::synthed::logic {
namespace {

TEST(SynthTexts, PrintValuesAsTheEditorShowsThem)
{
    using R = ReadoutKind;
    EXPECT_EQ(formatHz(174.4), "174");
    // The change to "k" is decided before rounding: 999.6 is still below 1000 and prints as
    // "1000", while 1000.0 prints as "1.0k".
    EXPECT_EQ(formatHz(999.6), "1000");
    EXPECT_EQ(formatHz(1000.0), "1.0k");
    EXPECT_EQ(formatHz(3500.0), "3.5k");
    // The plus sign needs more than the rounding limit: 0.05 prints as "0.1" without a sign, and
    // 0.06 as "+0.1".
    EXPECT_EQ(formatKnobValue(R::SignedOneDecimal, 0.05), "0.1");
    EXPECT_EQ(formatKnobValue(R::SignedOneDecimal, 0.06), "+0.1");
    // Halves round away from zero in both directions, and a value that rounds to zero carries no
    // sign.
    EXPECT_EQ(formatKnobValue(R::SignedInteger, 12.5), "+13");
    EXPECT_EQ(formatKnobValue(R::SignedInteger, -12.5), "-13");
    EXPECT_EQ(formatKnobValue(R::SignedInteger, 0.2), "0");
    EXPECT_EQ(formatKnobValue(R::LinkAtZero, 0.0), "LINK");
    // LINK stands for an exact zero, not for a value that rounds to it.
    EXPECT_EQ(formatKnobValue(R::LinkAtZero, 0.4), "0");
    EXPECT_EQ(formatKnobValue(R::Integer, 2.5), "3");
    EXPECT_EQ(mixReadout(30.0), "SAMPLE 70 % \xC2\xB7 SYNTH 30 %");
    EXPECT_EQ(mixReadout(120.0), "SAMPLE 0 % \xC2\xB7 SYNTH 100 %");
    EXPECT_EQ(mixReadout(-5.0), "SAMPLE 100 % \xC2\xB7 SYNTH 0 %");
    // The literal is split because a hex escape takes in all hex digits that follow, so the 3
    // would otherwise become part of the last byte of the minus sign.
    EXPECT_EQ(peakText(-3.14), "\xE2\x88\x92" "3.1 dBFS");
    EXPECT_EQ(peakText(0.0), "+0.0 dBFS");
}

TEST(SynthTexts, NameTheNearestNoteWithItsCents)
{
    // Cents are left out when the pitch is exact. For 174 Hz the nearest note is F3 at 174.61 Hz,
    // and 1200 * log2(174 / 174.61) is about -6. Zero and negative frequencies have no logarithm
    // and yield the plain lowest name.
    for (const auto& [hz, name] : std::initializer_list<std::pair<double, const char*>>{
             {440.0, "A4"}, {174.0, "F3 -6c"}, {27.5, "A0"}, {8.0, "C-1 -38c"}, {0.0, "C-1"}, {-1.0, "C-1"}})
        EXPECT_EQ(noteName(hz), name) << hz;
}

TEST(GlyphPath, ReadsCommandsUntilAnUnknownLetter)
{
    const auto stopped = parseGlyphPath("M1 2 X3 4");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].kind, GlyphCommand::Kind::Move);

    const auto line = parseGlyphPath("L-1.5 2");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].points[0], -1.5f);
    EXPECT_EQ(line[0].points[1], 2.0f);

    const auto sine = parseGlyphPath(waveGlyph(4).path);
    ASSERT_EQ(sine.size(), 5u);
    EXPECT_EQ(sine[4].kind, GlyphCommand::Kind::Cubic);
    EXPECT_EQ(sine[4].points[0], 20.5f);
    EXPECT_EQ(waveGlyph(9).name, "CLUSTER");
}

TEST(VariationGrid, FindsTheCellOfTwoColumnsAndFourRows)
{
    EXPECT_EQ(variationCellAt(0, 0, 54, 108), 0);
    // Columns are 27 wide and rows 27 high here, so (40, 30) is column 1 of row 1, and 1 * 2 + 1
    // gives cell 3.
    EXPECT_EQ(variationCellAt(40, 30, 54, 108), 3); // the right half of the second row
    for (const double height : {4.0, 108.0, 333.0})
        EXPECT_EQ(variationCellAt(27, height - 1, 54, height), 7) << height;
    // The right and bottom edges are outside the grid, and a grid without width has no cells.
    EXPECT_EQ(variationCellAt(54, 10, 54, 108), -1);
    EXPECT_EQ(variationCellAt(10, 108, 54, 108), -1);
    EXPECT_EQ(variationCellAt(10, 10, 0, 108), -1);
}

TEST(SynthKnobs, ReadAndWriteTheirFieldsInTheKnobsUnits)
{
    state::LaneSynthState record;
    EXPECT_EQ(toneKnobValue(record, ToneRow::First, 4), 3.5);
    // These knobs count in kilohertz while the record holds hertz, so 3.5 is stored as 3500.
    setToneKnobValue(record, ToneRow::First, 4, 3.5);
    EXPECT_EQ(record.noiseFilterHz, 3500.0f);
    setToneKnobValue(record, ToneRow::Second, 0, 0.15);
    EXPECT_EQ(record.cutoffHz, 150.0f);
    EXPECT_EQ(toneKnobValue(record, ToneRow::Second, 9), 0.0);

    setExtKnobValue(record, static_cast<int>(ExtKnob::VelLevel), 0.0);
    EXPECT_FALSE(record.velLevelOn());
    setExtKnobValue(record, static_cast<int>(ExtKnob::VelCutoff), 40.0);
    EXPECT_TRUE(record.velCutoffOn());
    setExtKnobValue(record, static_cast<int>(ExtKnob::VelMax), 80.0);
    EXPECT_EQ(record.velRangeMaxPct, 80.0f);
    const auto before = record;
    // Writing through index 17 must leave the whole record untouched, and reading it gives zero.
    setExtKnobValue(record, 17, 5.0);
    EXPECT_EQ(record, before);
    EXPECT_EQ(extKnobValue(record, 17), 0.0);

    // Every knob's double-click returns to its parameter's default.
    const state::LaneSynthState defaults;
    for (const auto& spec : extKnobSpecs())
        EXPECT_EQ(spec.defaultValue, extKnobValue(defaults, static_cast<int>(spec.knobId))) << spec.label;
    for (std::size_t i = 0; i < firstToneRow.size(); ++i)
        EXPECT_DOUBLE_EQ(firstToneRow[i].defaultValue, toneKnobValue(defaults, ToneRow::First, static_cast<int>(i)));
    for (std::size_t i = 0; i < secondToneRow.size(); ++i)
        EXPECT_NEAR(secondToneRow[i].defaultValue, toneKnobValue(defaults, ToneRow::Second, static_cast<int>(i)), 1e-6);
}

TEST(MorphNames, DropAnExactMorphEndingOnly)
{
    EXPECT_EQ(morphDisplayName("C:\\Banks\\Dark Room.morph"), "Dark Room");
    EXPECT_EQ(morphDisplayName("/home/u/Banks/Dark Room.morph"), "Dark Room");
    // The ending is kept when nothing would remain without it, and the comparison is
    // case-sensitive, as the next case shows.
    EXPECT_EQ(morphDisplayName("/x/.morph"), ".morph");
    EXPECT_EQ(morphDisplayName("/x/Loud.MORPH"), "Loud.MORPH");
    EXPECT_EQ(morphDisplayName("Plain"), "Plain");
}

} // namespace
} // namespace bt6::ui::synthed::logic
