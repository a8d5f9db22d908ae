/*
 * Drives the Qub editor through its real control tree: a test opens it, acts with drags, clicks,
 * keys, menus and message boxes, then checks the model, the undo history and the controls. The
 * fixture lends its vectors by reference to two fakes, so a test can queue played numbers and read
 * back the dirty flag's changes. `open` has to come first, since it creates the editor that every
 * other helper uses; `fill` then gives a known set with an empty undo history. Tests that change
 * the model directly call `postEditRefresh` afterwards to bring the controls up to date. Tests
 * that need a parent window host the editor in a local one and detach it before they end.
 */
#include "ui/qubedit/QubEditOverlay.h"
#include "core/Utf8.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "import/AudioFileReader.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "support/gui/DiskAudioFiles.h"
#include "support/gui/Snapshot.h"
#include "ui/qubedit/logic/RoomReviewing.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

using namespace test;
using testing::ElementsAre;

/// Hands out the numbers in `played` once each.
struct Played final : PlayedSamples {
    explicit Played(std::vector<int>& numbers) : played(numbers) {}
    void record(bool) override {}
    int take(int* numbers, int capacity) override
    {
        // At most `capacity` numbers are written, so the caller's buffer is not overrun. The clear
        // makes the next call return 0 until a test fills `played` again.
        const int count = std::min(capacity, static_cast<int>(played.size()));
        std::copy_n(played.begin(), count, numbers);
        played.clear();
        return count;
    }
    std::vector<int>& played;
};

/// Keeps each change of the lane's flag of unsaved edits and writes no snapshot.
struct DirtyMarks final : UnsavedSnapshots {
    explicit DirtyMarks(std::vector<bool>& marks) : dirty(marks) {}
    void writeSnapshot(logic::SnapshotJob, std::function<void(std::string)>) override {}
    void dropSnapshot(const std::string&) override {}
    // Appends rather than overwrites, so a test sees the order and the number of reports: {true,
    // false} means edited once, then clean.
    void setDirty(bool on) override { dirty.push_back(on); }
    void unsavedResolved() override {}
    std::vector<bool>& dirty;
};

/// A new set of four bands with three samples in each, shown at a usual size.
struct Overlay : testing::Test {
    // Declared before `editor`, and so destroyed after it: closing the editor still reports
    // through the fakes, which hold references to these vectors.
    std::vector<bool> dirty;
    std::vector<int> played;
    std::unique_ptr<QubEditOverlay> editor;
    // The editor's clock during a test. It stands still until the test adds to it, which makes
    // timed effects such as the chip flash repeatable.
    std::uint32_t nowMs = 10000;

    // Puts its own fakes over whatever the test set for snapshots and played samples; the other
    // dependencies pass through. A second call replaces the editor of the first.
    void open(QubEditDeps deps = {})
    {
        deps.snapshots = std::make_shared<DirtyMarks>(dirty);
        deps.playedSamples = std::make_shared<Played>(played);
        editor = std::make_unique<QubEditOverlay>(std::move(deps));
        editor->clockMs = [this] { return nowMs; };
        // The size gives the chips and bands an area on screen, which the drags and clicks aim at.
        editor->setBounds(0, 0, 1100, 700);
    }

    // Adds twelve samples named by band and number, "b0s0" to "b3s2", and then makes the result
    // look freshly saved. It needs a set that has at least four bands. A failed assertion here
    // ends only this function, not the test that called it.
    void fill()
    {
        for (int band = 0; band < 4; ++band)
            for (int n = 0; n < 3; ++n)
                ASSERT_TRUE(editor->model().addNewSample({.name = "b" + std::to_string(band) + "s" + std::to_string(n),
                                                          .bandPosition = band,
                                                          .frames = 10}));
        // From here on the traces of the adding are wiped: no selection that a later drag would
        // carry along, no unsaved state, no steps to undo. Clearing `dirty` also drops the report
        // made on opening, so a test can expect exactly {true} after its first edit.
        editor->model().selection.clear();
        editor->model().markSaved();
        editor->undoManager().clearUndoHistory();
        dirty.clear();
        editor->postEditRefresh();
    }

    // Looks the chip up anew on each call, so a test need not keep a reference across a refresh of
    // the controls.
    QubChip& chip(const std::string& name) { return control<QubChip>(*editor, name); }
    // Goes from the chip to its uid, from there to the sample in the model and then to the
    // position of its band. The result is therefore the model's answer and not where the chip is
    // drawn. The name must belong to a chip that can be found.
    int bandOf(const std::string& name)
    {
        auto& model = editor->model();
        return model.bandIndexOf(model.findSample(chip(name).sampleUid())->bandId);
    }

    // `band` is 0 to 3, in the order of the four names below; there is no check for other values.
    void dragToBand(const std::string& name, int band)
    {
        auto& moved = chip(name);
        const auto& target = control(*editor, std::vector<const char*>{"Ghost", "Soft", "Medium", "Hard"}[band]);
        Press press(moved, {20, 10});
        // The press belongs to the chip, so the target's centre is converted from screen
        // coordinates to the chip's own. The point lies outside the chip whenever the target is
        // another band.
        press.moveTo(moved.getLocalPoint(nullptr, target.getScreenBounds().getCentre()));
        press.release();
    }

    // Takes the column itself, for sets whose bands are not the four that `dragToBand` knows by
    // name.
    void dragToColumn(const std::string& name, juce::Component& target)
    {
        auto& moved = chip(name);
        Press press(moved, {20, 10});
        press.moveTo(moved.getLocalPoint(nullptr, target.getScreenBounds().getCentre()));
        press.release();
    }

