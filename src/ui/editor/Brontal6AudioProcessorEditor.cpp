#include "ui/editor/Brontal6AudioProcessorEditor.h"

#include "processor/Loadout.h"
#include "processor/session/StateKeeper.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "ui/editor/community/CommunityWiring.h"
#include "ui/editor/edit/HitEditorWiring.h"
#include "ui/editor/library/LibraryPageWiring.h"
#include "ui/editor/midi/MidiPageWiring.h"
#include "ui/editor/mix/MixWiring.h"
#include "ui/editor/qubedit/QubEditWiring.h"
#include "ui/editor/store/StoreWiring.h"
#include "ui/editor/synth/SynthEditorWiring.h"
#include "ui/widgets/sliders/B6Knob.h"

namespace bt6 {
namespace {

using namespace ui::editor;

constexpr int tickPeriodMs = 250;

/// The views open on the library view mode that the processor's last editor left. The community returns through its
/// wiring, once the service is known to be there.
ui::shell::ViewState& withLastLibraryMode(ui::shell::ViewState& settings, const ProcessorContext& context)
{
    const auto& kept = context.libraryViewModeText;
    settings.setLibraryViewMode(kept == "community" ? std::string() : kept);
    return settings;
}

} // namespace

Brontal6AudioProcessorEditor::Brontal6AudioProcessorEditor(Brontal6AudioProcessor& owner,
                                                           std::unique_ptr<ui::widgets::FileChoosers> fileChoosers)
    : AudioProcessorEditor(owner), choosers(std::move(fileChoosers)),
      shell(owner.context().parameters, withLastLibraryMode(settings, owner.context())), shared{owner, shell, *choosers,
                                                                                                views}
{
    const auto lock = shared.lockState();
    seenRestoreCount = owner.context().restoreCount;
    applyPreferences();
    setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(renderStats.paintStampLayer());
    addAndMakeVisible(shell);
    library = std::make_unique<LibraryServices>(shared);
    shared.takeMessageLoad = [this] { return renderStats.takeMessageLoad(); };
    wireViews();
    wireInputMode();
    sizer.restoreWindowSize();
    startTimer(tickPeriodMs);
    timerCallback();
    owner.noteHostAtEditorOpen();
}

Brontal6AudioProcessorEditor::~Brontal6AudioProcessorEditor()
{
    // An open menu uses the look-and-feel.
    juce::PopupMenu::dismissAllActiveMenus();
    stopTimer();
    shared.lifetime.end();
    static_cast<ui::shell::ShellHooks&>(shell) = {};
    {
        const auto lock = shared.lockState();
        shell.overlayHost.closeOverlay();
        shell.overlayHost.setProgressBox(nullptr);
        shared.tellViews(&ViewWiring::editorClosing);
        library->editorClosing();
    }
    shared.processor.context().libraryViewModeText = settings.libraryViewMode();
    // The views go before the backends that they call.
    shell.workspace.removePages();
    while (!views.empty())
        views.pop_back();
    setLookAndFeel(nullptr);
}

void Brontal6AudioProcessorEditor::applyPreferences()
{
    ui::Theme::instance().setColourSafe(settings.colourSafe());
    ui::widgets::B6Knob::setKnobMode(settings.knobMode());
    lib::trim::setAutoTrimSettings(settings.autoTrim());
}

void Brontal6AudioProcessorEditor::wireViews()
{
    // In the order of their tabs.
    auto hitEditor = std::make_unique<HitEditorWiring>(shared);
    auto& hits = *hitEditor;
    views.push_back(std::move(hitEditor));
    views.push_back(std::make_unique<MixWiring>(shared));
    views.push_back(std::make_unique<MidiPageWiring>(shared, hits));
    views.push_back(std::make_unique<SynthEditorWiring>(shared));
    views.push_back(std::make_unique<LibraryPageWiring>(shared, *library));
    views.push_back(std::make_unique<StoreWiring>(shared, *library));
    if (shared.storeHost != nullptr)
        views.push_back(std::make_unique<CommunityWiring>(shared, *library, *shared.storeHost));
    views.push_back(std::make_unique<QubEditWiring>(shared));
}

void Brontal6AudioProcessorEditor::wireInputMode()
{
    shell.beforeInputMode = [this] {
        const auto lock = shared.lockState();
        shared.processor.loadout().modeSwitch.applyInputModeChange();
        shared.processor.standalone().poll();
    };
    shell.afterInputMode = [this] { timerCallback(); };
}

void Brontal6AudioProcessorEditor::timerCallback()
{
    // A restore on another thread may take a while, and the next tick will do as well.
    auto& state = shared.processor.context();
    const juce::ScopedTryLock lock(state.stateLock);
    if (!lock.isLocked())
        return;

    showRoomTrackName();
    renderStats.reportRenderStats();
    const auto timing = renderStats.timeTick();
    const bool sessionRestored = std::exchange(seenRestoreCount, state.restoreCount) != state.restoreCount;
    sizer.fitToDisplayOnce();
    shellWiring.tick(shared.processor.standalone().standaloneFileStatus().busy);
    // The standalone program's notice of its session comes after, and says more of a state that it could not read.
    if (const auto refused = shared.processor.stateKeeper().refusal();
        std::exchange(seenStateRefusals, refused.count) != refused.count)
        shared.notices.showEditorNotice("The saved session could not be read", refused.text);
    tellOfSetsNotRestored();
    standaloneFiles.syncFileChrome();
    hostSeeking.tick();
    shared.tellViews(&ViewWiring::tick, sessionRestored);
    laneFollower.tick(sessionRestored);
    library->tick(sessionRestored, isEditGestureInProgress());
}

void Brontal6AudioProcessorEditor::tellOfSetsNotRestored()
{
    // One notice at a time, each once the one before is dismissed: the lane in view first, then in lane order.
    if (shared.notices.isShowing())
        return;
    auto& context = shared.processor.context();
    std::optional<LaneSets::FailedRestore> told;
    {
        // A host may restore the session off the message thread while this timer looks for what it left untold.
        const juce::ScopedLock lock(context.stateLock);
        told = shared.processor.loadout().sets.takeFailedRestore(context.currentLane);
    }
    if (told)
        shared.laneLoading.showLoadFailure(ui::usermsg::LoadTarget::Lane, told->path, told->outcome);
}

void Brontal6AudioProcessorEditor::showRoomTrackName()
{
    const auto& context = shared.processor.context();
    if (!sizer.hasHostRoom() || !context.isAraBound())
        return;
    if (auto name = context.extensions.ara->boundTrackName(); std::exchange(roomTrackName, name) != name)
        shell.setTrackName(juce::String::fromUTF8(roomTrackName.c_str()));
}

bool Brontal6AudioProcessorEditor::isEditGestureInProgress() const
{
    return std::ranges::any_of(views, [](const auto& view) { return view->isEditGestureInProgress(); });
}

void Brontal6AudioProcessorEditor::resized()
{
    renderStats.paintStampLayer().setBounds(getLocalBounds());
    sizer.windowResized();
}

void Brontal6AudioProcessorEditor::paint(juce::Graphics& g)
{
    renderStats.paintBegan();
    g.fillAll(ui::themeColour(ui::ThemeColour::background));
}

} // namespace bt6
