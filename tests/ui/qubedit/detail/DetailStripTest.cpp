/*
 * Checks the detail strip under the sample editor's bands in three layers: the text formatting,
 * the layout computed from a size and two chip texts, and the strip itself driven by a model and
 * mouse events. The strip shows what syncFromModel last gave it and places its clickable areas
 * while painting, so a test must sync and then paint before its clicks count. The last test drags
 * a BoundaryEditor and checks that its callbacks arrive in order with velocities measured in the
 * parent's coordinates.
 */
#include "ui/qubedit/detail/DetailStrip.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "ui/qubedit/bands/BoundaryEditor.h"
#include "ui/qubedit/detail/DetailText.h"
#include "ui/qubedit/logic/QubEditModel.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

using namespace test;
using testing::ElementsAre;

// Negative gains and tunes are shown with this three-byte character instead of an ASCII hyphen, so
// the expected strings are built from it.
const std::string minus = "\xE2\x88\x92";

TEST(DetailText, FormatsRateLevelGainAndTune)
{
    EXPECT_EQ(formatLine(48000, 16, 1), "48k \xC2\xB7 16-bit \xC2\xB7 1 mic");
    EXPECT_EQ(formatLine(44100, 24, 2), "44.1k \xC2\xB7 24-bit \xC2\xB7 2 mics");
    EXPECT_EQ(formatSigned(0.0), "0.0");
    EXPECT_EQ(formatSigned(-3.0), minus + "3.0");
    // A level of zero has no logarithm, so it is given a fixed floor.
    EXPECT_EQ(levelDbOf(0.0), -120.0);

    struct Case {
        double tune;
        std::string text;
    };
    // Tune is rounded to whole semitones with halves going away from zero, so 2.5 gives 3 and -2.5
    // gives -3. -0.4 becomes a plain 0 without a sign. The power figure keeps its ASCII hyphen.
    for (const auto& [tune, text] : {Case{-0.4, "0"}, Case{-0.6, minus + "1"}, Case{2.5, "3"}, Case{-2.5, minus + "3"}})
        EXPECT_EQ(statisticsLine(-18.44, 0.0, tune), "PWR -18.4 dB   GAIN 0.0 dB   TUNE " + text + " st") << tune;
}

struct Detail : testing::Test {
    logic::QubEditModel model;
    DetailStrip strip;
    std::vector<std::string> calls;

    void SetUp() override
    {
        model.resetToNew();
        for (const char* name : {"Ghost one", "Ghost two"})
            ASSERT_TRUE(model.addNewSample({.name = name, .rms = 0.12, .sampleRate = 48000, .frames = 10}));
        // Every test starts with nothing selected, whatever adding the samples left behind.
        model.selection.clear();
        // The click test computes its layout for this same size, so the two must change together.
        strip.setBounds(0, 0, 900, 56);
        // Each callback leaves a short entry in calls. None is set for the phase pill, so a click
        // on it leaves no trace.
        strip.onAudition = [this](std::uint64_t) { calls.push_back("audition"); };
        strip.onReassign = [this](std::uint64_t, char field) { calls.push_back(std::string("reassign ") + field); };
        strip.onSetMute = [this](std::uint64_t, bool on) { calls.push_back(on ? "mute on" : "mute off"); };
        strip.onSetSolo = [this](std::uint64_t, bool on) { calls.push_back(on ? "solo on" : "solo off"); };
    }

    std::uint64_t firstUid() const { return model.samples.front().uid; }
};

TEST_F(Detail, ShowsOneSampleOrHowManyAreSelected)
{
    // The strip doesn't watch the model: a changed selection shows after the next sync. A shown
    // uid of 0 means no single sample.
    strip.syncFromModel(model);
    EXPECT_EQ(strip.shownUid(), 0u);
    EXPECT_TRUE(strip.selectionText().empty());

    model.selection = {model.samples[0].uid, model.samples[1].uid};
    strip.syncFromModel(model);
    EXPECT_EQ(strip.selectionText(), "2 selected");
    // Taking the snapshot also paints the strip, so the click below isn't ignored merely because
    // nothing has been placed yet.
    saveSnapshot(strip, "qubedit-detail-two-selected");
    click(strip, {60, 28});
    EXPECT_TRUE(calls.empty()) << "with several selected, clicks do nothing";
}