    // Hands the key straight to the editor, so no keyboard focus is needed. The result tells
    // whether the editor took the key, not whether there was anything to undo. `commandModifier`
    // is Cmd on macOS and Ctrl elsewhere.
    bool undoKey(bool redo = false)
    {
        return editor->keyPressed(juce::KeyPress(
            'z', juce::ModifierKeys::commandModifier | (redo ? juce::ModifierKeys::shiftModifier : 0), 0));
    }
};

TEST_F(Overlay, AnEmptyPathStartsANewSet)
{
    open();
    EXPECT_EQ(editor->getTitle(), "Qub editor");
    EXPECT_EQ(editor->viewModel().openState, logic::OpenState::Loaded);
    for (const char* band : {"Ghost", "Soft", "Medium", "Hard"})
        EXPECT_NE(findControl(*editor, band), nullptr) << band;
    auto& rooms = control<ReorderStrip>(*editor, "Room channel filters");
    EXPECT_EQ(rooms.segmentCount(), 2) << "ALL and the plus: an unused channel is not offered";
    EXPECT_TRUE(control(*editor, "Session hits axis").isVisible());
    // Opening reports a clean state exactly once.
    EXPECT_THAT(dirty, ElementsAre(false));
    saveSnapshot(*editor, "qubedit-new-set");
}

TEST_F(Overlay, ADamagedFileShowsWhyItCouldNotOpen)
{
    // The temporary file is deleted when this object goes out of scope, so it has to live until
    // the checks are done.
    juce::TemporaryFile damaged(".qub");
    ASSERT_TRUE(damaged.getFile().replaceWithText("not a sample set"));
    QubEditDeps deps;
    deps.qubPath = damaged.getFile().getFullPathName().toStdString();
    open(std::move(deps));
    EXPECT_EQ(editor->viewModel().openState, logic::OpenState::Failed);
    EXPECT_TRUE(editor->failureText().isNotEmpty());
    // After a failed opening there is no band control at all, not merely an empty one.
    EXPECT_EQ(findControl(*editor, "Dynamics band"), nullptr);
    saveSnapshot(*editor, "qubedit-damaged-file");
}

TEST_F(Overlay, UndoAndRedoKeysWalkTheEditsAndTellTheDirtyState)
{
    open();
    fill();
    // One more than the two segments of an empty new set: ALL, DIRECT and the plus.
    EXPECT_EQ(control<ReorderStrip>(*editor, "Room channel filters").segmentCount(), 3) << "DIRECT now holds samples";
    dragToBand("b0s1", 2);
    EXPECT_EQ(bandOf("b0s1"), 2);
    EXPECT_THAT(dirty, ElementsAre(true));

    EXPECT_TRUE(undoKey());
    EXPECT_EQ(bandOf("b0s1"), 0);
    // The list still has its single entry: undoing back to the saved arrangement reports no clean
    // state.
    EXPECT_THAT(dirty, ElementsAre(true)) << "an undo is an edit too";
    EXPECT_TRUE(undoKey(true));
    EXPECT_EQ(bandOf("b0s1"), 2);
    // The redone drag is undone by the first of these two presses. `fill` had emptied the history
    // before the drag, so the second finds no step and still has to return true.
    EXPECT_TRUE(undoKey()) << "with nothing left to undo the key is still taken";
    EXPECT_TRUE(undoKey());
    // A key without a meaning here is refused, so that it can go on to other handlers.
    EXPECT_FALSE(editor->keyPressed(juce::KeyPress('q')));
    editor.reset();
    EXPECT_THAT(dirty, ElementsAre(true, false)) << "a closed editor holds no edits";
}

TEST_F(Overlay, ANewSetOrAReopenForgetsTheStepsOfTheOldOne)
{
    open();
    fill();
    dragToBand("b0s1", 3);
    // The history now covers both a moved sample and a fifth band, so a step left over from the
    // old set would show in either of the counts compared below.
    ASSERT_TRUE(editor->model().addBand());
    editor->postEditRefresh();
    ASSERT_TRUE(editor->undoManager().canUndo());

    editor->startNewSet();
    EXPECT_FALSE(editor->undoManager().canUndo());
    // Counted after the new set has started; the undo key must leave these numbers as they are.
    const auto samplesBefore = editor->model().liveSampleCount;
    const auto bandsBefore = editor->model().bands.size();
    EXPECT_TRUE(undoKey());
    EXPECT_EQ(editor->model().liveSampleCount, samplesBefore);
    EXPECT_EQ(editor->model().bands.size(), bandsBefore);

    // The reopening is tested with an edit of its own, because starting the new set has already
    // emptied the history.
    fill();
    dragToBand("b1s1", 0);
    editor->reopenFromBundle();
    EXPECT_FALSE(editor->undoManager().canUndo());
}

TEST_F(Overlay, ZoomsInQuartersFromTheButtonsAndTheWheelOverTheBands)
{
    open();
    fill();
    auto& zoomIn = control<juce::Button>(*editor, "Zoom in");
    auto& zoomOut = control<juce::Button>(*editor, "Zoom out");
    EXPECT_FALSE(zoomOut.isEnabled());
    // Asks for more than the largest zoom. The disabled "Zoom in" button shows that the value was
    // held at the limit.
    editor->setZoom(5.0, -1);
    EXPECT_FALSE(zoomIn.isEnabled());
    EXPECT_TRUE(zoomOut.isEnabled());
    saveSnapshot(*editor, "qubedit-zoom-4");
    // The same at the lower end: 0.3 is held at the smallest zoom, where "Zoom out" has nothing
    // left to do.
    editor->setZoom(0.3, -1);
    EXPECT_FALSE(zoomOut.isEnabled());

    turnWheel(control(*editor, "Add a dynamic"), {5, 5}, 1.0f);
    EXPECT_FALSE(zoomOut.isEnabled()) << "the wheel over the header does not zoom";
    auto& band = control(*editor, "Soft");
    // The zoom stands at its lower limit, so a turn up is visible as "Zoom out" becoming enabled.
    // One click on that button then leads back to the limit.
    turnWheel(band, {40, 200}, 1.0f);
    EXPECT_TRUE(zoomOut.isEnabled());
    click(zoomOut);
    EXPECT_FALSE(zoomOut.isEnabled());
}

