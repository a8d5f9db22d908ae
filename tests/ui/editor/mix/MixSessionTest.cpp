/*
 * Plays audio through a processor while working the mix page's on-screen controls, and judges each
 * gesture by the sound that comes out, not by the control's own state alone. The fixture opens a
 * session with the editor, and its helpers divide into gestures, such as picking an impulse file,
 * and measurements built on one render call. Most tests run as measure, gesture, measure, undo,
 * measure, so the audio and the undo history are checked together. Messages and timers are pumped
 * or called by hand, and a measurement is valid only after that has been done.
 */
#include "drums/Sets.h"
#include "processor/Loadout.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "support/gui/KitSession.h"
#include "support/gui/RepaintLog.h"
#include "support/gui/ScriptedChoosers.h"
#include "support/gui/Snapshot.h"
#include "support/gui/SnareOnMixPage.h"
#include "support/gui/StateBytes.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"
#include "ui/mix/MixView.h"
#include "ui/mix/eq/EqView.h"
#include "ui/widgets/displays/B6Meter.h"

#include <gtest/gtest.h>

namespace bt6::ui::mix {
namespace {

using namespace test;

// A failed open() is a fatal failure in SetUp, so googletest skips the test body and no test works
// on a missing editor.
struct MixSession : testing::Test, SnareOnMixPage {
    void SetUp() override { ASSERT_TRUE(open()); }

    MixView& view() { return control<MixView>(editor, "MIX view"); }

    void undo()
    {
        // The assertion leaves only this helper, not the test that called it. Pumping afterwards
        // lets whatever the undo posted arrive before the next check.
        ASSERT_TRUE(shell.undoHost.undoOrRedo(false));
        pumpPending();
    }

    /// The left channel, once every change has settled.
    Signal render(const Signal& input)
    {
        // The 32 silent blocks are played and dropped, so a ramp or tail left by the previous
        // setting is not counted in the returned signal.
        processor.timerCallback();
        host.play(Signal(32 * blockSize));
        return host.play(input).channels[0];
    }

    Signal renderHit()
    {
        // The same burst is built on each call, which lets two renders be subtracted sample by
        // sample.
        auto input = decayingNoise(3000, 2);
        input.resize(64 * blockSize);
        return render(delayed(input, 1000));
    }

    double gainDbAt(double hz)
    {
        // Only the last 16 of the 48 blocks are measured, so the onset is left out. The sine goes
        // in at 0.1: an output of 0.2 reads as 20·log10(2), about 6.0 dB.
        const auto output = render(sine(48 * blockSize, hz, rate, 0.1f));
        return 20.0 * std::log10(amplitudeAt(std::span(output).last(16 * blockSize), hz, rate) / 0.1);
    }

    /// Blend 0 passes the input through the lane's strip in place of the replacement.
    void hearOriginal() { set("snare.blend", 0.0f); }

    void chooseIr(const std::string& path)
    {
        // The menu item opens the chooser and the answer comes after it, so the order matters. The
        // cast is unchecked and relies on the editor having been opened with ScriptedChoosers.
        click(control(editor, "Snare impulse response"));
        chooseMenuItem(editor, "Load IR file…");
        static_cast<ScriptedChoosers&>(editor.context().choosers).answer({juce::File(path)});
    }

