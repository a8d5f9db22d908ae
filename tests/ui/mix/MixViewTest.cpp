/*
 * Works the mixer page as a user would, finding controls by their titles and then clicking,
 * dragging or typing. Results are read from the parameters, the undo history, the backend's
 * audition mode, the repainted regions or snapshots. Most tests start in the pre stage and switch
 * over where they need the post stage. Changes that do not come from the page itself, such as a
 * flag on the backend, need a refresh before the controls show them.
 */
#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "support/gui/MixStage.h"
#include "support/gui/Snapshot.h"
#include "ui/mix/eq/EqView.h"

#include <gtest/gtest.h>

namespace bt6::ui::mix {
namespace {

using namespace test;

struct MixPage : testing::Test, MixStage {
    // Looks within the snare strip, since other strips have sections and knobs with the same
    // titles. The control is looked up afresh on each call, so it is the one on the page at that
    // moment.
    juce::Component& onSnare(const std::string& title) { return control(control(view, "Snare channel strip"), title); }
    EqView& snareEq() { return control<EqView>(view, "Snare EQ view"); }
    float value(const char* id) const { return parameters.value(id); }
    std::string lastStep() { return undoHost.history.getUndoDescription().toStdString(); }

    // Pending messages are handled before it returns, so the values can be checked at once. A
    // failed undo ends this helper but not the test that called it.
    void undo()
    {
        ASSERT_TRUE(undoHost.undoOrRedo(false));
        pumpPending();
    }