TEST_F(Overlay, PlayedSamplesFlashTheirChipsOrTheTabThatWouldShowThem)
{
    open();
    fill();
    auto& model = editor->model();
    const auto& sample = *model.findSample(chip("b2s0").sampleUid());
    // Played numbers count from one: the sample at index 6 is reported as 7. The values 0, -3 and
    // 999 fit none of the twelve samples and have to be ignored without disturbing the valid
    // number after them.
    played = {0, -3, 999, static_cast<int>(model.uidIndex.at(sample.uid)) + 1};
    // The three ticks see the clock at 10000, 10100 and 10800. The flash is still full at the
    // second and gone at the third, and the fake hands out its numbers only at the first.
    editor->vizTick(0);
    nowMs += 100;
    editor->vizTick(0);
    EXPECT_EQ(chip("b2s0").flashAmount(), 1.0f);
    EXPECT_EQ(chip("b2s1").flashAmount(), 0.0f);
    nowMs += 700;
    editor->vizTick(0);
    EXPECT_EQ(chip("b2s0").flashAmount(), 0.0f);
}

TEST_F(Overlay, TheChipMenuActsOnTheSelectionItWasOpenedOn)
{
    open();
    fill();
    // The parent in which `chooseMenuItem` looks for the open menu.
    juce::Component window;
    window.setBounds(0, 0, 1100, 700);
    window.addAndMakeVisible(*editor);
    auto& model = editor->model();
    editor->selectSamples({chip("b0s0").sampleUid(), chip("b0s1").sampleUid(), chip("b0s2").sampleUid()});

    // The clicked chip is part of the selection, so the right click must keep all three selected
    // for the menu to act on them.
    click(chip("b0s1"), {20, 10}, rightButton);
    chooseMenuItem(window, "Keep in this dynamic group");
    for (const char* name : {"b0s0", "b0s1", "b0s2"})
        EXPECT_TRUE(model.findSample(chip(name).sampleUid())->sortLock) << name;
    EXPECT_EQ(editor->undoManager().getUndoDescription(), "Set dynamic placement");
    ASSERT_TRUE(editor->undoManager().undo());
    EXPECT_FALSE(model.findSample(chip("b0s0").sampleUid())->sortLock) << "one step for all three";

    // Clicks another of the three. That b0s0 is muted as well shows that the selection survived
    // the undo.
    click(chip("b0s2"), {20, 10}, rightButton);
    chooseMenuItem(window, "Mute");
    EXPECT_TRUE(chip("b0s0").isMuted() && chip("b0s2").isMuted());

    click(chip("b1s0"), {20, 10}, rightButton);
    EXPECT_THAT(model.selection, ElementsAre(chip("b1s0").sampleUid())) << "a chip outside the selection stands alone";
    // The menu opened by the last click was only needed for its effect on the selection. It is
    // dismissed so that it does not stay open behind the steps that follow.
    closeMessageBoxes();
    juce::PopupMenu::dismissAllActiveMenus();
    // Menu ids from 100 stand for a move to a band, so 100 + 3 moves the sample to the band at
    // index 3.
    editor->applyChipMenuChoice({chip("b1s0").sampleUid()}, 100 + 3);
    EXPECT_EQ(bandOf("b1s0"), 3);
    // The window does not own the editor, which belongs to the fixture and outlives this local
    // window. It is detached while both still exist.
    window.removeChildComponent(editor.get());
}

TEST_F(Overlay, TheChipMenusEditSampleOpensTheSampleEditorForOneSample)
{
    open();
    // Real audio, 480 frames at a constant 0.25, unlike the samples of `fill`, which only state a
    // length. The uid returned is compared with the chip's at the end.
    const auto hit = editor->viewModel().addSampleFromPcm("Hit", std::vector<float>(480, 0.25f), 1, 44100, 0.25, 0, 0, {});
    editor->viewModel().addSampleFromPcm("Other", std::vector<float>(480, 0.5f), 1, 44100, 0.5, 0, 0, {});
    editor->postEditRefresh();
    juce::Component window;
    window.setBounds(0, 0, 1100, 700);
    window.addAndMakeVisible(*editor);
    click(chip("Hit"), {20, 10}, rightButton);
    // The escaped bytes are the UTF-8 form of the ellipsis that ends the menu text.
    chooseMenuItem(window, core::utf8("Edit sample\xE2\x80\xA6").toStdString());
    ASSERT_NE(editor->sampleEditor(), nullptr);
    EXPECT_EQ(editor->sampleEditor()->getParentComponent(), editor.get());
    EXPECT_EQ(chip("Hit").sampleUid(), hit);
    window.removeChildComponent(editor.get());
}

