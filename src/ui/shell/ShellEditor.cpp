/*
 * Ties the frame's parts together: changes of lane, engine values, input mode and edit lock come
 * in here and are passed on to the installed pages. State that pages need is also kept or readable
 * here, so that a page installed later can be brought up to date. Settings, store, editors and the
 * output mix all go through the one overlay host, with close calls deferred so that no overlay is
 * deleted inside its own handler. Hooks are filled in after construction, so their uses check for
 * an empty one or supply a fallback.
 */
#include "ui/shell/ShellEditor.h"

#include "core/log/Log.h"
#include "params/host/ParameterTree.h"
#include "ui/community/cards/CommunityTermsCard.h"
#include "ui/mix/hosted/PmixModal.h"
#include "ui/shell/frame/FrameMetrics.h"
#include "ui/synthed/SynthEditOverlay.h"
#include "ui/widgets/sliders/SliderTouchTarget.h"

namespace bt6::ui::shell {
namespace {

using juce::NullCheckedInvocation;

/// What the settings file calls the views.
constexpr const char* viewWords[viewCount] = {"edit", "mix", "midi", "library"};

bool isControl(juce::Component* component)
{
    return dynamic_cast<juce::Button*>(component) != nullptr || dynamic_cast<juce::Slider*>(component) != nullptr ||
           dynamic_cast<juce::TextEditor*>(component) != nullptr || dynamic_cast<juce::ComboBox*>(component) != nullptr ||
           widgets::SliderTouchTarget::isSurface(component);
}

/// Square where the resize grip sits.
juce::Path frameShape(juce::Rectangle<float> area)
{
    juce::Path shape;
    shape.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), Theme::sheetRadius,
                              Theme::sheetRadius, true, true, true, false);
    return shape;
}

/// The overlay that shows the set editor: it closes once the call that asks for it has returned, and the window's
/// undo follows the history that the editor names.
class SetEditorOverlay final : public qubedit::EditorHost {
public:
    SetEditorOverlay(std::function<void()> closeLater, UndoHost& undo)
        : deferredClose(std::move(closeLater)), undoHost(undo)
    {}

    void close() override { deferredClose(); }

    void routeUndo(juce::UndoManager* manager) override
    {
        // The manager is set before the notification, so that whatever onChanged reaches finds the
        // new history.
        undoHost.setOverlayManager(manager);
        NullCheckedInvocation::invoke(undoHost.onChanged);
    }

private:
    const std::function<void()> deferredClose;
    UndoHost& undoHost;
};

} // namespace

// The lane and engine callbacks use the workspace, which is declared after both members, so
// neither may fire while the members are still being built.
ShellEditor::ShellEditor(juce::AudioProcessorValueTreeState& parameters, ViewState& state)
    : TitledComponent("Brontal 6"), apvts(parameters), viewState(state),
      laneSelection([this] {
          // A page may pick yet another lane while it is being told.
          workspace.forEachPage([this](Page& page) { page.laneSelected(laneSelection.current()); });
      }),
      engineMirror(parameters, [this] { workspace.forEachPage(&Page::engineFieldsChanged); }),
      titleBar(parameters, undoHost), overlayHost(undoHost),
      modeMirror(parameters, {inputModeParameterId}, [this] { applyInputMode(); })
{
    setName("Brontal 6 shell");
    setWantsKeyboardFocus(true);
    setOpaque(true);
    addAndMakeVisible(titleBar);
    addAndMakeVisible(viewBar);
    addAndMakeVisible(workspace);
    addChildComponent(overlayHost);
    addChildComponent(kitNotice);
    addAndMakeVisible(grip);
    addChildComponent(shareLayer);
    addMouseListener(&deselectOnClick, true);
    Theme::instance().addListener(this);

    wireFrame();
    // No page is installed and no hook is set at this point, so this call only brings the title
    // bar to the parameter's mode and leaves the edit lock off.
    applyInputMode();
    setSize(designWidth, designHeight);
    // Comes after wireFrame(), which sets the gate that keeps the clock tied to a showing shell.
    viz.startTimer(viz::B6VizService::tickIntervalMs);
}