    void showPostStage() { view.model.setPreStage(false); }
};

TEST_F(MixPage, SectionsFillTheStripInEitherStage)
{
    // In both stages the first section starts at 36 and the last ends at 834.
    const auto rows = [this](const char* title) { return onSnare(title).getBounds().getVerticalRange(); };
    EXPECT_EQ(rows("GATE section"), juce::Range(36, 334));
    EXPECT_EQ(rows("PRE TRANSIENT SHAPER section"), juce::Range(604, 834));
    showPostStage();
    EXPECT_EQ(rows("EQ section"), juce::Range(36, 195));
    EXPECT_EQ(rows("REVERB section"), juce::Range(342, 507));
    EXPECT_EQ(rows("Snare pan and fader"), juce::Range(606, 834));
    EXPECT_EQ(control(view, "Master level").getBounds().getVerticalRange(), juce::Range(663, 773));
}

TEST_F(MixPage, AKnobSwitchesItsSectionOnAndAltCoversAllLanesInOneStep)
{
    struct Case {
        const char *section, *knob, *step, *moved, *sectionSwitch;
    };
    // The knob is turned on the snare strip, but the parameters named here belong to crash, ride
    // and kick, so they can move only if Alt reaches the other lanes.
    for (const auto& [section, knob, step, moved, sectionSwitch] : {
             Case{"GATE section", "HOLD", "HOLD", "crash.gate.hold", "crash.gate.on"},
             Case{"PRE EQ section", "GAIN", "EQ band GAIN", "ride.eq.pre.b2.gain", "ride.preeq.on"},
             Case{"PRE TRANSIENT SHAPER section", "SUSTAIN", "SUSTAIN", "kick.preshaper.sustain", "kick.preshaper.on"},
         }) {
        // Switched off first, so that finding it on after the drag shows that the knob did it.
        parameters.automate(sectionSwitch, 0.0f);
        const float before = value(moved);
        dragBy(control(onSnare(section), knob), {0, -30}, altKey);
        EXPECT_GT(value(moved), before + 1.0f) << step;
        EXPECT_EQ(value(sectionSwitch), 1.0f) << step;
        EXPECT_EQ(lastStep(), step);
        // One undo takes back both the value and the switch, and an empty history after it shows
        // that there was a single step.
        undo();
        EXPECT_NEAR(value(moved), before, 0.01f) << step;
        EXPECT_EQ(value(sectionSwitch), 0.0f) << step;
        EXPECT_FALSE(undoHost.history.canUndo());
    }
}

TEST_F(MixPage, TheGateLineFollowsADragAndResets)
{
    auto& gate = onSnare("Snare gate view");
    const int height = gate.getHeight();
    // This drag starts near the top edge, away from the line, and must leave the threshold alone.
    drag(gate, {20, 2}, {20, 30});
    EXPECT_FALSE(undoHost.history.canUndo());

    // The line stands at half height for -48 dB on a scale of 96 dB. It is caught 3 pixels below
    // and moves by the 30 pixels dragged, so it does not jump to the pointer first.
    drag(gate, {20, height / 2 + 3}, {20, height / 2 + 3 - 30});
    EXPECT_NEAR(value("snare.gate.thresh"), -48.0 + 96.0 * 30 / height, 0.2);
    EXPECT_EQ(lastStep(), "Gate threshold");

    // The line is now 30 pixels higher, so the double click has to be made there.
    doubleClick(gate, {20, height / 2 - 30});
    EXPECT_NEAR(value("snare.gate.thresh"), -48.0, 0.01);
    EXPECT_EQ(lastStep(), "Gate threshold reset");
}

TEST_F(MixPage, BandsAreAddedRetypedAndRemovedAsSingleSteps)
{
    showPostStage();
    click(onSnare("EQ expand"));
    auto& zoom = control(view, "Snare EQ editor");
    // Searched for inside the editor, as the strip has an EQ view with the same title.
    auto& eq = control<EqView>(zoom, "Snare EQ view");
    // Worked out anew on each call, because the node moves with its band.
    const auto node = [&] { return eq.geometry().nodeOf(3).roundToInt(); };

    // Two thirds across a logarithmic axis from 20 Hz to 20 kHz is 20 x 1000^(2/3) = 2000 Hz.
    doubleClick(eq, {eq.getWidth() * 2 / 3, juce::roundToInt(0.31 * eq.getHeight())});
    EXPECT_NEAR(value("snare.eq.post.b4.freq"), 2000.0, 30.0);
    EXPECT_NEAR(value("snare.eq.post.b4.gain"), 6.0, 0.1);
    EXPECT_EQ(lastStep(), "EQ band add");
    // The index on the parent pointer only dereferences it: the search is in the parent itself,
    // not in its first child.
    EXPECT_NE(findControl(snareEq().getParentComponent()[0], "EQ band 4"), nullptr);

    click(eq, node(), rightButton);
    chooseMenuItem(stage, "LOW CUT");
    // A low cut has no gain, so the knob is disabled, and dragging the node up raises Q instead.
    EXPECT_FALSE(control(zoom, "GAIN").isEnabled());
    drag(eq, node(), node().translated(0, -40));
    EXPECT_NEAR(value("snare.eq.post.b4.q"), 1.8, 0.02);
    // Turning the wheel down by 0.2 halves Q, from 1.8 to 0.9.
    turnWheel(eq, node(), -0.2f);
    EXPECT_NEAR(value("snare.eq.post.b4.q"), 0.9, 0.02);

    // With Shift held the key is not taken, so the band is still there for the plain Delete.
    EXPECT_FALSE(pressKey(eq, juce::KeyPress::deleteKey, shiftKey));
    EXPECT_TRUE(pressKey(eq, juce::KeyPress::deleteKey));
    EXPECT_EQ(findControl(zoom, "EQ band 4"), nullptr);
    EXPECT_FALSE(control(zoom, "FREQ").isEnabled());
    // The band comes back with the type it was changed to, not as the bell it may be mistaken for.
    undo();
    EXPECT_EQ(eq.stage.band(3).type, dsp::EqBandType::LowCut);

    // With band 4 restored, four more make eight, and the button for adding is then disabled.
    for (int added = 0; added < 4; ++added) {
        click(control(zoom, "Add EQ band"));
        chooseMenuItem(stage, "HIGH CUT");
    }
    EXPECT_NEAR(value("snare.eq.post.b8.freq"), 12000.0, 1.0);
    EXPECT_FALSE(control(zoom, "Add EQ band").isEnabled());

    pressKey(eq, juce::KeyPress::escapeKey);
    EXPECT_EQ(findControl(view, "Snare EQ editor"), nullptr);
}

TEST_F(MixPage, APreviewEndsWhenItsButtonLeavesThePage)
{
    // The change of lane stands last because the loop never goes back to the snare, whose strip
    // the other cases need.
    const std::function<void()> departures[] = {
        [&] { click(onSnare("PRE EQ PREVIEW")); },
        [&] { showPostStage(); },
        [&] { view.setVisible(false); },
        [&] { view.model.setLane(core::Lane::Kick); },
    };
    view.model.setViewMode(params::InputMode::Drum);
    for (const auto& leave : departures) {
        // Earlier departures hid the view or left the pre stage, so both are put back before the
        // next one.
        view.setVisible(true);
        view.model.setPreStage(true);
        click(onSnare("GATE PREVIEW"));
        // The second preview takes over from the first, so one departure has to end just this one.
        click(onSnare("PRE EQ PREVIEW"));
        ASSERT_EQ(backend.audition, AuditionMode::AfterEq);
        leave();
        EXPECT_EQ(backend.audition, AuditionMode::Off);
    }
}

TEST_F(MixPage, OnlyThePreTriggerSectionsAreBlockedUnderAra)
{
    backend.underAra = true;
    view.refresh();
    clickOnScreen(onSnare("GATE PREVIEW"));
    EXPECT_EQ(backend.audition, AuditionMode::Off);
    showPostStage();
    clickOnScreen(onSnare("REVERB on"));
    // The step in the history shows that the click got through to the switch in the post stage.
    EXPECT_EQ(lastStep(), "REVERB on/off");
}

TEST_F(MixPage, TheSynthEditorsControlsShowOnlyOnceThereIsAnEditor)
{
    showPostStage();
    auto& strip = control(view, "Snare channel strip");
    // Without a handler for opening the synth there is nothing to open, so both controls are
    // absent, not just disabled.
    for (const char* title : {"SYNTH expand", "Snare wave glyph"})
        EXPECT_EQ(findControl(strip, title), nullptr) << title;

    std::vector<int> opened;
    view.model.onOpenSynth = [&](int lane) { opened.push_back(lane); };
    view.refresh();
    for (const char* title : {"SYNTH expand", "Snare wave glyph"})
        click(onSnare(title));
    // Each control asks for the editor once, with the snare's lane number.
    EXPECT_EQ(opened, (std::vector<int>{1, 1}));
}

TEST_F(MixPage, TheWaveGlyphFollowsAutomation)
{
    showPostStage();
    // The glyph is on the page only when a handler is set, even one that does nothing.
    view.model.onOpenSynth = [](int) {};
    view.refresh();
    // Drops the regions gathered so far, so that the next take holds what the automation caused.
    repaints.take();
    parameters.automate("snare.synth.wave", 5.0f);
    auto& glyph = onSnare("Snare wave glyph");
    EXPECT_TRUE(repaints.take().containsPoint(stage.getLocalPoint(&glyph, glyph.getLocalBounds().getCentre())));
}

TEST_F(MixPage, RepaintsWhileItPlaysAndRestsOnceTheTracesHaveScrolledOut)
{
    switchEffectsOn();
    for (const bool preStage : {true, false}) {
        view.model.setPreStage(preStage);
        backend.playing = true;
        // The first ticks draw whatever the change of stage and the start of playback bring, and
        // only the single tick after them is counted.
        tick(3);
        repaints.take();
        tick();
        EXPECT_GE(repaints.take().getNumRectangles(), 19);

        backend.playing = false;
        // The traces move on after playback stops. Once these ticks have cleared them, ten more
        // must not repaint anything.
        tick(120);
        repaints.take();
        tick(10);
        EXPECT_TRUE(repaints.take().isEmpty());
    }
}

TEST_F(MixPage, EveryArrangementPaintsItsTraces)
{
    // Takes a picture after one tick and another 115 ticks later, and compares each fourth pixel
    // in both directions. More than 100 differences show that the traces moved.
    const auto shoot = [this](const char* name) {
        tick();
        const auto before = saveSnapshot(stage, name);
        tick(115);
        const auto after = saveSnapshot(stage, name);
        int changed = 0;
        for (int y = 0; y < after.getHeight(); y += 4)
            for (int x = 0; x < after.getWidth(); x += 4)
                changed += before.getPixelAt(x, y) != after.getPixelAt(x, y) ? 1 : 0;
        EXPECT_GT(changed, 100) << name;
    };

    switchEffectsOn();
    shoot("mix-kit-pre");
    showPostStage();
    shoot("mix-kit-post");
    view.openZoom(core::Lane::Snare, SectionKind::Eq);
    shoot("mix-zoom-eq");
    view.model.setViewMode(params::InputMode::Drum);
    shoot("mix-drum-post");
    // The stage is resized and given the view again before the compact form is switched on.
    stage.setSize(1480, 480);
    stage.show(view);
    view.setCompact(true);
    shoot("mix-compact");
}

} // namespace
} // namespace bt6::ui::mix
