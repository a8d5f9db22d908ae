/*
 * Exercises the shell's frame: tabs, input mode, undo, overlays, keys, tooltips, resizing, notices
 * and file drops. Recording pages are installed into the workspace, and tests compare the messages
 * they hear, in order, with what was clicked, pressed or automated. Parameter changes and clicks
 * act on the same processor and undo history, so a test can tell an automated change from a user's
 * edit. Tests of keyboard focus and tooltips put the stage in a real window and wait for the
 * system.
 */
#include "ShellFixture.h"
#include "ui/shell/FileDropPlan.h"
#include "ui/shell/notices/StandaloneProgressBox.h"

namespace bt6::ui::shell {
namespace {

using namespace test;
using testing::Contains;
using testing::ElementsAre;
using widgets::B6SegmentGroup;

/// Writes down what the shell tells it.
struct RecordingPage : Page {
    explicit RecordingPage(const juce::String& title) : content(title) {}

    juce::Component& view() override { return content; }
    void laneSelected(int lane) override { note("lane ", lane); }
    void engineFieldsChanged() override { heard.push_back("fields"); }
    void inputModeChanged(params::InputMode mode) override { note("mode ", static_cast<int>(mode)); }
    void setEditLocked(bool locked) override { note("locked ", locked); }
    void setCoveredByPanel(bool covered) override { note("covered ", covered); }
    void shown(ViewId previous) override { note("shown after ", static_cast<int>(previous)); }
    void finishGestures() override { heard.push_back("finish"); }
    void backgroundPressed(juce::Component&) override { heard.push_back("background"); }
    // Claims the Tab key alone, so the return value of a key press shows whether the key got as
    // far as the page.
    bool handleShortcut(const juce::KeyPress& key) override { return key == juce::KeyPress::tabKey; }

    void note(const std::string& what, int value) { heard.push_back(what + std::to_string(value)); }
    // Empties the list as it returns it, so the next check sees just what was heard since.
    std::vector<std::string> take() { return std::exchange(heard, {}); }

    TitledComponent content;
    std::vector<std::string> heard;
};

class Shell : public ShellFixture {
protected:
    // The shell owns the page; the returned reference is good until the page is replaced or the
    // shell is destroyed.
    RecordingPage& install(ViewId id, const juce::String& title)
    {
        shell.installPage(id, std::make_unique<RecordingPage>(title));
        return *shell.workspace.page<RecordingPage>(id);
    }

    void pickMode(int index)
    {
        auto& modes = control<B6SegmentGroup>("Input mode");
        click(modes, modes.segmentBounds(index).getCentre());
    }

    int shownMode() { return control<B6SegmentGroup>("Input mode").selectedIndex(); }