ShellEditor::~ShellEditor()
{
    // The clock stops first, and the listeners go while they still exist: deselectOnClick is a
    // member and dies before the Component base that would still point to it.
    viz.stopTimer();
    Theme::instance().removeListener(this);
    removeMouseListener(&deselectOnClick);
}

void ShellEditor::wireFrame()
{
    titleBar.onSettings = [this] { openSettings(); };
    titleBar.onInputModePicked = [this] { workspace.forEachPage(&Page::finishGestures); };
    // Tabs start hidden and installPage() reveals them one by one, so a view without a page has no
    // tab.
    for (int index = 0; index < viewCount; ++index)
        viewBar.tabs.setTabShown(index, false);
    viewBar.tabs.onSelect = [this](int index) { selectView(static_cast<ViewId>(index)); };
    viewBar.caption.onClick = [this] { NullCheckedInvocation::invoke(openUpdatePage); };
    overlayHost.overlayChanged = [this] { overlayChanged(); };
    overlayHost.chromeHit = [this](juce::Point<int> point) { return chromeHit(point); };
    viz.gate = [this] { return isShowing(); };
}

void ShellEditor::installPage(ViewId id, std::unique_ptr<Page> newPage)
{
    // Taken before the move, which leaves newPage empty. The page must not be null.
    auto& page = *newPage;
    workspace.setPage(id, std::move(newPage));
    viewBar.tabs.setTabShown(static_cast<int>(id), true);
    // Replays what the other pages heard through forEachPage(). A new kind of broadcast state
    // needs its line here too, or a page installed afterwards would miss the current value.
    page.setCompact(compactRoom);
    page.laneSelected(laneSelection.current());
    page.engineFieldsChanged();
    page.inputModeChanged(inputMode());
    page.setEditLocked(editLocked);
    page.setCoveredByPanel(overlayHost.panel() != nullptr);
    if (id == workspace.currentView())
        page.shown(id);
}

void ShellEditor::selectView(ViewId id)
{
    viewBar.tabs.setSelected(static_cast<int>(id), false);
    workspace.showPage(id);
    // The notice is anchored to the current page, so it is placed only after the page has been
    // switched.
    placeKitNotice();
    // The id is used as an index, so the order of ViewId must match viewWords; value 0 is stored
    // as "edit".
    viewState.setString("ui.view", viewWords[static_cast<int>(id)]);
}

SettingsHooks ShellEditor::settingsHooks()
{
    SettingsHooks hooks{static_cast<const SettingsServices&>(*this), &viewState, &apvts, &undoHost, deferredOverlayClose()};
    hooks.afterChange = [this] { NullCheckedInvocation::invoke(onSettingsChanged); };
    // The lane is looked up at each call, not captured, so an open settings page follows a change
    // of lane. A missing value counts as 1.
    hooks.handSwitching = [this] {
        return params::isOn(
            engineMirror.read(edit::EngineField::HandSwitching, laneSelection.current()).value_or(1.0f));
    };
    hooks.setHandSwitching = [this](bool on) {
        const auto id = EngineMirror::parameterId(edit::EngineField::HandSwitching, laneSelection.current());
        // Goes through ParamUndo because EngineMirror::write() would leave no undo step.
        ParamUndo(apvts, &undoHost).recordValue(id, "Qub setting", on ? 1.0f : 0.0f);
    };
    return hooks;
}

void ShellEditor::openPmix()
{
    // An empty hook and a hook that returns null end the same way: whatever is shown stays.
    auto modal = makePmixModal ? makePmixModal(viz) : nullptr;
    if (!modal)
        return;
    // Its Close button must not delete it inside its own click.
    if (auto* card = dynamic_cast<mix::PmixModal*>(modal.get()))
        card->onClose = overlayHost.deferredClose();
    overlayHost.showCard(std::move(modal), OverlayKind::OutputMix);
}