TEST_F(Overlay, ABandIsDeletedOnlyAfterItsQuestionAndItsSamplesMoveToItsNeighbour)
{
    open();
    fill();
    auto& soft = control<BandColumn>(*editor, "Soft");
    // The spot near the column's top right corner that asks for the band's deletion.
    click(soft, {soft.getWidth() - 4, 5});
    // The question is looked up only after the waiting messages have been handled, since it may be
    // opened by one of them.
    test::pumpPending();
    ASSERT_NE(openMessageBox(), nullptr);
    // The text counts groups from one, so the band at index 1 is "dynamic group 2" and its samples
    // go down to group 1.
    EXPECT_TRUE(openMessageBox()->getDescription().contains("Delete dynamic group 2? Its samples"));
    EXPECT_TRUE(openMessageBox()->getDescription().contains("move to dynamic group 1."));
    answerMessageBox("Cancel");
    EXPECT_EQ(editor->model().bands.size(), 4u);

    // The first band has no neighbour below, so its samples go up to the band at index 1, which
    // the text calls group 2.
    editor->confirmDeleteBand(0);
    test::pumpPending();
    EXPECT_TRUE(openMessageBox()->getDescription().contains("move to dynamic group 2."));
    answerMessageBox("Delete");
    ASSERT_EQ(editor->model().bands.size(), 3u);
    EXPECT_EQ(bandOf("b0s0"), 0) << "the first band's samples went to the second, now the first";
    // Its own three samples and the three that moved in.
    EXPECT_EQ(control<BandColumn>(*editor, "Soft").sampleCount(), 6);
    // The deletion and the move of its samples are undone as one step.
    ASSERT_TRUE(undoKey());
    EXPECT_EQ(editor->model().bands.size(), 4u);
}

TEST_F(Overlay, ArticulationsAreRenamedInPlaceAndDeletedAfterAQuestion)
{
    open();
    fill();
    juce::Component window;
    window.setBounds(0, 0, 1100, 700);
    window.addAndMakeVisible(*editor);
    // Keyboard focus needs a window on the desktop. Without one, the focus change that commits or
    // leaves the name field could not happen.
    window.addToDesktop(0);
    window.setVisible(true);
    auto& model = editor->model();
    ASSERT_TRUE(model.addArticulation("EDGE"));
    editor->postEditRefresh();
    auto& strip = control<ReorderStrip>(*editor, "Articulation filters");
    // ALL, CENTER, EDGE and the plus, which makes EDGE the segment at index 2 in the double clicks
    // below.
    ASSERT_EQ(strip.segmentCount(), 4);

    doubleClick(strip, strip.segmentBounds(2).getCentre());
    auto& field = control<juce::TextEditor>(*editor, "Articulation name");
    EXPECT_EQ(field.getText(), "EDGE");
    // The spaces are trimmed and case is ignored, so " center " collides with the existing CENTER
    // and the rename is refused.
    typeInto(field, " center ");
    test::pumpPending();
    ASSERT_NE(openMessageBox(), nullptr) << "another articulation's name, whatever its case";
    EXPECT_EQ(openMessageBox()->getDescription(),
              "Rename articulation. This QUB already has an articulation called CENTER.");
    answerMessageBox("OK");

    doubleClick(strip, strip.segmentBounds(2).getCentre());
    typeInto(control<juce::TextEditor>(*editor, "Articulation name"), " Rim ");
    // Return has already committed the name; taking the focus away gives the field a second
    // occasion to do so, which must not cause another rename.
    window.grabKeyboardFocus();
    EXPECT_EQ(model.articulations.back().name, "Rim");
    EXPECT_EQ(editor->undoManager().getUndoDescription(), "Rename articulation")
        << "Return and the focus loss rename once";

    // The first argument chooses the kind: false for an articulation, true for a room channel.
    // Index 1 is the articulation just renamed.
    editor->confirmDeleteDef(false, 1);
    test::pumpPending();
    EXPECT_EQ(openMessageBox()->getDescription(), "Delete articulation. Delete \"Rim\" and its 0 samples from this "
                                                  "QUB? This includes samples on every room channel page. "
                                                  "You can undo this.");
    answerMessageBox("Delete");
    EXPECT_EQ(model.articulations.size(), 1u);
    EXPECT_FALSE(editor->canDeleteDef(false, 0)) << "the last articulation stays";
    EXPECT_FALSE(editor->canDeleteDef(true, 0)) << "so does the Direct channel of a new set";
    window.removeFromDesktop();
    window.removeChildComponent(editor.get());
}