    // The overlay host takes over the card. It has no content, so tests can check how an overlay
    // behaves without a real one.
    void showBlankCard()
    {
        auto card = std::make_unique<juce::Component>();
        card->setSize(200, 100);
        shell.overlayHost.showCard(std::move(card), OverlayKind::Quantize);
    }
};

TEST_F(Shell, TabsShowOnePageAndRememberIt)
{
    auto& edit = install(ViewId::Edit, "Edit page");
    auto& library = install(ViewId::Library, "Library page");
    // A page for the current view is brought up to date at once with the lane, fields, mode, lock
    // and cover state, and told last that it is shown.
    EXPECT_THAT(edit.take(), ElementsAre("lane 1", "fields", "mode 1", "locked 0", "covered 0", "shown after 0"));
    EXPECT_TRUE(shows("Edit page") && !shows("Library page"));
    library.take();

    // Each tab share is 102 px wide with a 4 px gap, so two tabs end at 208. x = 220 falls in the
    // empty third share, while 160 below is inside the second tab, which runs from 106 to 208.
    click(control("View tabs"), {220, 20});
    EXPECT_TRUE(shows("Edit page")) << "the room of the tabs without a page takes no click";

    click(control("View tabs"), {160, 20});
    EXPECT_TRUE(!shows("Edit page") && shows("Library page"));
    // The page fills the width below the bars: 116 + 804 = 920, the full design height.
    EXPECT_EQ(library.content.getBoundsInParent() + shell.workspace.getPosition(), juce::Rectangle(0, 116, 1480, 804));
    EXPECT_EQ(viewState.getString("ui.view"), "library");

    // Both pages hear of lane 5 and neither of lane 9. The hidden Edit page is told as well, so it
    // is up to date when it is shown again.
    shell.laneSelection.select(9);
    shell.laneSelection.select(5);
    EXPECT_THAT(library.take(), ElementsAre("shown after 0", "lane 5"));
    EXPECT_THAT(edit.take(), ElementsAre("lane 5"));
}

TEST_F(Shell, TheShownTabsCloseUpFromTheLeft)
{
    auto& tabs = shell.viewBar.tabs;
    const auto left = [&](ViewId id) { return tabs.tabBounds(static_cast<int>(id)).getX(); };
    constexpr int step = (420 - 3 * 4) / 4 + 4; // four equal shares of the strip, 4 px apart
    struct Case {
        std::vector<ViewId> installed;
        std::vector<int> lefts;
    };
    // With step = (420 − 12) / 4 + 4 = 106, three shown tabs start at 0, 106 and 212. A tab keeps
    // its quarter width even when it is the only one.
    const std::vector<Case> cases{
        {{ViewId::Edit, ViewId::Mix, ViewId::Library}, {0, step, 2 * step}},
        {{ViewId::Library}, {0}},
        {{ViewId::Mix, ViewId::Library}, {0, step}},
    };
    for (const auto& [installed, lefts] : cases) {
        // Pages from the case before stay installed, so their tabs are hidden first. Installing a
        // page shows its tab again.
        for (int index = 0; index < viewCount; ++index)
            tabs.setTabShown(index, false);
        for (const auto id : installed)
            install(id, "Page " + juce::String(static_cast<int>(id)));
        std::vector<int> measured;
        for (const auto id : installed)
            measured.push_back(left(id));
        EXPECT_EQ(measured, lefts) << installed.size();
        EXPECT_TRUE(tabs.tabBounds(static_cast<int>(ViewId::Midi)).isEmpty());
        // tabAt answers with the view's index, not its place in the strip: Library alone sits at
        // the far left and must still be found as Library.
        EXPECT_EQ(tabs.tabAt(tabs.tabBounds(static_cast<int>(installed.back())).getCentre()),
                  static_cast<int>(installed.back()));
    }
}

TEST_F(Shell, TheInputModeFollowsAutomationAndAPickIsOneUndoStep)
{
    auto& page = install(ViewId::Edit, "Edit page");
    page.take();
    shell.beforeInputMode = [&] { page.heard.push_back("before"); };
    shell.afterInputMode = [&] { page.heard.push_back("after"); };
    // The lock follows the mode here, so picking Kit must also send the page a lock message,
    // between the mode and the after hook.
    shell.isEditLocked = [&] { return shell.inputMode() == params::InputMode::Kit; };

    // Automation moves the mode without an undo step and without ending the page's gestures. The
    // pick below does both, and "finish" comes before the mode changes.
    processor.automate("input.mode", 0.0f);
    EXPECT_EQ(shownMode(), 0);
    EXPECT_FALSE(control("Undo").isEnabled());
    EXPECT_THAT(page.take(), ElementsAre("before", "mode 0", "after"));

    pickMode(2);
    EXPECT_EQ(processor.value("input.mode"), 2.0f);
    EXPECT_THAT(page.take(), ElementsAre("finish", "before", "mode 2", "locked 1", "after"));

    // Undo returns to the automated mode 0, not to the mode 1 the shell started in, because 0 was
    // the value just before the pick.
    click(control("Undo"));
    EXPECT_EQ(shownMode(), 0);
    EXPECT_TRUE(control("Redo").isEnabled() && !control("Undo").isEnabled());
}

TEST_F(Shell, EngineFieldsReachTheirParametersAndABurstIsReportedOnce)
{
    auto& page = install(ViewId::Edit, "Edit page");
    page.take();
    // Two writes before the messages are pumped must reach the page as a single "fields". The
    // unknown field 8 is refused with false and adds no message.
    EXPECT_TRUE(shell.engineMirror.write(edit::EngineField::KitThreshold, 9, -30.0f));
    EXPECT_TRUE(shell.engineMirror.write(edit::EngineField::Stealth, core::Lane::Hat, 0.2f));
    EXPECT_FALSE(shell.engineMirror.write(edit::EngineField{8}, 0, 1.0f));
    pumpPending();
    EXPECT_THAT(page.take(), ElementsAre("fields"));
    EXPECT_NEAR(processor.value("crash.kit.threshold"), -30.0f, 1e-4);
    // The 0.2 written above reads back as 1, so this field does not keep the number it was given.
    // Articulation has no mirrored value at all and gives nullopt.
    EXPECT_EQ(shell.engineMirror.read(edit::EngineField::Stealth, core::Lane::Hat), 1.0f);
    EXPECT_EQ(shell.engineMirror.read(edit::EngineField::Articulation, 0), std::nullopt);

    int mirrored = 0;
    shell.engineMirror.forEachValue([&](edit::EngineField, int, float) { ++mirrored; });
    // Counts pairs of field and lane, so mirroring another field or lane changes this number.
    EXPECT_EQ(mirrored, 42);
}

TEST_F(Shell, TheFrameStaysUsableUnderAnOverlay)
{
    install(ViewId::Mix, "Mix page");
    auto& gear = control("Settings");
    clickOnScreen(gear);
    ASSERT_NE(shell.settingsPage(), nullptr);
    // A press on the bare part of the title bar leaves the settings open, whereas the gear button
    // closes what it opened.
    click(shell.overlayHost, {700, 30});
    EXPECT_NE(shell.settingsPage(), nullptr);
    clickOnScreen(gear);
    EXPECT_FALSE(shell.overlayHost.isOpen());

    showBlankCard();
    // The point is over the first tab, which is Mix as the only page installed. A right click just
    // closes the card; the left click below closes it and also goes through to the tab, so the
    // view changes.
    click(shell.overlayHost, {18 + 50, 96}, rightButton);
    EXPECT_FALSE(shell.overlayHost.isOpen());
    EXPECT_EQ(shell.workspace.currentView(), ViewId::Edit);

    showBlankCard();
    click(shell.overlayHost, {18 + 50, 96});
    EXPECT_FALSE(shell.overlayHost.isOpen());
    EXPECT_EQ(shell.workspace.currentView(), ViewId::Mix);

    // One click on Undo both closes the settings and takes back the pick, returning from mode 0 to
    // 1.
    pickMode(0);
    shell.openSettings();
    clickOnScreen(control("Undo"));
    EXPECT_FALSE(shell.overlayHost.isOpen());
    EXPECT_EQ(shownMode(), 1);
}

TEST_F(Shell, UndoActsOnAPanelsOwnHistoryWhileItIsShown)
{
    // The history lives inside the panel, so it goes away with the panel and must not be used
    // after that.
    struct PanelWithHistory : juce::Component {
        juce::UndoManager history;
    };
    auto& page = install(ViewId::Edit, "Edit page");
    pickMode(0);
    page.take();

    auto panel = std::make_unique<PanelWithHistory>();
    // Taken before the move, because the pointer is null afterwards. The panel itself stays where
    // it is, so the reference remains good.
    auto& history = panel->history;
    shell.overlayHost.showPanel(std::move(panel), &history, OverlayKind::QubEditor);
    // The shell's own history holds the mode pick, yet Undo is off, because the panel's history is
    // the active one and is still empty.
    EXPECT_FALSE(control("Undo").isEnabled());
    EXPECT_EQ(page.take().back(), "covered 1");

    juce::ValueTree edited("Set");
    edited.setProperty("name", "Maple", &history);
    // An UndoManager announces changes through the message queue, so the Undo button is not
    // enabled until the messages have run.
    pumpPending();
    clickOnScreen(control("Undo"));
    EXPECT_FALSE(edited.hasProperty("name"));
    EXPECT_TRUE(shell.overlayHost.isOpen());
    // The mode pick is untouched: undo went to the panel's history. Closing the panel hands the
    // button back to the shell's history, where that pick is still waiting.
    EXPECT_EQ(shownMode(), 0);

    shell.overlayHost.closeOverlay();
    EXPECT_TRUE(control("Undo").isEnabled());
    EXPECT_THAT(page.take(), ElementsAre("covered 0"));
}

TEST_F(Shell, KeysDriveTheTransportAndThePageOnlyWhenNothingIsInTheWay)
{
    install(ViewId::Edit, "Edit page");
    std::string actions;
    shell.titleBar.armFileChrome();
    shell.titleBar.onPlay = [&] { actions += "play "; };
    shell.titleBar.onReturnToZero = [&] { actions += "zero "; };
    // Presses both keys and returns what they set off, emptying the log so that one step cannot
    // affect the next.
    const auto pressTransportKeys = [&](int modifiers = 0) {
        pressKey(shell, juce::KeyPress::spaceKey, modifiers);
        pressKey(shell, juce::KeyPress::returnKey, modifiers);
        return std::exchange(actions, {});
    };

    // The keys work with a file loaded, no export running and no modifier held. The first three
    // steps each miss one of these and must do nothing.
    shell.titleBar.setTransport({.shown = true});
    EXPECT_EQ(pressTransportKeys(), "");
    shell.titleBar.setTransport({.shown = true, .fileLoaded = true, .exporting = true});
    EXPECT_EQ(pressTransportKeys(), "");
    shell.titleBar.setTransport({.shown = true, .fileLoaded = true});
    EXPECT_EQ(pressTransportKeys(ctrlKey), "");
    EXPECT_EQ(pressTransportKeys(), "play zero ");
    EXPECT_TRUE(pressKey(shell, juce::KeyPress::tabKey));

    // The settings page leaves the transport keys working but keeps Tab from the page. A card on
    // top stops the transport keys too.
    shell.openSettings();
    EXPECT_EQ(pressTransportKeys(), "play zero ");
    EXPECT_FALSE(pressKey(shell, juce::KeyPress::tabKey));
    showBlankCard();
    EXPECT_EQ(pressTransportKeys(), "");
}

TEST_F(Shell, InAWindowItTakesTheKeyboardBackFromButtonsAndReportsBackgroundPresses)
{
    auto& page = install(ViewId::Edit, "Edit page");
    page.take();
    shell.titleBar.armFileChrome();
    stage.addToDesktop(0);
    // The system may hand over focus late or not at first, so the request is repeated on each
    // poll, for up to ten seconds.
    ASSERT_TRUE(pumpUntil(
        [&] {
            stage.getPeer()->grabFocus();
            return shell.hasKeyboardFocus(false);
        },
        10'000));

    auto now = juce::Time::currentTimeMillis();
    const auto clickWindow = [&](juce::Component& target) {
        const auto point = stage.getLocalArea(&target, target.getLocalBounds()).getCentre().toFloat();
        // No button, left button, no button: a move, a press and a release. Each event is stamped
        // a second after the last, so two clicks do not merge into a double click.
        for (const int buttons : {0, int{juce::ModifierKeys::leftButtonModifier}, 0})
            stage.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, point, buttons, 0.0f,
                                              0.0f, now += 1000);
    };

    bool buttonHadFocus = false;
    // Read inside the callback because the focus is there just for the click: the button has it
    // now, and the shell must have it again afterwards, or the transport keys would go to the
    // button.
    shell.titleBar.onLoadAudio = [&] { buttonHadFocus = control("Load audio file").hasKeyboardFocus(false); };
    clickWindow(control("Load audio file"));
    EXPECT_TRUE(buttonHadFocus);
    EXPECT_TRUE(shell.hasKeyboardFocus(false));
    EXPECT_TRUE(page.take().empty());

    clickWindow(page.content);
    EXPECT_THAT(page.take(), ElementsAre("background"));
}

/// Keeps the text of every tooltip box that is painted.
struct TipLog : widgets::B6LookAndFeel {
    void drawTooltip(juce::Graphics& g, const juce::String& tip, int width, int height) override
    {
        drawn.push_back(tip.toStdString());
        // The base class still paints the box, so the snapshots show the real tooltip.
        B6LookAndFeel::drawTooltip(g, tip, width, height);
    }

    std::vector<std::string> drawn;
};

TEST_F(Shell, APointerAtRestShowsTheTooltipOrElseTheNameTipButNeverBoth)
{
    TipLog look;
    shell.setLookAndFeel(&look);
    shell.titleBar.armFileChrome();
    shell.titleBar.setTransport({.shown = true});
    auto& modes = control<B6SegmentGroup>("Input mode");
    // The first segment has both a name tip and a tooltip, the second a tooltip alone. The name
    // tip must win where both exist.
    modes.setSegmentNameTip(0, "Live input");
    modes.setSegmentTooltip(0, "Follows the drums as they are played");
    modes.setSegmentTooltip(1, "Replaces the drums of a recorded track");
    stage.addToDesktop(0);
    ASSERT_TRUE(pumpUntil(
        [&] {
            stage.getPeer()->grabFocus();
            return shell.hasKeyboardFocus(false);
        },
        10'000));

    const auto box = [&](const char* name) {
        for (auto* child : shell.getChildren())
            if (child->getName() == name)
                return child;
        // Throwing ends the test with the missing name, so the callers can use the pointer without
        // a null check.
        throw std::runtime_error(name);
    };
    auto* tooltips = box("Tooltips");
    auto* nameTips = box("Name tips");
    auto now = juce::Time::currentTimeMillis();
    const auto restOn = [&](juce::Component& target, juce::Point<int> at) {
        // The tip windows ask the system where the pointer is, and the window which component it is over.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition(target.localPointToGlobal(at).toFloat());
        // The later time stamps let the pointer count as having come to rest.
        stage.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                                          stage.getLocalPoint(&target, at).toFloat(), {}, 0.0f, 0.0f, now += 1000);
    };

    restOn(control("Load audio file"), {20, 16});
    ASSERT_TRUE(pumpUntil([&] { return tooltips->isVisible(); }, 10'000));
    saveSnapshot(stage, "tooltip over the load button");
    EXPECT_THAT(look.drawn, Contains("Load audio file"));
    EXPECT_FALSE(nameTips->isVisible());
    EXPECT_TRUE(stage.getLocalBounds().contains(tooltips->getBoundsInParent()));

    restOn(modes, modes.segmentBounds(0).getCentre());
    ASSERT_TRUE(pumpUntil([&] { return nameTips->isVisible(); }, 10'000));
    // Well past the tooltip's own delay, which is longer than the name tip's.
    const auto settled = juce::Time::getMillisecondCounter() + 1500;
    // Used as a wait that keeps messages running; its result does not matter. A tooltip that was
    // merely late would have appeared by now.
    pumpUntil([&] { return juce::Time::getMillisecondCounter() > settled; });
    EXPECT_FALSE(tooltips->isVisible());
    EXPECT_TRUE(nameTips->isVisible());

    // Drops the earlier texts, so the check below can be met just by a box painted from here on.
    look.drawn.clear();
    restOn(modes, modes.segmentBounds(1).getCentre());
    ASSERT_TRUE(pumpUntil([&] { return tooltips->isVisible() && !nameTips->isVisible(); }, 10'000));
    saveSnapshot(stage, "tooltip over an input mode");
    EXPECT_THAT(look.drawn, Contains("Replaces the drums of a recorded track"));
    // The look is a local and is destroyed before the shell, which belongs to the fixture, so the
    // shell has to let go of it first.
    shell.setLookAndFeel(nullptr);
}

TEST_F(Shell, TheGripScalesTheEditorInProportionWithinItsLimits)
{
    auto& grip = control("Resize grip");
    // The grip takes the pointer in its lower right part; its upper left corner lets clicks
    // through to what lies below.
    EXPECT_TRUE(grip.hitTest(16, 16) && !grip.hitTest(2, 2));
    // The drags follow on from each other. 370 px on 1480 is a quarter more, giving 1850 by 1150;
    // a purely vertical drag then changes nothing. The last two stop at the limits, 0.75 and 1.5
    // times the design size.
    const std::tuple<juce::Point<int>, int, int> cases[] = {
        {{370, 0}, 1850, 1150}, {{0, 200}, 1850, 1150}, {{-2000, 0}, 1110, 690}, {{4000, 0}, 2220, 1380}};
    for (const auto& [offset, width, height] : cases) {
        dragBy(grip, offset);
        EXPECT_EQ(stage.getLocalBounds(), juce::Rectangle(width, height));
    }

    // In a window, it grows no taller than the screen, unless even the smallest size is.
    stage.addToDesktop(0);
    // Shrinks to the minimum first, so the next drag has to grow the window up to its limit.
    dragBy(grip, {-4000, 0});
    dragBy(grip, {4000, 0});
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(stage.getScreenBounds());
    ASSERT_NE(display, nullptr);
    EXPECT_LE(stage.getHeight(), std::clamp(display->userArea.getHeight(), 690, 1380));
    // One pixel is allowed for rounding. On a screen with 1000 px of usable height, the editor
    // must end at 999 or 1000.
    EXPECT_GE(stage.getHeight(), std::min(display->userArea.getHeight(), 1380) - 1);
    stage.removeFromDesktop();
}

TEST_F(Shell, TheBarsKeepTheirPlacesInBothLayouts)
{
    int updatesOpened = 0;
    shell.openUpdatePage = [&] { ++updatesOpened; };
    shell.setViewCaption("Update available");
    shell.titleBar.setLatencyMs(12);
    shell.titleBar.armFileChrome();
    shell.titleBar.setTransport({.shown = true, .fileLoaded = true, .analyzing = true});
    shell.refreshKitNotice({.kitOverloaded = true});
    saveAtScale("shell-smallest", smallestScale);
    saveAtScale("shell-largest", largestScale);

    const std::pair<const char*, int> lefts[] = {{"Analyzing", 412}, {"Export", 549},      {"Return to zero", 686},
                                                 {"Play", 722},      {"Input mode", 1128}, {"Undo", 1358},
                                                 {"Redo", 1396},     {"Settings", 1434}};
    for (const auto& [title, x] : lefts)
        EXPECT_EQ(control(title).getX(), x) << title;
    // The right click must not open the page: after both clicks the count is one.
    click(control("Update available"), rightButton);
    click(control("Update available"));
    EXPECT_EQ(updatesOpened, 1);

    shell.setRoomMode(true);
    resize(1480, 400);
    // Measured before the long track name is set, because the name then takes room from the tabs
    // and narrows the view bar.
    const int roomyTabs = shell.viewBar.getWidth();
    shell.setTrackName("Snare top, second take with the brighter microphone");
    saveAtScale("shell-compact", 1.0);
    EXPECT_EQ(roomyTabs, 460);
    EXPECT_LT(shell.viewBar.getWidth(), roomyTabs);
    // The workspace starts at 48 in this layout instead of 116, which leaves 68 px more for the
    // page. The settings page starts at the same height.
    EXPECT_EQ(shell.workspace.getY(), 48);
    EXPECT_EQ(shell.openSettings().getY(), 48);
    EXPECT_FALSE(shows("Resize grip") || shows("Update available"));
}

TEST_F(Shell, TheKitNoticeShowsTheMostUrgentReason)
{
    // The cases clear the flags one after another, so the next most urgent reason comes up each
    // time. All start at 96, right below the bars, and the last is 45 px tall instead of 63.
    const std::tuple<KitStatus, const char*, int> cases[] = {
        {{true, true, true, false}, "This computer can't keep up with Kit mode", 63},
        {{true, false, true, false}, "This event plays differently from its audio file", 63},
        {{true, false, false, false}, "Preparing Kit mode", 45}};
    for (const auto& [status, heading, height] : cases) {
        shell.refreshKitNotice(status);
        EXPECT_EQ(control(heading).getBounds().getVerticalRange(), juce::Range(96, 96 + height));
    }
    // A busy file hides the preparing notice even though Kit mode is still being prepared.
    shell.refreshKitNotice({.kitPreparing = true, .fileBusy = true});
    EXPECT_FALSE(shows("Preparing Kit mode"));
}

TEST_F(Shell, TheProgressBoxFollowsAJobCancelsOnceAndFinishesOnce)
{
    using Job = logic::ProgressInputs::Job;
    logic::ProgressInputs inputs{.standalone = true, .job = Job::Analyzing, .fraction = 0.425};
    int cancels = 0, finishes = 0;
    // The hooks capture inputs by reference, so assigning to it later changes what the box reads
    // at its next refresh.
    shell.overlayHost.setProgressBox(std::make_unique<StandaloneProgressBox>(StandaloneProgressBox::Hooks{
        [&] { return inputs; }, [] { return juce::String("Take 3.wav"); }, [&] { ++cancels; }, [&] { ++finishes; }}));
    // 0.425 is 42.5 percent, which is rounded up to 43.
    auto& box = control<StandaloneProgressBox>("Analyzing Take 3.wav 43%");
    saveAtScale("shell-progress", 1.0);
    // Centred in the design size: (1480 − 420) / 2 = 530 and (920 − 150) / 2 = 385.
    EXPECT_EQ(box.getBounds(), juce::Rectangle(530, 385, 420, 150));
    EXPECT_EQ(stage.getComponentAt(100, 96), &control("View tabs"));

    auto& cancel = control<juce::Button>("Cancel");
    // Calling onClick directly gets past any disabled state of the button, so the box itself has
    // to ignore the second request.
    cancel.onClick();
    cancel.onClick();
    EXPECT_EQ(cancels, 1);

    inputs.canceling = true;
    // Out of range on purpose: the text must stop at 100%. No refresh is called here, so the box
    // has to notice the change by itself.
    inputs.fraction = 1.7;
    EXPECT_TRUE(pumpUntil([&] { return shows("Canceling Take 3.wav 100%"); }));
    inputs = {.aligning = true};
    box.refresh();
    EXPECT_TRUE(shows("Processing alignment Take 3.wav 0%") && !shows("Cancel"));

    inputs = {.standalone = true, .job = Job::Exporting, .elapsedMs = 249};
    box.refresh();
    // The same inputs a second time must not call the finish hook again.
    box.refresh();
    EXPECT_EQ(finishes, 1);
}

TEST(FileDrop, IsPlannedFromTheExtensions)
{
    using enum FileDropKind;
    using Paths = std::vector<std::string>;
    // Extensions count in either letter case, and just at the end of the path, so "/x.wav/qub" is
    // ignored. One audio file is loaded, two make a new QUB, and a QUB beats audio, with the first
    // one taken. With the editor open, audio goes into it and QUBs are left out.
    const std::tuple<Paths, bool, FileDropKind, Paths> cases[] = {
        {{"/kits", "/notes.txt", "/x.wav/qub"}, false, Nothing, {}},
        {{"/a.flac", "/notes.txt"}, false, LoadAudio, {"/a.flac"}},
        {{"/kick.wav", "/snare.WAV"}, false, NewQub, {"/kick.wav", "/snare.WAV"}},
        {{"/c.wav", "/A.QUB", "/b.qub"}, false, LoadQub, {"/A.QUB"}},
        {{"/a.qub", "/b.qub", "/c.wav"}, true, AddToEditor, {"/c.wav"}},
        {{"/a.qub"}, true, Nothing, {}},
    };
    for (const auto& [dragged, editorOpen, kind, used] : cases) {
        const auto plan = planFileDrop(dragged, editorOpen, 3);
        EXPECT_EQ(std::tie(plan.kind, plan.paths, plan.target), std::tuple(kind, used, 3)) << dragged.front();
        // Files that were not used are counted for the user: three dragged with one used gives 2.
        EXPECT_EQ(plan.ignored, std::ssize(dragged) - std::ssize(used));
    }
}

} // namespace
} // namespace bt6::ui::shell