SettingsPage& ShellEditor::openSettings()
{
    overlayHost.showPanel(std::make_unique<SettingsPage>(settingsHooks()), nullptr, OverlayKind::Settings);
    NullCheckedInvocation::invoke(onSettingsOpened);
    // onSettingsOpened must leave this page in place, as settingsPage() is null for any other
    // panel and is dereferenced here.
    return *settingsPage();
}

store::StorePage* ShellEditor::openStore()
{
    if (!storeHooks)
        return nullptr;
    auto hooks = storeHooks();
    // Set after the hook has run, so it replaces any onClose that came with the bundle.
    hooks.onClose = deferredOverlayClose();
    overlayHost.showPanel(std::make_unique<store::StorePage>(std::move(hooks)), nullptr, OverlayKind::Library);
    auto* page = currentStorePage();
    if (page != nullptr) {
        page->firstLoad();
        page->refresh();
    }
    return page;
}

store::StorePage* ShellEditor::currentStorePage() const
{
    return dynamic_cast<store::StorePage*>(overlayHost.panel());
}

qubedit::QubEditOverlay& ShellEditor::openQubEditor()
{
    constexpr std::uint16_t traceEditorOpened = 0x0831;
    const int lane = laneSelection.current();
    // Without the hook the editor still opens, with a bundle that holds nothing but the lane.
    auto bundle = makeQubEditDeps ? makeQubEditDeps(lane, true) : qubedit::QubEditDeps{.lane = lane};
    bundle.host = std::make_shared<SetEditorOverlay>(deferredOverlayClose(), undoHost);
    if (bundle.vizService == nullptr)
        bundle.vizService = &viz;
    // The start values suit velocities from 0 to 1. Velocities 0.3 and 0.8 are traced as 0.3 and
    // 0.8; an empty list is traced as lowest 1 and highest 0, beside a size of 0.
    float lowest = 1.0f, highest = 0.0f;
    for (const float velocity : bundle.sessionVelocities) {
        lowest = std::min(lowest, velocity);
        highest = std::max(highest, velocity);
    }
    log::trace(traceEditorOpened, {bundle.lane, bundle.sessionVelocities.size(), lowest, highest});

    auto overlay = std::make_unique<qubedit::QubEditOverlay>(std::move(bundle));
    // Ownership passes to the overlay host below, so the reference for the caller is taken first.
    // It is valid only as long as the host keeps the overlay.
    auto& shown = *overlay;
    // The undo manager is read through `shown`, because `overlay` may already be empty when this
    // argument is evaluated.
    overlayHost.showPanel(std::move(overlay), &shown.undoManager(), OverlayKind::QubEditor);
    return shown;
}

qubedit::QubEditOverlay* ShellEditor::currentQubEditor() const
{
    // Both kind and type must match: a panel of the same type shown under another kind gives null.
    return overlayHost.overlayKind() == OverlayKind::QubEditor
               ? dynamic_cast<qubedit::QubEditOverlay*>(overlayHost.panel())
               : nullptr;
}

synthed::SynthEditOverlay& ShellEditor::openSynthEditor(int lane)
{
    auto deps = makeSynthEditDeps ? makeSynthEditDeps(lane) : synthed::SynthEditDeps{};
    // Overrides the hook's lane, so the requested one always wins. The clock and the close hook
    // below are only filled in where the hook left them empty.
    deps.lane = lane;
    if (deps.viz == nullptr)
        deps.viz = &viz;
    if (!deps.onClose)
        deps.onClose = overlayHost.deferredClose();
    overlayHost.showPanel(std::make_unique<synthed::SynthEditOverlay>(std::move(deps)), nullptr, OverlayKind::SynthEditor);
    return *synthEditor();
}

synthed::SynthEditOverlay* ShellEditor::synthEditor() const
{
    return dynamic_cast<synthed::SynthEditOverlay*>(overlayHost.panel());
}

void ShellEditor::overlayChanged()
{
    // Pages are told before the hook runs, so onOverlayChanged finds them up to date. Only a panel
    // counts as cover.
    workspace.forEachPage([covered = overlayHost.panel() != nullptr](Page& page) { page.setCoveredByPanel(covered); });
    NullCheckedInvocation::invoke(onOverlayChanged);
}

