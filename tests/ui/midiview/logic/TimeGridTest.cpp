/*
 * Checks the arithmetic behind the MIDI view's time axis and note rows against numbers worked out
 * by hand, from grid steps and ruler marks to note names and zooming. The grid and ruler tests
 * share two fixtures: a constant 4/4 tempo and a tempo map that changes at bar 3. Widths in pixels
 * are samples divided by samplesPerPixel, so changing a view's scale or width changes which lines
 * and marks are expected.
 */
#include "core/Utf8.h"
#include "ui/midiview/logic/GridDivision.h"
#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/logic/NoteNames.h"
#include "ui/midiview/logic/RulerMarks.h"

#include <gtest/gtest.h>

namespace bt6::ui::midiview::logic {
namespace {

// The defaults amount to 120 bpm in 4/4 at 44100 Hz: a quarter is 44100 * 60 / 120 = 22050
// samples, the base of the numbers below.
const TempoInfo fourFour{};

TEST(GridDivision, StepsFollowTheTempoAndMeter)
{
    EXPECT_DOUBLE_EQ(gridStepSamples(quarterDivision, fourFour), 22050.0);
    EXPECT_DOUBLE_EQ(gridStepSamples(barDivision, fourFour), 88200.0);
    EXPECT_DOUBLE_EQ(gridStepSamples(sixteenthTripletDivision, fourFour), 3675.0);
    EXPECT_DOUBLE_EQ(gridStepSamples(sixteenthDivision, fourFour), 5512.5);

    // The tempo counts quarters, not beats: at the default 120 a quarter is 24000 samples, so an
    // eighth is 12000 and a bar of six is 72000. Sample 84000 is therefore one eighth into bar 2.
    const TempoInfo sixEight{.beatsPerBar = 6, .beatUnit = 8, .sampleRate = 48000};
    EXPECT_DOUBLE_EQ(samplesPerBeat(sixEight), 12000.0);
    EXPECT_DOUBLE_EQ(gridStepSamples(barDivision, sixEight), 72000.0);
    EXPECT_EQ(formatBarsBeats(84000, sixEight), "2:2:000");
}

TEST(GridDivision, AutomaticPicksTheFinestStepOfFourteenPixels)
{
    // At 100 samples a pixel a thirty-second is 27.6 px wide. At 2000 a quarter is only 11 px, so
    // the half with 22 px wins. The bar is the fallback when nothing is wide enough, while a
    // division chosen by hand is kept at any width.
    EXPECT_EQ(resolveGridDivision(autoDivision, fourFour, 100.0), thirtySecondDivision);
    EXPECT_EQ(resolveGridDivision(autoDivision, fourFour, 2000.0), halfDivision);
    EXPECT_EQ(resolveGridDivision(autoDivision, fourFour, 1e9), barDivision);
    EXPECT_EQ(resolveGridDivision(eighthTripletDivision, fourFour, 1e9), eighthTripletDivision);
}

TEST(GridDivision, SixteenthsAtOneHundredTwentyLandOnRoundMultiples)
{
    const Viewport view{.start = 0, .samplesPerPixel = 100.0, .widthPx = 1000, .totalSamples = 200000};
    const auto lines = gridLinePositions(view, fourFour, sixteenthDivision);
    ASSERT_EQ(lines.size(), 19u);
    for (std::size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(lines[k], std::llround(k * 5512.5)) << k;

    EXPECT_TRUE(gridLinePositions({.samplesPerPixel = 30000.0}, fourFour, barDivision).empty())
        << "bars under 4 pixels apart are not drawn";
}

/// 4/4 at 120 until bar 3, then 5/8 at 90.
midi::HostTimeMap::Ptr changingMap()
{
    // Tempo entries hold sample, quarter and bpm; meter entries hold quarter, beats and unit. The
    // two must agree: two bars of 4/4 are 8 quarters, and 8 * 22050 = 176400.
    return midi::HostTimeMap::build(44100, {{0, 0, 120}, {176400, 8, 90}}, {{0, 4, 4}, {8, 5, 8}}, 0);
}

TEST(GridDivision, SnappingOnATempoMapRestartsTheGridAtEachBar)
{
    const auto map = changingMap();
    ASSERT_TRUE(map);
    const double quarter90 = 44100 * 60.0 / 90;
    // A bar of 5/8 lasts 2.5 quarters, so an argument of 2.5 is the start of bar 4.
    const auto at = [&](double quartersIntoBar3) { return std::llround(176400 + quartersIntoBar3 * quarter90); };

    EXPECT_EQ(snapOnTempoMap(at(2.4), *map, 1.0), at(2.5)) << "the next bar's start is nearer than the third quarter";
    EXPECT_EQ(snapOnTempoMap(at(1.4), *map, 1.0), at(1.0));
    EXPECT_EQ(snapOnTempoMap(100, *map, 1.0), 0);
    EXPECT_EQ(snapOnTempoMap(60000, *map, 0.0), 88200) << "a bar step snaps to the bar lines";

    const TempoInfo withMap{.map = map};
    EXPECT_EQ(formatBarsBeats(at(1.0), withMap), "3:3:000") << "5/8 counts eighths";
    EXPECT_EQ(formatBarsBeats(at(2.5), withMap), "4:1:000");
    // The result is the tempo and meter in force at that sample as plain values, with the map left
    // out.
    const auto local = tempoAt(withMap, at(1.0));
    EXPECT_EQ(local.bpm, 90.0);
    EXPECT_EQ(local.beatsPerBar, 5);
    EXPECT_EQ(local.beatUnit, 8);
    EXPECT_FALSE(local.map);
}

TEST(RulerMarks, BarsThinOutAndBeatsShowOnlyWhenWide)
{
    const Viewport close{.start = 0, .samplesPerPixel = 100.0, .widthPx = 2000, .totalSamples = 1000000};
    const auto marks = barRulerMarks(close, fourFour, 56, 9);
    ASSERT_GE(marks.size(), 8u);
    EXPECT_EQ(marks[0], (RulerMark{0, 1, 1, true, true}));
    EXPECT_EQ(marks[1], (RulerMark{22050, 1, 2, false, false}));
    EXPECT_EQ(marks[4], (RulerMark{88200, 2, 1, true, true}));

    // A bar is 88200 / 4000 = 22 px wide. Two bars make 44 px, under the 56 passed in, and four
    // make 88. The bars between are left out, not just unlabelled, so the second mark is bar 5.
    const Viewport far{.start = 0, .samplesPerPixel = 4000.0, .widthPx = 1000, .totalSamples = 4000000};
    const auto sparse = barRulerMarks(far, fourFour, 56, 9);
    ASSERT_GE(sparse.size(), 2u);
    EXPECT_EQ(sparse[1].number, 5) << "bars of 22 px are labelled every fourth";
    EXPECT_TRUE(std::ranges::all_of(sparse, &RulerMark::major));

    // The view has to reach past the end of bar 3, at 176400 + 2.5 * 29400 = 249900. Beats carry
    // the number of their bar, so counting the marks numbered 3 counts its beats.
    const Viewport wide{.start = 0, .samplesPerPixel = 100.0, .widthPx = 4000, .totalSamples = 1000000};
    const auto mapped = barRulerMarks(wide, {.map = changingMap()}, 56, 9);
    const auto bar3 = std::ranges::find(mapped, 3, &RulerMark::number);
    ASSERT_NE(bar3, mapped.end());
    EXPECT_EQ(bar3->position, 176400);
    EXPECT_EQ(std::ranges::count(mapped, 3, &RulerMark::number), 5) << "a bar of 5/8 has five beats";
}

TEST(RulerMarks, TimeStepsAreTheFirstWideEnough)
{
    const Viewport view{.start = 0, .samplesPerPixel = 441.0, .widthPx = 1000, .totalSamples = 441000};
    const auto marks = timeRulerMarks(view, 44100, 56, 9);
    ASSERT_GE(marks.size(), 3u);
    EXPECT_EQ(marks[0], (RulerMark{0, 1, 1, true, true}));
    EXPECT_EQ(marks[1], (RulerMark{22050, 1, 2, false, false})) << "steps of 1 s, halves at 50 px";
    EXPECT_EQ(marks[2].position, 44100);

    // An hour is 158760000 / 1e7 = 15.9 px here, less than the 56 passed in.
    const Viewport huge{.start = 0, .samplesPerPixel = 1e7, .widthPx = 100, .totalSamples = 1000000000};
    EXPECT_EQ(timeRulerMarks(huge, 44100, 56, 9).at(1).position - timeRulerMarks(huge, 44100, 56, 9).at(0).position,
              3600 * 44100) << "an hour even where narrower than asked";
}

TEST(MusicalTime, FormatsTimeAndClampsBeforeZero)
{
    EXPECT_EQ(formatMinutesSeconds(65.25), "1:05.250");
    EXPECT_EQ(formatMinutesSeconds(-3.0), "0:00.000");
    EXPECT_EQ(formatBarsBeats(2 * 88200 + 22050 + 230, fourFour), "3:2:005");
    EXPECT_EQ(formatBarsBeats(-5, fourFour), "1:1:000");
}

TEST(NoteNames, UseSharpsAndTheOctaveOfC3AtSixty)
{
    // The octave is note / 12 - 2, so 127 gives 10 - 2 = 8. Notes outside 0 to 127 are held at the
    // nearer end.
    for (const auto& [note, name] : std::vector<std::pair<int, const char*>>{
             {36, "C1"}, {60, "C3"}, {0, "C-2"}, {127, "G8"}, {200, "G8"}, {-5, "C-2"}, {42, "F\u266F1"}})
        EXPECT_EQ(noteNameText(note), name) << note;
    EXPECT_EQ(noteLabel(36), core::utf8("C1 \u00B7 36"));

    juce::PopupMenu menu;
    buildNoteMenu(menu, 1000, 42);
    int octaves = 0, ticked = 0;
    // Passing true makes the iterator enter the submenus. Items that own a submenu count as
    // octaves, and 128 notes in twelves need 11; the others are notes, with the id 1000 + note.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();) {
        const auto& item = it.getItem();
        octaves += item.subMenu != nullptr;
        if (item.subMenu == nullptr && item.isTicked) {
            ++ticked;
            EXPECT_EQ(item.itemID, 1042);
        }
    }
    EXPECT_EQ(octaves, 11);
    EXPECT_EQ(ticked, 1);
}

TEST(NoteMapRows, ArticulatedLanesGetAHeaderAndTheirArticulations)
{
    midi::NoteMap map;
    map.tomAuto = false;
    const auto rows = buildNoteMapRows(true, 0, true, map);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[2], (NoteMapRow{NoteMapRow::Kind::ArticulationHeader, core::Lane::Hat, -1, 0}));
    EXPECT_EQ(rows[5], (NoteMapRow{NoteMapRow::Kind::ArticulationRow, core::Lane::Hat, 2, 0}));
    EXPECT_EQ(rows[6], (NoteMapRow{NoteMapRow::Kind::ArticulationHeader, core::Lane::Toms, -1, 0}));
    EXPECT_EQ(rows[7], (NoteMapRow{NoteMapRow::Kind::LaneRow, core::Lane::Toms, -1, 1}));
    EXPECT_EQ(buildNoteMapRows(false, 9, true, map),
              (std::vector<NoteMapRow>{{NoteMapRow::Kind::LaneRow, core::Lane::Crash, -1, 0}}));