TEST_F(Overlay, TheLevelsButtonOpensTheLevelPanelAndAPressElsewhereClosesIt)
{
    // Leaves out the values sent during a drag and records only its begin and end, so the expected
    // list does not depend on how many intermediate values the slider sends.
    struct Heard final : LiveRoomLevels {
        std::vector<std::string> heard;
        void begin(int slot) override { heard.push_back("begin " + std::to_string(slot)); }
        void set(int, double) override {}
        void end(int slot, bool changed) override
        {
            heard.push_back("end " + std::to_string(slot) + (changed ? " changed" : ""));
        }
    };
    const auto levels = std::make_shared<Heard>();
    // Stays valid after `deps` is moved away, because `levels` keeps its own share of the object.
    const auto& heard = levels->heard;
    QubEditDeps deps;
    deps.qubPath = drums::writeSet(scratchPath("Room.qub"), drums::SetRecipe{.bands = 1, .takes = 1, .withRoom = true});
    deps.liveLane = true;
    deps.liveRoomLevels = levels;
    open(std::move(deps));
    juce::Component window;
    window.setBounds(0, 0, 1100, 700);
    window.addAndMakeVisible(*editor);
    window.addToDesktop(0);
    window.setVisible(true);
    auto& button = control<widgets::B6IconButton>(*editor, "Room channel default levels");
    ASSERT_TRUE(button.isEnabled());

    click(button);
    auto* panel = editor->channelLevelPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(button.lit);
    EXPECT_EQ(panel->getY(), button.getBottom() + 4);
    ASSERT_EQ(panel->rows().size(), 2u);
    // A copy and not a reference: it keeps the level from before the drag, which the undo at the
    // end has to bring back.
    const auto room = panel->rows()[1];
    auto& slider = *panel->slider(1);
    // The drag callbacks are called directly, as the slider would around a drag by mouse. Its
    // scale is percent, so 80 becomes a level of 0.8 in the model, and the single undo step covers
    // the whole drag.
    slider.onDragStart();
    slider.setValue(80.0, juce::sendNotificationSync);
    slider.onDragEnd();
    EXPECT_THAT(heard, ElementsAre("begin 1", "end 1 changed"));
    EXPECT_DOUBLE_EQ(editor->model().layerDefaultLevel(room.channel), 0.8);
    EXPECT_EQ(editor->undoManager().getUndoDescription(), "Set room channel default level");
    ASSERT_EQ(editor->channelLevelPanel(), panel) << "a commit keeps the panel open";
    saveSnapshot(*editor, "qubedit-level-panel");

    // Each event is stamped a second later than the one before, so that JUCE does not join
    // separate presses into a double click.
    auto now = juce::Time::currentTimeMillis();
    // Sends a move, a press and a release through the window's peer, so JUCE itself finds the
    // component under the point. This matters for a panel that has to notice presses outside
    // itself.
    const auto pressInWindow = [&](juce::Component& target, std::optional<juce::Point<int>> at = {}) {
        const auto point = window.getLocalPoint(&target, at.value_or(target.getLocalBounds().getCentre())).toFloat();
        for (const int buttons : {0, int{juce::ModifierKeys::leftButtonModifier}, 0})
            window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, point, buttons, 0.0f,
                                               0.0f, now += 1000);
        test::pumpPending();
    };
    pressInWindow(*panel, juce::Point<int>{20, 20});
    EXPECT_NE(editor->channelLevelPanel(), nullptr) << "a press on the panel's title";
    // The button lies outside the panel, so two rules meet here. If the press closed the panel and
    // the click then toggled it, the panel would be open again.
    pressInWindow(button);
    EXPECT_EQ(editor->channelLevelPanel(), nullptr) << "the button toggles the panel closed";
    EXPECT_FALSE(button.lit);
    pressInWindow(button);
    ASSERT_NE(editor->channelLevelPanel(), nullptr);
    pressInWindow(control(*editor, "Band area"));
    EXPECT_EQ(editor->channelLevelPanel(), nullptr) << "a press outside closes it";
    EXPECT_FALSE(button.lit);

    click(button);
    ASSERT_NE(editor->channelLevelPanel(), nullptr);
    EXPECT_TRUE(pressKey(*editor, juce::KeyPress::escapeKey));
    EXPECT_EQ(editor->channelLevelPanel(), nullptr);

    // This undo bypasses the editor's key handling, hence the explicit refresh after it.
    editor->undoManager().undo();
    editor->postEditRefresh();
    EXPECT_DOUBLE_EQ(editor->model().layerDefaultLevel(room.channel), room.level);
    window.removeFromDesktop();
    window.removeChildComponent(editor.get());
}

TEST_F(Overlay, OnlyASetThatTheLanePlaysIsHeardLiveFromTheLevelPanel)
{
    const auto path =
        drums::writeSet(scratchPath("Room.qub"), drums::SetRecipe{.bands = 1, .takes = 1, .withRoom = true});
    // `unsaved` and `source` go into the dependencies; `live` is the expected outcome. Only
    // unsaved work without a source path is expected to have no live slot.
    struct Case {
        const char* what;
        bool unsaved;
        std::string source;
        bool live;
    };
    for (const auto& [what, unsaved, source, live] :
         {Case{"the lane's own set", false, {}, true}, Case{"work on a set with a file", true, path, true},
          Case{"work on a new set, reopened", true, {}, false}}) {
        QubEditDeps deps;
        deps.qubPath = path;
        deps.liveLane = true;
        deps.isUnsavedSet = unsaved;
        deps.unsavedSourcePath = source;
        // Each case replaces the editor of the case before, so no panel is carried over.
        open(std::move(deps));
        editor->toggleLevelPanel();
        ASSERT_NE(editor->channelLevelPanel(), nullptr) << what;
        ASSERT_EQ(editor->channelLevelPanel()->rows().size(), 2u) << what;
        // Row 1 is the room channel. It has slot 1 when its level can be heard live and -1 when it
        // cannot.
        EXPECT_EQ(editor->channelLevelPanel()->rows()[1].liveSlot, live ? 1 : -1) << what;
    }
}