OverlayHost::ChromeHit ShellEditor::chromeHit(juce::Point<int> point)
{
    using Kind = OverlayHost::ChromeHit::Kind;

    auto* bar = titleBar.getBounds().contains(point) ? static_cast<Component*>(&titleBar) : &viewBar;
    // The lookup wants coordinates relative to the bar: point (10, 50) on a bar at (0, 40) becomes
    // (10, 10). The bar itself as the result means that bare frame was hit.
    auto* target = bar->getComponentAt(point - bar->getPosition());
    if (target == nullptr || target == bar)
        return {};
    if (target->getProperties().contains(kInertChromeProperty))
        return {nullptr, Kind::Inert};
    if (target == &titleBar.undoButton || target == &titleBar.redoButton)
        return {target, Kind::HistoryControl};
    return {target, Kind::Control, target == &titleBar.settingsButton ? OverlayKind::Settings : OverlayKind::None};
}

params::InputMode ShellEditor::inputMode() const
{
    // Falls back to Drum when the parameter has no value.
    return params::inputModeFromValue(params::valueOr(apvts, inputModeParameterId, static_cast<float>(params::InputMode::Drum)));
}

void ShellEditor::applyInputMode()
{
    NullCheckedInvocation::invoke(beforeInputMode);
    const auto mode = inputMode();
    titleBar.showInputMode(mode);
    workspace.forEachPage([mode](Page& page) { page.inputModeChanged(mode); });
    // The lock is asked again after the pages know the mode, and before afterInputMode, so that
    // hook sees both settled.
    syncEditLock();
    NullCheckedInvocation::invoke(afterInputMode);
}

void ShellEditor::syncEditLock()
{
    const bool locked = isEditLocked && isEditLocked();
    // The member is updated before the pages are told, and an unchanged answer tells them nothing,
    // so this can be called freely.
    if (std::exchange(editLocked, locked) != locked)
        workspace.forEachPage([locked](Page& page) { page.setEditLocked(locked); });
}

void ShellEditor::refreshKitNotice(const KitStatus& status)
{
    const auto kind = KitPrepareNotice6::kindFor(status);
    // A repeated status of the same kind leaves a visible notice where it is, instead of placing
    // and raising it again.
    if (kind && (!kitNotice.isVisible() || kind != kitNotice.getKind())) {
        kitNotice.setKind(*kind);
        placeKitNotice();
        // False keeps the keyboard focus where it is.
        kitNotice.toFront(false);
    }
    kitNotice.setVisible(kind.has_value());
}

void ShellEditor::placeKitNotice()
{
    const auto* anchor = workspace.currentPage() != nullptr ? workspace.currentPage()->kitNoticeAnchor() : nullptr;
    // The anchor's area is converted into the shell's coordinates. Without a page or an anchor,
    // the notice gets an empty rectangle.
    kitNotice.place(getLocalBounds(), anchor != nullptr ? getLocalArea(anchor, anchor->getLocalBounds()) : juce::Rectangle<int>());
}

void ShellEditor::setRoomMode(bool compact)
{
    // compactRoom holds the new value from here on, and the calls below depend on that.
    if (std::exchange(compactRoom, compact) == compact)
        return;

    titleBar.setCompact(compact);
    workspace.forEachPage([compact](Page& page) { page.setCompact(compact); });
    overlayHost.setTopInset(compact ? compactTitleBarHeight : titleBarHeight);
    // Passing the stored values back in makes both setters decide anew: the caption is blanked in
    // the compact layout and returns with the full one, and the grip shows only if it is not
    // suppressed.
    setViewCaption(viewCaption);
    setGripSuppressed(gripSuppressed);
    // Called directly because the shell's own size has not changed, so JUCE would not call it.
    resized();
    repaint();
}

void ShellEditor::setGripSuppressed(bool suppressed)
{
    gripSuppressed = suppressed;
    grip.setVisible(!compactRoom && !gripSuppressed);
}