    EXPECT_EQ(map.articulationNote(core::Lane::Hat, 7), 46);
    EXPECT_EQ(map.articulationNote(core::Lane::Toms, 1), 45) << "toms without auto play their own note";
    EXPECT_EQ(map.articulationNote(9, 0), 0);

    // The 112 less 34 leaves 78 for three sub-rows of 26 each. The lowest ends at 100 + 112 = 212
    // and starts at 186.
    const auto [top, bottom] = subRowSpan(100, 112, 34, 3, 0);
    EXPECT_FLOAT_EQ(top, 186);
    EXPECT_FLOAT_EQ(bottom, 212) << "sub-row 0 is the lowest";
}

TEST(Viewport, ZoomStopsAtFourPixelsASampleAndAtTheWholeTimeline)
{
    // Factors above 1 zoom in. Eight steps of 1.6 are enough to pass 0.25, and thirteen of 0.625
    // to get from there past 10000 / 100 = 100, so forty steps also show that the limits hold.
    Viewport view{.start = 0, .samplesPerPixel = 10.0, .widthPx = 100, .totalSamples = 10000};
    for (int step = 0; step < 40; ++step)
        view = zoomViewportAt(view, 50, 1.6);
    EXPECT_EQ(view.samplesPerPixel, 0.25);
    for (int step = 0; step < 40; ++step)
        view = zoomViewportAt(view, 50, 0.625);
    EXPECT_EQ(view.samplesPerPixel, 100.0);
    EXPECT_EQ(view.start, 0);

    // Pixel 50 lies on sample 2000 + 50 * 10 = 2500. At 5 samples a pixel the start has to become
    // 2250 to keep it there.
    const auto anchored = zoomViewportAt({.start = 2000, .samplesPerPixel = 10.0, .widthPx = 100, .totalSamples = 10000},
                                         50, 2.0);
    EXPECT_EQ(anchored.start + std::llround(50 * anchored.samplesPerPixel), 2500) << "the anchor stays put";
    // The view spans 100 * 10 = 1000 samples, so the last start that still fills it is 10000 -
    // 1000.
    EXPECT_EQ(clampViewport({.start = 9999, .samplesPerPixel = 10.0, .widthPx = 100, .totalSamples = 10000}).start,
              9000);
}

} // namespace
} // namespace bt6::ui::midiview::logic