TEST_F(Overlay, SaveFirstAsksForTheDirectSampleOfARoomSampleThatNoNameFits)
{
    int saves = 0;
    QubEditDeps deps;
    deps.qubPath = drums::writeSet(scratchPath("Review.qub"), drums::SetRecipe{.bands = 1, .takes = 2, .withRoom = true});
    // Counts the calls and does not run the callback it is given, so `saves` tells only how often
    // the editor got as far as saving.
    deps.saveHandler = [&](std::function<void()>) { ++saves; };
    open(std::move(deps));
    editor->doSave({});
    EXPECT_EQ(saves, 1) << "every room sample has its direct sample";
    EXPECT_EQ(editor->roomReview().panel(), nullptr);

    // The 1 after the level puts this sample on the room channel, where 0 would mean the direct
    // one. Its name resembles none of the others, so no partner can be found by name.
    const std::uint64_t mystery =
        editor->viewModel().addSampleFromPcm("Mystery", std::vector<float>(480, 0.25f), 1, 44100, 0.25, 1, 0, {});
    // Removes the step of adding the sample, so the undos at the end meet only the pairings.
    editor->undoManager().clearUndoHistory();
    editor->postEditRefresh();
    click(control(*editor, "SAVE"));
    auto* panel = editor->roomReview().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getTitle(), "Match room samples");
    EXPECT_EQ(saves, 1) << "the save waits for the review";
    saveSnapshot(*editor, "qubedit-room-review");
    click(control(*panel, "LATER"));
    test::pumpPending();
    EXPECT_EQ(editor->roomReview().panel(), nullptr);
    EXPECT_EQ(saves, 1) << "LATER saves nothing";
    EXPECT_TRUE(editor->model().roomLinks.empty());

    click(control(*editor, "SAVE"));
    panel = editor->roomReview().panel();
    ASSERT_NE(panel, nullptr);
    const auto row = std::ranges::find(panel->review().rows, mystery, &rooms::Review::Row::room);
    ASSERT_NE(row, panel->review().rows.end());
    // Copied before the button is clicked, because pairing changes the rows that `row` points
    // into.
    const auto direct = row->candidates.front();
    // In the chooser, id 0 means undecided, 1 means None and 2 is the first candidate, so
    // candidate n has the id 2 + n.
    panel->chooserOfRow(static_cast<std::size_t>(row - panel->review().rows.begin()))
        ->setSelectedId(2, juce::sendNotificationSync);
    click(control(*panel, "PAIR AND SAVE"));
    test::pumpPending();
    EXPECT_EQ(editor->model().roomLinks.at(mystery), direct);
    EXPECT_EQ(editor->undoManager().getUndoDescription(), "Pair room samples");

    // The mystery took the direct sample of the room sample that played with it, which now waits for a choice.
    panel = editor->roomReview().panel();
    ASSERT_NE(panel, nullptr) << "a room sample is left without a direct sample";
    EXPECT_EQ(saves, 1) << "the save waits while one is undecided";
    const auto& rows = panel->review().rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].why, rooms::Why::ChannelTaken);
    // Kept as a value too, since the panel and its rows are gone once the last row is decided.
    const std::uint64_t displaced = rows[0].room;
    EXPECT_NE(displaced, mystery);
    auto& chooser = *panel->chooserOfRow(0);
    EXPECT_EQ(chooser.getSelectedId(), 0) << "an undecided row shows no choice, so None can be picked";
    // Picks None. This is stored as a link to 0, which differs from having no entry: the sample
    // counts as decided and the save can go on.
    chooser.setSelectedId(1, juce::sendNotificationSync);
    click(control(*panel, "PAIR AND SAVE"));
    test::pumpPending();
    EXPECT_EQ(editor->roomReview().panel(), nullptr);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(editor->model().roomLinks.at(displaced), 0u) << "set to no partner";

    editor->undoManager().undo();
    EXPECT_FALSE(editor->model().roomLinks.contains(displaced));
    EXPECT_TRUE(editor->model().roomLinks.contains(mystery)) << "each PAIR is a step of its own";
    editor->undoManager().undo();
    EXPECT_FALSE(editor->model().roomLinks.contains(mystery));
}

TEST_F(Overlay, ARuleAcceptedByNameTakesItsDirectSampleFromAnotherRowsChoice)
{
    // Unlinked room samples named apart from their direct samples by a word of their own: a naming rule to accept.
    fmt::SetDraft set = drums::makeSet(drums::SetRecipe{.bands = 1, .takes = 4, .withRoom = true});
    std::map<std::string, std::uint64_t> uids;
    int take = 0;
    // Renames the takes to "Snare Dry 1" with "Snare Wet 1" and so on up to 4. The count goes up
    // at each direct sample, so the numbers match only because a direct sample comes before its
    // room sample in the list.
    for (fmt::SmplEntry& entry : set.model.samples) {
        const bool room = entry.unsigned21.has_value();
        take += room ? 0 : 1;
        entry.name = std::string(room ? "Snare Wet " : "Snare Dry ") + std::to_string(take);
        // Read above to tell room samples apart, then removed together with the partners, so the
        // file itself links nothing and the pairs have to come from the names.
        entry.unsigned21.reset();
        entry.setRoomPartners({0, 0, 0});
        uids[*entry.name] = entry.uid;
    }
    QubEditDeps deps;
    deps.qubPath = drums::writeSet(scratchPath("Rule.qub"), set);
    deps.saveHandler = [](std::function<void()>) {};
    open(std::move(deps));
    const std::uint64_t mystery =
        editor->viewModel().addSampleFromPcm("Mystery", std::vector<float>(480, 0.25f), 1, 44100, 0.25, 1, 0, {});
    editor->undoManager().clearUndoHistory();
    editor->postEditRefresh();
    click(control(*editor, "SAVE"));
    auto* panel = editor->roomReview().panel();
    ASSERT_NE(panel, nullptr);
    // Searches the current panel on each call, because accepting a rule can change the rows and
    // leave an older iterator pointing nowhere.
    const auto rowOfMystery = [&] {
        const auto& rows = editor->roomReview().panel()->review().rows;
        return std::ranges::find(rows, mystery, &rooms::Review::Row::room);
    };
    const auto row = rowOfMystery();
    ASSERT_NE(row, panel->review().rows.end());
    const std::uint64_t direct = uids["Snare Dry 1"];
    const auto item = std::ranges::find(row->candidates, direct);
    ASSERT_NE(item, row->candidates.end());
    // Ids of candidates start at 2, after undecided and None: a candidate at index 3 has the id 5.
    panel->chooserOfRow(static_cast<std::size_t>(row - panel->review().rows.begin()))
        ->setSelectedId(2 + static_cast<int>(item - row->candidates.begin()), juce::sendNotificationSync);
    ASSERT_EQ(rowOfMystery()->choice, direct);
    ASSERT_TRUE(rowOfMystery()->chosenByUser);

    // The rule pairs "Snare Wet 1" with the direct sample that the user chose for the mystery.
    const auto& patterns = panel->review().patterns;
    // The key names the words that differ, "Dry" on the direct side and "Wet" on the room side.
    const auto rule = std::ranges::find(patterns, std::string("A:Dry>Wet"), &rooms::Review::PatternRow::key);
    ASSERT_NE(rule, patterns.end());
    panel->acceptPattern(static_cast<std::size_t>(rule - patterns.begin()));
    test::pumpPending();

    EXPECT_EQ(editor->model().roomLinks.at(uids["Snare Wet 1"]), direct);
    // One link for each of the four takes. The mystery has none, as its choice was taken away
    // before it was ever saved as a link.
    EXPECT_EQ(editor->model().roomLinks.size(), 4u) << "the rule's four pairs, nothing else";
    ASSERT_NE(editor->roomReview().panel(), nullptr);
    const auto after = rowOfMystery();
    ASSERT_NE(after, editor->roomReview().panel()->review().rows.end());
    EXPECT_FALSE(after->chosenByUser) << "the rule took the direct sample that the user had chosen";
}

