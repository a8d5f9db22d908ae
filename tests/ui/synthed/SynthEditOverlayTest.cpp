/*
 * Drives the whole synth editor overlay with simulated mouse and control input against real plugin
 * parameters and a real undo history. The fixture supplies the hooks through which the overlay
 * reads and writes a lane, so an edit can be checked in three places: the overlay's working
 * record, the parameter's value and the number of undo steps. Tests open the overlay, act on
 * controls found by title, and run the pending messages before they read what is settled later.
 * Further tests cover opening without hooks, the morph file browser and the card layout at several
 * sizes.
 */
#include "params/Catalogue.h"
#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "support/gui/ParameterProcessor.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"
#include "ui/synthed/SynthEditOverlay.h"
#include "ui/synthed/logic/SynthCurves.h"
#include "ui/synthed/logic/SynthRecipes.h"
#include "ui/synthed/logic/WrittenValues.h"
#include "ui/synthed/overlay/MorphBrowser.h"

#include <gtest/gtest.h>

namespace bt6::ui::synthed {
namespace {

using namespace test;

/// The editor's hooks over the real parameters, as the editor fills them.
struct SynthEditor : testing::Test {
    // The lambdas capture the fixture and the dependencies hold its address, so an overlay built
    // from them must not outlive it. Tests that need more hooks add them to the returned value
    // before opening.
    SynthEditDeps hooks(int lane)
    {
        SynthEditDeps deps;
        deps.lane = lane;
        deps.readSynth = [this](int which) { return readLane(which); };
        deps.writeSynth = [this](int which, const state::LaneSynthState& synth) { writeLane(which, synth); };
        deps.params = &parameters.apvts;
        deps.undoManager = &undoHost;
        deps.onClose = [this] { ++closes; };
        return deps;
    }

    // Fills a record by looking up one parameter for each field, then passes it through
    // withWrittenValues before the editor sees it.
    state::LaneSynthState readLane(int lane)
    {
        state::LaneSynthState read;
        state::LaneSynthState::forEachField(read, [&](std::string_view suffix, auto& field) {
            using Field = std::remove_reference_t<decltype(field)>;
            // Parameter values arrive as floats, while the record also has integer and boolean
            // fields, so each is cast to its field's own type.
            field = static_cast<Field>(parameters.value(juce::String(params::laneParamId(lane, suffix))));
        });
        return logic::withWrittenValues(parameters.apvts, lane, read);
    }

    // Writes a whole record but notifies the host just for the parameters that differ, so turning
    // one knob does not touch the rest of the lane. Each field's suffix must name an existing
    // parameter, because the pointer is used unchecked.
    void writeLane(int lane, const state::LaneSynthState& synth)
    {
        state::LaneSynthState::forEachField(synth, [&](std::string_view suffix, auto value) {
            auto* parameter = parameters.apvts.getParameter(juce::String(params::laneParamId(lane, suffix)));
            const float normalised = parameter->convertTo0to1(static_cast<float>(value));
            // The comparison is made on the normalised 0 to 1 value, the same form that would be
            // sent, so a value that converts to what is already there counts as unchanged.
            if (parameter->getValue() != normalised)
                parameter->setValueNotifyingHost(normalised);
        });
    }

    // Lane 1 is the snare, which is why most tests read parameters that begin with snare.
    SynthEditOverlay& open(int lane = 1) { return open(hooks(lane)); }

    // Replaces any overlay already open. The new one is constructed before the old one is
    // destroyed, and the messages are run so that the tests start from a settled editor.
    SynthEditOverlay& open(SynthEditDeps deps)
    {
        overlay = std::make_unique<SynthEditOverlay>(std::move(deps));
        stage.show(*overlay);
        pumpPending();
        return *overlay;
    }

    float value(std::string_view id) { return parameters.value(juce::String(id.data(), id.size())); }
    std::string lastStep() { return undoHost.history.getUndoDescription().toStdString(); }
    // Counts by undoing until nothing is left, then redoes the same number, so the parameters end
    // where they began. The messages are run last to let the editor catch up with the restored
    // values.
    int countSteps()
    {
        int count = 0;
        while (undoHost.history.canUndo() && undoHost.undoOrRedo(false))
            ++count;
        for (int i = 0; i < count; ++i)
            undoHost.undoOrRedo(true);
        pumpPending();
        return count;
    }