    std::string irLabel()
    {
        return control<juce::Button>(editor, "Snare impulse response").getButtonText().toStdString();
    }
};

TEST_F(MixSession, ADraggedBandIsHeardAsItsCurveShows)
{
    hearOriginal();
    view().openZoom(core::Lane::Snare, SectionKind::Eq);
    auto& eq = control<EqView>(control(editor, "Snare EQ editor"), "Snare EQ view");
    const auto graph = eq.geometry();
    drag(eq, graph.nodeOf(1).roundToInt(), juce::Point(graph.xOf(1000.0), graph.yOf(6.0)).roundToInt());

    // The drag ends on whole pixels, so the band lands slightly off 6 dB and gets the wider
    // tolerance. The frequencies below are held against the curve itself, which carries the same
    // rounding.
    EXPECT_NEAR(gainDbAt(1000.0), 6.0, 0.15);
    for (const double hz : {100.0, 500.0, 2000.0, 9000.0})
        EXPECT_NEAR(gainDbAt(hz), eq.stage.response().responseDb(hz), 0.05) << hz;
    undo();
    EXPECT_NEAR(gainDbAt(1000.0), 0.0, 0.05);
}

TEST_F(MixSession, EachControlOfTheStripsFootChangesTheRenderAndUndoesInOneStep)
{
    // Each name is the exact undo description that the gesture must leave behind.
    const std::pair<const char*, std::function<void()>> gestures[] = {
        {"Mute", [&] { click(control(editor, "Snare mute")); }},
        {"Pan",
         [&] {
             dragBy(control(editor, "Snare pan"), {0, -80});
         }},
        {"Phase flip", [&] { click(control(editor, "Snare phase flip")); }},
        {"Level",
         [&] {
             dragBy(control(editor, "Snare level"), {0, 30});
         }},
        {"Master level",
         [&] {
             dragBy(control(editor, "Master level"), {0, 30});
         }},
    };
    // This render is dropped, so that the first comparison, like the later ones, starts from a
    // processor that has already played a hit.
    renderHit();
    for (const auto& [step, gesture] : gestures) {
        const auto before = renderHit();
        const auto distanceFromBefore = [&] {
            auto difference = renderHit();
            std::ranges::transform(difference, before, difference.begin(), std::minus());
            return peak(difference);
        };

        gesture();
        EXPECT_EQ(lastStep(), step);
        // The limits lie a factor of ten apart: a change that peaks at 0.04 and is only half
        // undone still leaves 0.02 and fails the second one.
        EXPECT_GT(distanceFromBefore(), 0.03f) << step;
        undo();
        EXPECT_LT(distanceFromBefore(), 0.003f) << step;
        // An empty history after one undo proves that the gesture made a single step, and gives
        // the next gesture a clean start.
        EXPECT_FALSE(shell.undoHost.history.canUndo()) << step;
        EXPECT_FALSE(control<juce::Button>(editor, "Snare phase flip").getToggleState());
    }
}

TEST_F(MixSession, InKitModeSoloSilencesTheOtherLanesUntilItIsUndone)
{
    host.restoreState(starterKitState({{"snare.blend", 0.0f}}));
    ASSERT_TRUE(pumpUntil([&] { return context.engine.laneInstrument(core::Lane::Crash) != nullptr; }));
    const auto snareLevel = [&] {
        bounceKit(host, Signal(32 * blockSize), rate);
        return peak(bounceKit(host, delayed(decayingNoise(16000, 2), 4000), rate).outputs[core::Lane::Snare]);
    };
    const float before = snareLevel();
    ASSERT_GT(before, 0.001f);

    click(control(editor, "Crash solo"));
    EXPECT_EQ(lastStep(), "Solo");
    // The limits are relative: with a level of 0.5 before, solo must bring the snare below 0.005
    // and undo must bring it back above 0.25.
    EXPECT_LT(snareLevel(), 0.01f * before);
    undo();
    EXPECT_GT(snareLevel(), 0.5f * before);
}

TEST_F(MixSession, ALoadedImpulseIsHeardAndUndoneAndAnUnreadableOneChangesNothing)
{
    constexpr std::size_t echoDelay = 26000;
    Signal echo(2 * echoDelay);
    // A single tap makes the convolution repeat the hit 26000 samples later.
    echo[echoDelay] = 0.9f;
    set("snare.verb.on", 1.0f);
    set("snare.verb.size", 100.0f);
    set("snare.verb.mix", 100.0f);
    const auto lateLevelDb = [&] {
        // The window opens where the echo begins: the lookahead, the hit's own delay of 1000, then
        // the tap's delay. It covers the first half of the 3000-sample burst.
        return rmsDb(std::span<const float>(renderHit()).subspan(lookahead + 1000 + echoDelay, 1500));
    };
    const double plateDb = lateLevelDb();
    EXPECT_EQ(irLabel(), "Snare Plate");

    chooseIr(drums::writeWav(scratchPath("Late Echo.wav"), echo, rate));
    EXPECT_EQ(irLabel(), "Late Echo");
    const double echoDb = lateLevelDb();
    EXPECT_GT(echoDb, plateDb + 10.0);

    juce::File(scratchPath("Text.wav")).replaceWithText("no audio");
    chooseIr(scratchPath("Text.wav"));
    // The expected label is what the reverb sources themselves return for the same file on another
    // lane, so the wording is not repeated here.
    EXPECT_EQ(irLabel(), context.reverbs.selectUserIrFile(core::Lane::Kick, scratchPath("Text.wav")));
    EXPECT_NEAR(lateLevelDb(), echoDb, 1.0);

    // The last step is still the good file's, and one undo empties the history, so the refused
    // file added no step.
    EXPECT_EQ(lastStep(), "Reverb impulse");
    undo();
    EXPECT_EQ(irLabel(), "Snare Plate");
    EXPECT_NEAR(lateLevelDb(), plateDb, 1.0);
    EXPECT_FALSE(shell.undoHost.history.canUndo());
}

TEST_F(MixSession, TheImpulseMenuFollowsARenamedFile)
{
    const juce::File folder(scratchPath("IRs"));
    folder.createDirectory();
    const juce::File room(drums::writeWav(scratchPath("IRs/Room.wav"), noise(100), rate));
    context.reverbs = reverb::LaneReverbSources(folder.getFullPathName().toStdString());

    EXPECT_EQ(view().model.buildIrMenu(core::Lane::Snare).front().label, "Room");
    room.moveFileTo(folder.getChildFile("Vault.wav"));
    // Nothing is pumped between the rename and this call, so building the menu has to look at the
    // folder again.
    EXPECT_EQ(view().model.buildIrMenu(core::Lane::Snare).front().label, "Vault");
}

TEST_F(MixSession, PreviewSolosItsStageUntilThePageIsLeft)
{
    set("snare.preeq.on", 1.0f);
    set("snare.eq.pre.b2.gain", -12.0f);
    view().model.setPreStage(true);

    click(control(editor, "GATE PREVIEW"));
    // The pre EQ already cuts by 12 dB here, so a flat reading shows that the gate is heard
    // without it.
    EXPECT_NEAR(gainDbAt(800.0), 0.0, 0.2);
    click(control(editor, "PRE EQ PREVIEW"));
    EXPECT_NEAR(gainDbAt(800.0), -12.0, 0.2);
    shell.selectView(shell::ViewId::Edit);
    EXPECT_LT(gainDbAt(800.0), -40.0);
}

TEST_F(MixSession, MetersAndPlotsMoveWithTheAudioAndThenRest)
{
    for (const auto* section : {"snare.eq.on", "snare.shaper.on", "snare.verb.on"})
        set(section, 1.0f);
    // JUCE counts a component as showing only when its top-level parent has a native window.
    editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    auto& repaints = RepaintLog::attachTo(view());
    const auto playAndTick = [&](const Signal& input, int times) {
        while (times-- > 0) {
            host.play(input);
            shell.viz.timerCallback();
        }
    };
    auto hit = decayingNoise(3000, 2);
    hit.resize(32 * blockSize);

    playAndTick(hit, 10);
    // Taking the log empties it, so only the repaints of the one tick that follows are examined.
    repaints.take();
    playAndTick(Signal(hit.begin(), hit.begin() + 11 * blockSize), 1);
    const auto dirty = repaints.take();
    for (const auto* title :
         {"Snare EQ view", "Snare shaper view", "Snare reverb view", "Snare meter", "Master output level"}) {
        auto& shown = control(editor, title);
        EXPECT_TRUE(dirty.containsPoint(view().getLocalPoint(&shown, shown.getLocalBounds().getCentre()))) << title;
    }
    EXPECT_GT(control<widgets::B6Meter>(editor, "Master output level").level, 0.05f);
    saveSnapshot(editor, "mix-session");

    // The 200 silent rounds let the displays fall to rest, and their repaints are thrown away.
    // Five further rounds must then paint nothing at all.
    playAndTick(Signal(8 * blockSize), 200);
    repaints.take();
    playAndTick(Signal(8 * blockSize), 5);
    EXPECT_TRUE(repaints.take().isEmpty());
}

} // namespace
} // namespace bt6::ui::mix