TEST_F(Overlay, TheDetailStripsPairMenuPairsARoomSampleAndItsNameCanTakeItBack)
{
    // Two direct takes, uids 1 and 3, each paired by name with its room sample, uids 2 and 4.
    QubEditDeps deps;
    deps.qubPath =
        drums::writeSet(scratchPath("Pairs.qub"), drums::SetRecipe{.bands = 1, .takes = 2, .withRoom = true});
    open(std::move(deps));
    juce::Component window;
    window.setBounds(0, 0, 1100, 700);
    window.addAndMakeVisible(*editor);
    auto& model = editor->model();
    auto& strip = control(*editor, "Sample detail");
    // Selects the one sample and refreshes first, because the strip shows the selection and its
    // menu depends on the sample shown.
    const auto openMenuOn = [&](std::uint64_t uid) {
        editor->selectSamples({uid});
        editor->postEditRefresh();
        click(strip, {300, 28}, rightButton);
    };

    openMenuOn(1);
    // An open menu would be the modal component, so null means that the right click opened none.
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "a direct sample has no pair menu";

    openMenuOn(2);
    // The item is found by the text that the editor itself builds for sample 3, so the test does
    // not repeat its format.
    chooseMenuItem(window, ui::qubedit::logic::sampleText(model, 3));
    EXPECT_EQ(model.roomLinks.at(2), 3u);
    EXPECT_EQ(editor->undoManager().getUndoDescription(), "Pair room samples");

    openMenuOn(2);
    // Replaces the link set by hand with the one that the names give: room sample 2 goes from 3
    // back to 1.
    chooseMenuItem(window, "Let the names decide");
    EXPECT_EQ(model.roomLinks.at(2), 1u) << "its name names the first take";
    ASSERT_TRUE(editor->undoManager().undo());
    EXPECT_EQ(model.roomLinks.at(2), 3u) << "each pairing is a step of its own";

    openMenuOn(2);
    chooseMenuItem(window, core::utf8("Match room samples\xE2\x80\xA6").toStdString());
    EXPECT_NE(editor->roomReview().panel(), nullptr);
    editor->roomReview().closeReview();
    window.removeChildComponent(editor.get());
}

TEST_F(Overlay, ASelectedSampleOutlinesTheSamplesItPlaysWith)
{
    // Two direct takes, uids 1 and 3, each paired by name with its room sample, uids 2 and 4.
    QubEditDeps deps;
    deps.qubPath =
        drums::writeSet(scratchPath("Pairs.qub"), drums::SetRecipe{.bands = 1, .takes = 2, .withRoom = true});
    open(std::move(deps));
    // Lifts both filters, so direct and room samples are shown together. The maps compared below
    // need all four chips.
    editor->model().viewFilter = {-1, -1};
    const auto shownChips = [&] {
        std::vector<QubChip*> chips;
        // Walks the tree to any depth and stops at a visible chip. It is a `std::function` because
        // a plain lambda could not call itself by name.
        const std::function<void(juce::Component&)> visit = [&](juce::Component& parent) {
            for (auto* child : parent.getChildren())
                if (auto* shown = dynamic_cast<QubChip*>(child); shown != nullptr && shown->isVisible())
                    chips.push_back(shown);
                else
                    visit(*child);
        };
        visit(*editor);
        return chips;
    };
    // Returns the outline flag of each shown chip by uid. Since whole maps are compared, a missing
    // chip fails the test just as a wrong flag does.
    const auto outlined = [&](std::initializer_list<std::uint64_t> selected) {
        editor->selectSamples(selected);
        editor->postEditRefresh();
        std::map<std::uint64_t, bool> partners;
        for (const QubChip* shown : shownChips())
            partners[shown->sampleUid()] = shown->isPartnerOfSelection();
        return partners;
    };
    // Gives an invalid image when no chip shows the uid, which is why `plain` is checked before
    // its pixels are read.
    const auto picture = [&](std::uint64_t uid) {
        for (QubChip* shown : shownChips())
            if (shown->sampleUid() == uid)
                return shown->createComponentSnapshot(shown->getLocalBounds());
        return juce::Image();
    };
    using Outlines = std::map<std::uint64_t, bool>;
    EXPECT_EQ(outlined({1}), (Outlines{{1, false}, {2, true}, {3, false}, {4, false}})) << "a direct sample's room";
    EXPECT_EQ(outlined({4}), (Outlines{{1, false}, {2, false}, {3, true}, {4, false}})) << "a room sample's direct";
    // Samples 1 and 2 are partners of each other, and as both are selected neither is outlined.
    EXPECT_EQ(outlined({1, 2}), (Outlines{{1, false}, {2, false}, {3, false}, {4, false}}))
        << "a selected chip shows its selection only";
    EXPECT_EQ(outlined({}), (Outlines{{1, false}, {2, false}, {3, false}, {4, false}}));
    const juce::Image plain = picture(2);
    outlined({1});
    const juce::Image partner = picture(2);
    ASSERT_TRUE(plain.isValid());
    // Counts the pixels that differ between the two pictures of the same chip. More than one row's
    // worth is asked for, so a few stray pixels would not pass as an outline.
    int changed = 0;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
            changed += plain.getPixelAt(x, y) != partner.getPixelAt(x, y);
    EXPECT_GT(changed, plain.getWidth()) << "the outline is painted";
}