    juce::Component& card(const std::string& title) { return control(*overlay, title + " card"); }

    Stage stage{1480, 844};
    ParameterProcessor parameters;
    shell::UndoHost undoHost;
    // Declared after the stage, the parameters and the undo host, so it is destroyed before them.
    // That order matters because closing can still write an unfinished drag as an undo step.
    std::unique_ptr<SynthEditOverlay> overlay;
    int closes = 0;
};

TEST_F(SynthEditor, EditsTheLaneItIsGivenWithinTheSix)
{
    // Lanes outside 0 to 5 are brought to the nearest end: 9 becomes 5, the crash, and -1 becomes
    // 0.
    EXPECT_EQ(open(9).editedLane(), 5);
    EXPECT_EQ(control<juce::Label>(*overlay, "Synth editor name").getText().toStdString(), "Crash \xE2\x80\x94 Synth");
    EXPECT_EQ(open(-1).editedLane(), 0);
}

TEST_F(SynthEditor, AKnobDragIsOneStepEvenWhileTheHostAutomatesTheLane)
{
    open();
    auto& decay = control(card("ENVELOPE \xC2\xB7 CLICK"), "DECAY");
    // The mouse button stays down from here until release, so both moves belong to one gesture.
    Press press(decay, decay.getLocalBounds().getCentre());
    press.moveTo(decay.getLocalBounds().getCentre().translated(0, -20));
    // Another parameter of the same lane changes in the middle of the drag. It must neither split
    // the drag into two steps nor put the knob's old value back.
    parameters.automate("snare.synth.freq", 400.0f);
    press.moveTo(decay.getLocalBounds().getCentre().translated(0, -40));
    // Taken before the release, as the value that the parameter has to hold afterwards.
    const float dragged = overlay->workingRecord().decayMs;
    EXPECT_GT(dragged, 180.0f);
    press.release();
    pumpPending();

    EXPECT_EQ(lastStep(), "Synth edit");
    EXPECT_EQ(countSteps(), 1);
    EXPECT_NEAR(value("snare.synth.decay"), dragged, 0.01f);
    ASSERT_TRUE(undoHost.undoOrRedo(false));
    pumpPending();
    EXPECT_NEAR(value("snare.synth.decay"), 180.0f, 0.01f);
    // Undo changes the parameters, and the open editor has to follow them back to 180 ms.
    EXPECT_EQ(overlay->workingRecord().decayMs, 180.0f);
}

TEST_F(SynthEditor, FollowsChangesFromElsewhereWithoutAnUndoStep)
{
    open();
    parameters.automate("snare.synth.pitchtime", 250.0f);
    // Read without running messages first: the record follows the automation at once.
    EXPECT_EQ(overlay->workingRecord().pitchEnvMs, 250.0f);
    EXPECT_EQ(control<juce::Slider>(card("PITCH"), "ENV TIME").getValue(), 250.0);
    EXPECT_FALSE(undoHost.history.canUndo());
}

TEST_F(SynthEditor, StepsThroughTheRecipesAndMarksAnEditedOne)
{
    open();
    auto& chooser = control<juce::ComboBox>(*overlay, "Preset");
    EXPECT_EQ(chooser.getText().toStdString(), "PRESET");
    // No recipe is chosen yet, and stepping back from there lands on the last one, 23. The next
    // click wraps round to 0.
    click(control(*overlay, "Previous preset"));
    EXPECT_EQ(overlay->currentRecipe(), 23);
    click(control(*overlay, "Next preset"));
    EXPECT_EQ(overlay->currentRecipe(), 0);
    click(control(*overlay, "Previous preset"));
    EXPECT_EQ(overlay->currentRecipe(), 23);
    EXPECT_EQ(lastStep(), "Synth edit");

    choose(chooser, "909 SNARE");
    EXPECT_EQ(overlay->currentRecipe(), 3);
    EXPECT_EQ(chooser.getText().toStdString(), "909 SNARE");
    EXPECT_EQ(value("snare.synth.osc2ratio"), 3.0f);
    auto& sweep = control<juce::Slider>(card("FILTER \xC2\xB7 DRIVE"), "SWEEP");
    // An edit away from the recipe adds a dot to its name but keeps it as the current recipe.
    sweep.setValue(30.0, juce::sendNotificationSync);
    EXPECT_EQ(chooser.getText().toStdString(), "909 SNARE \xC2\xB7");
    // The mark depends on the values, not on whether something was touched: setting SWEEP back to
    // the recipe's 10 removes it.
    sweep.setValue(10.0, juce::sendNotificationSync);
    pumpPending();
    EXPECT_EQ(chooser.getText().toStdString(), "909 SNARE");
    EXPECT_FALSE(chooser.getTooltip().contains("not undoable"));
}

TEST_F(SynthEditor, EveryRecipeReadsBackAsItself)
{
    open();
    auto& next = control(*overlay, "Next preset");
    // With nothing chosen, the first click on Next gives recipe 0, so click i has to land on
    // recipe i.
    for (int i = 0; i < logic::recipeCount; ++i) {
        click(next);
        pumpPending();
        EXPECT_EQ(overlay->currentRecipe(), i);
        // The record has been through the normalised parameters by now, so the match has to
        // tolerate that round trip; otherwise a freshly loaded recipe would show as edited.
        EXPECT_TRUE(logic::recipeMatches(overlay->workingRecord(), i)) << i;
        EXPECT_EQ(control<juce::ComboBox>(*overlay, "Preset").getText().toStdString(),
                  logic::factoryRecipes()[static_cast<std::size_t>(i)].name);
    }
}

TEST_F(SynthEditor, CopiesToAllLanesInOneStepAndKeepsEachTargetsMorph)
{
    // The kick gets morph settings of its own before the copy, so that overwriting them would
    // show.
    parameters.automate("kick.synth.morphon", 1.0f);
    parameters.automate("kick.synth.morphhue", 0.8f);
    parameters.automate("kick.synth.morphvariation", 5.0f);
    open();
    control<juce::Slider>(card("NOISE"), "NOISE").setValue(71.0, juce::sendNotificationSync);
    pumpPending();
    // The knob edit has already left its own undo entry, so the copy is measured as the difference
    // from this count.
    const int before = countSteps();

    choose(control<juce::ComboBox>(*overlay, "Copy to"), "ALL LANES");
    EXPECT_EQ(lastStep(), "Copy synth");
    // Five lanes change, yet one undo must take the whole copy back.
    EXPECT_EQ(countSteps(), before + 1);
    for (const auto* lane : {"kick", "hat", "toms", "ride", "crash"})
        EXPECT_NEAR(value(std::string(lane) + ".synth.noise"), 71.0f, 0.01f) << lane;
    EXPECT_EQ(value("kick.synth.morphon"), 1.0f);
    EXPECT_NEAR(value("kick.synth.morphhue"), 0.8f, 1e-5f);
    EXPECT_EQ(value("kick.synth.morphvariation"), 5.0f);
    // The chooser works as a menu: after the copy it shows its caption again, not the chosen
    // target.
    EXPECT_EQ(control<juce::ComboBox>(*overlay, "Copy to").getText().toStdString(), "COPY TO");
}

TEST_F(SynthEditor, SwitchingSlotsRestoresARecordExactly)
{
    open();
    auto& slots = control<widgets::B6SegmentGroup>(*overlay, "A/B slot");
    control<juce::Slider>(card("TONE"), "FREQ").setValue(222.0, juce::sendNotificationSync);
    const auto a = overlay->workingRecord();
    slots.setSelectedIndex(1, true);
    control<juce::Slider>(card("TONE"), "FREQ").setValue(333.0, juce::sendNotificationSync);
    // Slot B is changed in its morph settings as well as in FREQ, so that any field leaking
    // between the slots would break the comparison below.
    click(control(card("MORPH"), "Morph variations"), {40, 30});
    slots.setSelectedIndex(0, true);
    pumpPending();
    // The record must come back bit for bit. The parameter is compared with a tolerance because
    // its value passes through the 0 to 1 range.
    EXPECT_EQ(overlay->workingRecord(), a);
    EXPECT_NEAR(value("snare.synth.freq"), a.freqHz, 0.01f);
}

TEST_F(SynthEditor, ClosingDuringADragKeepsTheDragAsAStep)
{
    open();
    auto& knob = control(card("TONE"), "FREQ");
    Press press(knob, knob.getLocalBounds().getCentre());
    press.moveTo(knob.getLocalBounds().getCentre().translated(0, -40));
    const float dragged = overlay->workingRecord().freqHz;
    // Makes sure that the drag changed something; without a change there would be no step to find
    // after closing.
    ASSERT_NE(dragged, 174.0f);
    // Destroys the editor while the mouse button is still down, so the drag has to be finished by
    // the closing itself.
    overlay.reset();
    pumpPending();
    EXPECT_EQ(lastStep(), "Synth edit");
    ASSERT_TRUE(undoHost.undoOrRedo(false));
    EXPECT_NEAR(value("snare.synth.freq"), 174.0f, 0.01f);
}

TEST_F(SynthEditor, SoloIsOneStepOfItsOwnParameter)
{
    open();
    click(control(card("BLEND"), "Synth solo"));
    EXPECT_EQ(value("snare.synth.solo"), 1.0f);
    // Solo does not switch the synth on as a side effect, which is why a single step is expected.
    EXPECT_EQ(value("snare.synth.on"), 0.0f);
    EXPECT_EQ(lastStep(), "Synth edit");
    EXPECT_EQ(countSteps(), 1);
}

TEST_F(SynthEditor, TheBlendReadoutExplainsANegativeOffset)
{
    open();
    auto& readout = control<juce::Label>(card("BLEND"), "Blend readout");
    const std::string liveNote = "OFFSET < 0 acts as 0 here (Live / STEALTH; MIDI-in fires too)";
    control<juce::Slider>(card("BLEND"), "OFFSET").setValue(-10.0, juce::sendNotificationSync);
    EXPECT_TRUE(readout.getText().toStdString().ends_with("clamped per hit to what the lead allows"));
    // The note depends on the input mode as well as on the offset, so a mode change from outside
    // has to rewrite it without any edit in the card.
    parameters.automate("input.mode", 0.0f);
    EXPECT_TRUE(readout.getText().toStdString().ends_with(liveNote));
    control<juce::Slider>(card("BLEND"), "OFFSET").setValue(10.0, juce::sendNotificationSync);
    pumpPending();
    // In this mode the note stays even when the offset is positive.
    EXPECT_TRUE(readout.getText().toStdString().ends_with(liveNote));
    EXPECT_TRUE(readout.getText().startsWith("SAMPLE 50 %"));
}

TEST_F(SynthEditor, DoubleClicksResetWhatLiesUnderThePointer)
{
    open();
    control<juce::Slider>(card("ENVELOPE \xC2\xB7 CLICK"), "CLICK").setValue(40.0, juce::sendNotificationSync);
    control<juce::Slider>(card("ENVELOPE \xC2\xB7 CLICK"), "DECAY").setValue(300.0, juce::sendNotificationSync);
    auto& envelope = control(card("ENVELOPE \xC2\xB7 CLICK"), "Envelope and click");
    // This point lies near the left edge of the plot, where the click is drawn. The reset must
    // take CLICK to 0 and leave the 300 ms decay alone.
    doubleClick(envelope, {20, 40});
    EXPECT_EQ(overlay->workingRecord().clickPct, 0.0f);
    EXPECT_EQ(overlay->workingRecord().decayMs, 300.0f);

    auto& range = control(card("DYNAMICS"), "Velocity range");
    // Three quarters along, the click moves the upper end of the range and brings it below 100.
    click(range, {range.getWidth() * 3 / 4, range.getHeight() / 2});
    EXPECT_LT(overlay->workingRecord().velRangeMaxPct, 100.0f);
    const float low = overlay->workingRecord().velRangeMinPct;
    // Near the right edge the double click resets the upper end alone; the lower one has to keep
    // the value saved above.
    doubleClick(range, {range.getWidth() - 2, range.getHeight() / 2});
    EXPECT_EQ(overlay->workingRecord().velRangeMaxPct, 100.0f);
    EXPECT_EQ(overlay->workingRecord().velRangeMinPct, low);
    EXPECT_EQ(lastStep(), "Synth edit");
}

TEST_F(SynthEditor, DraggingThePadSetsHueAndMorphAsOneStep)
{
    open();
    auto& pad = control(card("MORPH"), "Morph pad");
    // The pointer ends 40 px beyond the far corner, so both axes have to stop at their upper ends:
    // hue at 1 and morph at 100.
    drag(pad, {0, 0}, {pad.getWidth() + 40, pad.getHeight() + 40});
    EXPECT_EQ(overlay->workingRecord().morphHue, 1.0f);
    EXPECT_FALSE(overlay->workingRecord().morphOn); // dimmed, and still reacting
    EXPECT_EQ(value("snare.synth.morph"), 100.0f);
    EXPECT_EQ(countSteps(), 1);
}

// Takes each case through a fresh overlay. A grab on the envelope moves the offset and leaves the
// duck as it was, while a grab on the scoop's edge does the reverse. Two cases pass a limit: -80
// ms stops at an offset of -50, and a duck of 10 plus 40 stops at 30.
TEST_F(SynthEditor, DraggingTheBlendWellMovesOffsetOrFromTheScoopsEdgeDuckAsOneStep)
{
    struct Case {
        const char* grab;
        float duckMs;
        double dragMs;
        float expectedOffsetMs, expectedDuckMs;
    };
    // The plot spans the timeline's 160 ms, -55..+105, and the scoop's edge stands DUCK after the offset.
    for (const auto& [grab, duckMs, dragMs, expectedOffsetMs, expectedDuckMs] :
         {Case{"envelope", 0.0f, 40.0, 40.0f, 0.0f}, Case{"envelope", 0.0f, -80.0, -50.0f, 0.0f},
          Case{"envelope", 10.0f, 20.0, 20.0f, 10.0f}, Case{"scoop edge", 10.0f, 10.0, 0.0f, 20.0f},
          Case{"scoop edge", 10.0f, 40.0, 0.0f, 30.0f}}) {
        open();
        control<juce::Slider>(card("BLEND"), "OFFSET").setValue(0.0, juce::sendNotificationSync);
        control<juce::Slider>(card("BLEND"), "DUCK").setValue(duckMs, juce::sendNotificationSync);
        pumpPending();
        // Setting the two sliders leaves steps of its own. They are settled by the message run
        // above and then cleared, so the count at the end covers the drag alone.
        undoHost.history.clearUndoHistory();
        auto& well = control(card("BLEND"), "Blend timeline");
        const double plotWidth = logic::plotArea(well.getWidth(), well.getHeight()).width;
        ASSERT_GT(plotWidth, 100.0);
        // Turns a time into a pixel of the well: -55 ms is the plot's left edge, and 0 ms lies 55
        // / 160 of the width further in, 68.75 px on a plot 200 px wide.
        const auto xAt = [&](double ms) {
            return juce::roundToInt(logic::PlotArea::left + (ms + 55.0) / 160.0 * plotWidth);
        };
        // The envelope is grabbed 25 ms after the scoop's edge, far enough from it not to catch
        // the edge instead. With a duck of 10 that is 35 ms against 10.
        const int from = std::string_view(grab) == "envelope" ? xAt(duckMs + 25.0) : xAt(duckMs);
        const int y = well.getHeight() / 2;
        drag(well, {from, y}, {from + juce::roundToInt(dragMs / 160.0 * plotWidth), y});
        pumpPending();

        // The pointer moves in whole pixels, so the dragged time can be hit just approximately.
        EXPECT_NEAR(overlay->workingRecord().offsetMs, expectedOffsetMs, 0.5f) << grab << " " << dragMs;
        EXPECT_NEAR(overlay->workingRecord().attackDuckMs, expectedDuckMs, 0.5f) << grab << " " << dragMs;
        EXPECT_NEAR(value("snare.synth.offset"), expectedOffsetMs, 0.5f) << grab << " " << dragMs;
        EXPECT_NEAR(value("snare.synth.duck"), expectedDuckMs, 0.5f) << grab << " " << dragMs;
        EXPECT_EQ(countSteps(), 1) << grab << " " << dragMs;
    }
}

TEST_F(SynthEditor, TheRightmostPixelOfTheWaveRowIsTheCluster)
{
    open();
    auto& row = control(card("TONE"), "Waveform selector");
    // The row holds seven waves. When its width does not divide evenly, the last pixels lie beyond
    // seven whole cells: at 100 px a cell is 14 px, and pixel 99 would give index 7. The assertion
    // keeps the test on that case.
    ASSERT_NE(row.getWidth() % 7, 0);
    click(row, {row.getWidth() - 1, row.getHeight() / 2});
    EXPECT_EQ(overlay->workingRecord().wave, 6);
    EXPECT_EQ(value("snare.synth.wave"), 6.0f);
}

TEST_F(SynthEditor, OpensWithoutHooksOnTheDefaultSynth)
{
    // With no reader, writer or parameters the overlay falls back to a default record, and it
    // still renders its one hit at 44100 Hz.
    open(SynthEditDeps{});
    EXPECT_EQ(overlay->workingRecord(), state::LaneSynthState{});
    EXPECT_EQ(overlay->oneHitRender().sampleRate, 44100.0);
    EXPECT_GT(overlay->oneHitRender().solidPeak, 0.0);
    // The note name comes from the frequency: 174 Hz lies about 6 cents below F3, which is 174.61
    // Hz.
    EXPECT_TRUE(overlay->oneHitCaption().startsWith(juce::String::fromUTF8("ONE HIT \xC2\xB7 174 Hz F3 -6c \xC2\xB7 DECAY 180 ms")));
}

TEST_F(SynthEditor, AFailedMorphLoadKeepsTheBrowserOpenWithItsReason)
{
    juce::TemporaryFile root;
    const auto shipped = root.getFile().getChildFile("Shipped"), user = root.getFile().getChildFile("User");
    ASSERT_TRUE(shipped.getChildFile("Rooms").createDirectory());
    ASSERT_TRUE(user.createDirectory());
    ASSERT_TRUE(shipped.getChildFile("Dark.morph").create());
    // The extension is matched without regard to case, so this file must be listed while the text
    // file is left out.
    ASSERT_TRUE(user.getChildFile("Kick.MORPH").create());
    ASSERT_TRUE(user.getChildFile("notes.txt").create());

    std::string loaded, error = "This Morph file could not be opened.", remembered;
    auto deps = hooks(1);
    deps.factoryMorphFolder = [&] { return shipped; };
    deps.userMorphFolder = [&] { return user; };
    deps.morphPath = [&](int) { return loaded; };
    deps.morphError = [&](int) { return error; };
    // The path is stored even when the load fails, and the returned text tells the outcome: an
    // empty string means success.
    deps.loadMorph = [&](int, const std::string& path) {
        loaded = path;
        return error;
    };
    deps.setLastMorphFolder = [&](const std::string& folder) { remembered = folder; };
    open(std::move(deps));

    click(control(card("MORPH"), "Select morph"));
    auto& browser = overlay->morphBrowser();
    ASSERT_TRUE(browser.isVisible());
    std::vector<std::string> labels;
    for (const auto& row : browser.rows)
        labels.push_back(row.label.toStdString());
    // One list covers both folders. The subfolder comes first with a slash, and the files are
    // shown without their extension.
    EXPECT_EQ(labels, (std::vector<std::string>{"Rooms/", "Dark", "Kick"}));

    // Rows are 20 px high and start 4 px down, so row 1 has its centre at y = 34.
    const auto rowCentre = [&](int row) { return juce::Point<int>(30, 4 + 20 * row + 10); };
    doubleClick(browser, rowCentre(1));
    EXPECT_TRUE(browser.isVisible());
    EXPECT_EQ(browser.message.toStdString(), error);
    // The failed load left a path together with an error, and the card shows that pair as a
    // missing file.
    EXPECT_TRUE(overlay->morphCardName().endsWith(" (missing)"));

    // From here the load hook returns an empty text, so the next double click succeeds and closes
    // the browser.
    error.clear();
    browser.rescan();
    doubleClick(browser, rowCentre(2));
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(overlay->morphCardName(), "Kick.MORPH");
    // The folder remembered is the one that holds the loaded file, here the user's.
    EXPECT_EQ(remembered, user.getFullPathName().toStdString());

    click(control(card("MORPH"), "Select morph"));
    doubleClick(browser, rowCentre(0));
    // Inside a subfolder the first row leads back up, and taking it restores the three rows of the
    // top level.
    EXPECT_EQ(browser.rows.front().label, "..");
    doubleClick(browser, rowCentre(0));
    EXPECT_EQ(browser.rows.size(), 3u);
    // A click elsewhere on the overlay dismisses the browser without loading anything.
    click(*overlay, {700, 120});
    EXPECT_FALSE(browser.isVisible());
}

TEST_F(SynthEditor, TheBrowserNamesTheFoldersItLookedIn)
{
    auto deps = hooks(1);
    deps.userMorphFolder = [] { return juce::File("/nonexistent/Morph Files"); };
    open(std::move(deps));
    click(control(card("MORPH"), "Select morph"));
    // With no files to list, the message has to name the folder searched, so that the user can see
    // where files are expected.
    EXPECT_TRUE(overlay->morphBrowser().message.contains("/nonexistent/Morph Files"));
    EXPECT_TRUE(overlay->morphBrowser().rows.empty());
}

TEST_F(SynthEditor, LaysOutItsCardsForEachSizeAndPalette)
{
    open();
    choose(control<juce::ComboBox>(*overlay, "Preset"), "909 SNARE");
    control<juce::Slider>(card("ENVELOPE \xC2\xB7 CLICK"), "CLICK").setValue(35.0, juce::sendNotificationSync);
    struct Size {
        int width, height;
        const char* name;
    };
    for (const bool colourSafe : {false, true}) {
        // The theme is shared by the whole process, so this setting outlives the overlay and is
        // put back after the loop; otherwise later tests would run with the other palette.
        Theme::instance().setColourSafe(colourSafe);
        for (const auto& [width, height, name] : {Size{1480, 844, "design"}, Size{1110, 633, "scaled"},
                                                  Size{1920, 1080, "adaptive"}}) {
            stage.setSize(width, height);
            overlay->setBounds(0, 0, width, height);
            const auto picture = saveSnapshot(stage, juce::String("synth-editor-") + name + (colourSafe ? "-safe" : ""));
            EXPECT_EQ(picture.getWidth(), width);
            const auto blend = card("BLEND").getBounds(), tone = card("TONE").getBounds();
            // BLEND and TONE stand in the same row just in the widest size, where the adaptive
            // layout is used; the other two sizes keep them on different rows.
            EXPECT_EQ(blend.getY() == tone.getY(), width >= 1900) << name;
            // The right margin is a fixed 18 px in the adaptive layout and scales with the width
            // otherwise: 1110 * 18 / 1480 is 13 in whole numbers.
            EXPECT_EQ(card("MORPH").getRight(), width - (width >= 1900 ? 18 : width * 18 / 1480)) << name;
        }
    }
    Theme::instance().setColourSafe(false);
    stage.setSize(1480, 844);
    overlay->setBounds(stage.getLocalBounds());
    click(control(card("MORPH"), "Select morph"));
    saveSnapshot(stage, "synth-editor-browser");
}

} // namespace
} // namespace bt6::ui::synthed