TEST_F(Detail, ClicksReachTheControlsThatTheLastPaintPlaced)
{
    model.selection = {firstUid()};
    strip.syncFromModel(model);
    click(strip, {27, 28});
    EXPECT_TRUE(calls.empty()) << "nothing is placed before the first paint";

    saveSnapshot(strip, "qubedit-detail-one-sample");
    // Repeats the strip's own layout from the same size and the texts it shows for this sample.
    // The UTF-8 wrapper is needed because a plain char literal with such bytes isn't valid input
    // for a juce::String.
    const auto hot = layoutDetail(900, 56, juce::CharPointer_UTF8("Direct \xE2\x96\xBE"),
                                  juce::CharPointer_UTF8("CENTER \xE2\x96\xBE"));
    for (const auto& area : {hot.play, hot.layerChip, hot.articulationChip, hot.phasePill, hot.mutePill, hot.soloPill})
        click(strip, area.getCentre());
    // Six areas were clicked but five entries are expected, the phase pill being the silent one.
    // The letter tells which chip asked: l for the layer, a for the articulation.
    EXPECT_THAT(calls, ElementsAre("audition", "reassign l", "reassign a", "mute on", "solo on"));
    EXPECT_GT(hot.layerChip.getX(), hot.play.getRight());
    EXPECT_LT(hot.statistics.getRight(), hot.phasePill.getX());

    hover(strip, hot.play.getCentre());
    EXPECT_TRUE(strip.getTooltip().contains("loudness-matched"));
    hover(strip, hot.mutePill.getCentre());
    EXPECT_TRUE(strip.getTooltip().isEmpty());
}

TEST(DetailLayout, PillsOverhangTheirSlotsWhenTheStripIsNarrow)
{
    const auto narrow = layoutDetail(120, 56, "Direct", "CENTER");
    EXPECT_EQ(narrow.play.getX(), 10);
    EXPECT_EQ(narrow.soloPill.getHeight(), 34);
    EXPECT_GT(narrow.soloPill.getRight(), 110) << "the pill keeps its width, centred on what is left of its slot";
    // The margins of 10 on both sides use up the whole 20 pixels, leaving an inner area of no
    // width at x = 10. A button 34 wide centred there starts at 10 - 17 = -7.
    const auto none = layoutDetail(20, 56, "Direct", "CENTER");
    EXPECT_EQ(none.play.getX(), -7) << "centred in an inner area narrower than itself";
}

TEST(BoundaryEditor, ReportsTheDragInTheContentsVelocities)
{
    juce::Component content;
    content.setBounds(0, 0, 508, 200);
    BoundaryEditor editor(2);
    editor.setBounds(250, 0, 12, 200);
    content.addAndMakeVisible(editor);
    std::vector<std::string> calls;
    // Takes a position in the content, not in the editor. 508 pixels over 127 velocities make 4
    // pixels for each step.
    editor.positionToVelocity = [](float x) { return static_cast<std::int32_t>(std::lround(x / 508.0f * 127.0f)); };
    editor.onBeginDrag = [&](std::int32_t index) { calls.push_back("begin " + std::to_string(index)); };
    editor.onDragTo = [&](std::int32_t index, std::int32_t velocity) {
        calls.push_back("to " + std::to_string(index) + " " + std::to_string(velocity));
    };
    editor.onEndDrag = [&](std::int32_t index) { calls.push_back("end " + std::to_string(index)); };
    Press press(editor, {6, 100});
    // Press positions are relative to the editor, which starts at x = 250 in the content. -250 + 6
    // + 100 = -144 is therefore x = 106 in the content, the position used in the expected value.
    press.moveTo({-250 + 6 + 100, 100});
    press.release();
    EXPECT_THAT(calls, ElementsAre("begin 2", "to 2 " + std::to_string(std::lround(106 / 508.0 * 127)), "end 2"));
}

} // namespace
} // namespace bt6::ui::qubedit