TEST_F(Overlay, HitsAddedFromAudioWaitInTheMiddleGroupAndAutoSortPlacesOnlyThemAroundOneMovedByHand)
{
    // A set made as the starter sets are, and a recording of five snare hits from soft to hard.
    const std::string set = drums::writeSet(
        scratchPath("Snare.qub"),
        {.bands = 5, .takes = 3, .bits = 24, .name = "Snare", .levelling = drums::Levelling::Attack});
    const std::string hits = drums::writeWav(
        scratchPath("Hits.wav"),
        drums::renderTrack(drums::crescendo({.drum = drums::Drum::Snare, .force = 1.0f}, 5, 0.6), 44100).mix, 44100);
    QubEditDeps deps;
    deps.qubPath = set;
    deps.audioFiles = std::make_shared<test::DiskAudioFiles>(hits);
    open(std::move(deps));
    auto& model = editor->model();
    // Searches the model by name and needs no chip. The -1 for an unknown name equals no band, so
    // the checks fail instead of passing by chance.
    const auto bandOfSample = [&](const std::string& name) {
        const auto found = std::ranges::find(model.samples, name, &logic::Sample::name);
        return found == model.samples.end() ? -1 : model.bandIndexOf(found->bandId);
    };
    // Taken before the hits are added, to prove later that sorting left the set's own samples
    // where they were.
    std::map<std::string, int> shipped;
    for (const auto& sample : model.samples)
        shipped[sample.name] = model.bandIndexOf(sample.bandId);

    editor->addFromAudio().addFromFile();
    const std::vector<std::string> added{"Hits 1", "Hits 2", "Hits 3", "Hits 4", "Hits 5"};
    // Index 2 is the middle of five groups.
    for (const auto& name : added)
        EXPECT_EQ(bandOfSample(name), 2) << name << " waits in the middle group";

    // The softest hit, dropped by hand on the loudest group.
    std::vector<BandColumn*> columns;
    const std::function<void(juce::Component&)> visit = [&](juce::Component& parent) {
        for (auto* child : parent.getChildren())
            if (auto* column = dynamic_cast<BandColumn*>(child))
                columns.push_back(column);
            else
                visit(*child);
    };
    visit(*editor);
    ASSERT_EQ(columns.size(), 5u);
    // The tree's order of children says nothing about position, so the columns are put in order
    // from left to right. The last one is then the loudest group, at index 4.
    std::ranges::sort(columns, {}, [](BandColumn* column) { return column->getScreenX(); });
    dragToColumn("Hits 1", *columns.back());
    ASSERT_EQ(bandOfSample("Hits 1"), 4);

    click(control<juce::Button>(*editor, "AUTO-SORT"));
    // The order matters: the worker has to be finished before the single poll takes up its result,
    // as a poll made too early would find nothing to apply.
    editor->autoSort().waitForWorker();
    editor->autoSort().pollHitAnalysis();
    EXPECT_EQ(editor->undoManager().getUndoDescription(), "Move samples");
    for (const auto& [name, band] : shipped)
        EXPECT_EQ(bandOfSample(name), band) << name << " stays where it shipped";
    EXPECT_EQ(bandOfSample("Hits 1"), 4) << "placed by hand";
    // Holds the four hits not moved by hand, from soft to hard. Bands 0, 1, 3, 3 would pass both
    // checks; 2, 2, 2, 2 is in order too but fails the second, which catches a sort that moved
    // nothing.
    std::vector<int> sorted;
    for (const auto& name : std::span(added).subspan(1))
        sorted.push_back(bandOfSample(name));
    EXPECT_TRUE(std::ranges::is_sorted(sorted)) << testing::PrintToString(sorted);
    EXPECT_LT(sorted.front(), sorted.back()) << testing::PrintToString(sorted);
}

TEST_F(Overlay, TheHeaderPutsTheSortBesideTheBandsButtonAndTheSetsActionsByTheCloseButton)
{
    open();
    std::vector<int> lefts;
    // Listed in the expected order from left to right, so ascending positions prove the layout.
    for (const char* name : {"Add a dynamic", "AUTO-SORT", "NEW", "RESET", "ADD FROM AUDIO", "SAVE", "Close"})
        lefts.push_back(control(*editor, name).getX());
    EXPECT_TRUE(std::is_sorted(lefts.begin(), lefts.end())) << testing::PrintToString(lefts);
    EXPECT_EQ(lefts[1] - control(*editor, "Add a dynamic").getRight(), 16);
}

TEST_F(Overlay, FitsTheSmallestAndTheLargestWindow)
{
    open();
    fill();
    // One size well below the fixture's 1100 by 700 and one well above it. At both, the strip and
    // the band area must lie fully inside the editor.
    for (const auto& [width, height, name] :
         {std::tuple{760, 480, "qubedit-smallest"}, std::tuple{2400, 1500, "qubedit-largest"}}) {
        editor->setBounds(0, 0, width, height);
        EXPECT_TRUE(editor->getLocalBounds().contains(control(*editor, "Sample detail").getBounds()));
        EXPECT_TRUE(editor->getLocalBounds().contains(control(*editor, "Band area").getBounds()));
        saveSnapshot(*editor, name);
    }
}

} // namespace
} // namespace bt6::ui::qubedit