void ShellEditor::setTrackName(const juce::String& name)
{
    titleBar.setTrackName(name);
    // In the compact layout the view bar sits in a slot of the title bar, which a new name may
    // move.
    if (compactRoom)
        viewBar.setBounds(titleBar.viewBarSlot());
}

void ShellEditor::setViewCaption(const juce::String& caption)
{
    viewCaption = caption;
    viewBar.caption.setText(compactRoom ? juce::String() : viewCaption);
}

void ShellEditor::askCommunityTerms(std::function<void()> then)
{
    if (viewState.communityTermsAgreed() >= 1) {
        NullCheckedInvocation::invoke(then);
        return;
    }
    auto card = std::make_unique<community::CommunityTermsCard>(community::CommunityTermsCard::Presentation::overlay);
    card->onAgree = [this, then = std::move(then)] {
        // The agreement is stored before anything else, so `then` runs with the terms already
        // recorded.
        NullCheckedInvocation::invoke(agreeCommunityTerms);
        shareLayer.closeLater();
        // `then` is copied into the message, since the card that owns this handler may be gone
        // when it runs. The safe pointer drops the call if the shell has been deleted meanwhile.
        juce::MessageManager::callAsync([shell = juce::Component::SafePointer(this), then] {
            if (shell != nullptr)
                NullCheckedInvocation::invoke(then);
        });
    };
    card->onNotNow = [this] { shareLayer.closeLater(); };
    shareLayer.show(std::move(card));
}

void ShellEditor::resized()
{
    auto area = getLocalBounds();
    titleBar.setBounds(area.removeFromTop(compactRoom ? compactTitleBarHeight : titleBarHeight));
    // The compact slot is read after the title bar has its bounds. Otherwise the view bar takes
    // its own strip, and the workspace gets what is left.
    viewBar.setBounds(compactRoom ? titleBar.viewBarSlot() : area.removeFromTop(viewBarHeight));
    workspace.setBounds(area);
    overlayHost.setBounds(getLocalBounds());
    shareLayer.setBounds(getLocalBounds());
    grip.setBounds(getLocalBounds().removeFromBottom(B6ResizeGrip::size).removeFromRight(B6ResizeGrip::size));
    // Comes last, because the anchor belongs to a page inside the workspace laid out above.
    placeKitNotice();
}

void ShellEditor::paint(juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    // The shell is opaque, so it must paint every pixel, including the corners outside the rounded
    // sheet.
    g.fillAll(themeColour(ThemeColour::background));
    fillSheet(g, frameShape(area));
    paintSoftShadow(g, titleBar.getBounds().toFloat(), 0.0f);
    g.setColour(themeColour(ThemeColour::outline));
    // The half-pixel inset keeps the line inside: at the left edge its centre is at 0.5, so it
    // covers 0 to 1.
    g.strokePath(frameShape(area.reduced(0.5f)), juce::PathStrokeType(1.0f));
}

bool ShellEditor::keyPressed(const juce::KeyPress& key)
{
    // False passes the key on, so typing and open cards keep their keys.
    if (textEditorHasFocus() || overlayHost.card() != nullptr)
        return false;
    if (!isCurrentlyBlockedByAnotherModalComponent() && titleBar.handleTransportKey(key))
        return true;

    auto* page = workspace.currentPage();
    // Page shortcuts need a closed overlay host, whereas the transport keys above also work over a
    // panel.
    return !overlayHost.isOpen() && page != nullptr && page->handleShortcut(key);
}

void ShellEditor::DeselectOnClick::mouseDown(const juce::MouseEvent& event)
{
    // Walks up from the pressed component, so a press on a part inside a control, such as a
    // slider's label, counts as a press on that control.
    for (auto* pressed = event.eventComponent; pressed != nullptr; pressed = pressed->getParentComponent())
        if (isControl(pressed))
            return;
    if (auto* page = workspace.currentPage())
        page->backgroundPressed(*event.eventComponent);
}

} // namespace bt6::ui::shell
