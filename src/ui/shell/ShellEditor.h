#pragma once

#include "ui/community/ShareLayer.h"
#include "ui/shell/EngineMirror.h"
#include "ui/shell/FocusKeeper.h"
#include "ui/shell/LaneSelection.h"
#include "ui/shell/frame/B6ResizeGrip.h"
#include "ui/shell/frame/TitleBar.h"
#include "ui/shell/frame/ViewBar.h"
#include "ui/shell/notices/KitPrepareNotice6.h"
#include "ui/shell/pages/WorkspaceHost.h"
#include "ui/shell/settings/SettingsPage.h"
#include "ui/qubedit/QubEditOverlay.h"
#include "ui/store/StorePage.h"
#include "ui/synthed/SynthEditDeps.h"
#include "ui/widgets/displays/NameTips.h"
#include "ui/widgets/overlay/OverlayHost.h"
#include "ui/widgets/services/B6VizService.h"

namespace bt6::ui::synthed {
class SynthEditOverlay;
}

namespace bt6::ui::shell {

/// A frame control with this component property counts as bare frame for clicks over an open overlay.
inline constexpr const char* kInertChromeProperty = "bt6InertChrome";

/// What the editor fills in after building the shell. Any hook may be empty.
struct ShellHooks : SettingsServices {
    /// Around each application of the input mode to the pages.
    std::function<void()> beforeInputMode, afterInputMode;

    /// Whether hits cannot be edited now. It has no side effects.
    std::function<bool()> isEditLocked;

    /// After a panel was shown or an overlay closed.
    std::function<void()> onOverlayChanged;

    std::function<void()> onSettingsOpened, onSettingsChanged;

    /// The set editor's bundle for a lane; `fullEditor` is false where only samples are chosen or previewed.
    std::function<qubedit::QubEditDeps(int lane, bool fullEditor)> makeQubEditDeps;
    /// The synth editor's hooks for a lane.
    std::function<synthed::SynthEditDeps(int lane)> makeSynthEditDeps;
    /// The hosted plug-in's output mix, or null while no plug-in is loaded.
    std::function<std::unique_ptr<juce::Component>(viz::B6VizService&)> makePmixModal;
    /// Stores the community terms as agreed, as the library page's own I AGREE does.
    std::function<void()> agreeCommunityTerms;
    /// The store page's hooks, made anew for each page. Without it there is no store page.
    std::function<store::StorePage::Hooks()> storeHooks;
};

/// The frame of the editor: the bars, the pages, the overlay layer, the undo history and the animation clock. It reaches
/// the processor only through the parameters and its hooks. Message thread.
class ShellEditor : public TitledComponent, public ShellHooks, private Theme::Listener {
public:
    ShellEditor(juce::AudioProcessorValueTreeState&, ViewState&);
    ~ShellEditor() override;

    /// Puts the page into its slot and tells it the current state.
    void installPage(ViewId, std::unique_ptr<Page>);

    void selectView(ViewId);

    SettingsPage& openSettings();

    /// Opens the set editor on the selected lane, over whatever was shown.
    qubedit::QubEditOverlay& openQubEditor();

    /// Null unless the set editor is what the overlay host shows.
    qubedit::QubEditOverlay* currentQubEditor() const;
    /// Shows the store page over the pages and starts its first load; null without `storeHooks`.
    store::StorePage* openStore();

    /// Null unless the store page is what the overlay host shows.
    store::StorePage* currentStorePage() const;

    /// Shows the hosted plug-in's output mix, when `makePmixModal` makes one.
    void openPmix();

    /// Null while it is not open.
    SettingsPage* settingsPage() const { return dynamic_cast<SettingsPage*>(overlayHost.panel()); }

    /// Shows the synth editor of the lane over the pages.
    synthed::SynthEditOverlay& openSynthEditor(int lane);

    /// Null while it is not open.
    synthed::SynthEditOverlay* synthEditor() const;

    /// The close hook for anything that is shown in the overlay host.
    std::function<void()> deferredOverlayClose() { return overlayHost.deferredClose(); }

    params::InputMode inputMode() const;

    /// Runs by itself whenever the parameter changes.
    void applyInputMode();

    /// Asks `isEditLocked` and tells the pages about a change.
    void syncEditLock();

    void refreshKitNotice(const KitStatus&);
    void placeKitNotice();

    /// The compact layout, for a host that gives a short, wide room.
    void setRoomMode(bool compact);

    /// For a host that resizes the window itself.
    void setGripSuppressed(bool);

    void setTrackName(const juce::String&);

    /// The update notice at the right of the view bar; the compact layout has no room for it.
    void setViewCaption(const juce::String&);

    /// Runs `then` at once when the community terms are agreed; otherwise asks in a terms card over the editor
    /// first, and runs it after I AGREE while the shell still exists. NOT NOW drops it.
    void askCommunityTerms(std::function<void()> then);

    /// After a native dialog has closed.
    void reclaimFocus() { focusKeeper.reclaim(); }

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;

    // Overlays go before the pages, and both before the history and the clock that they refer to.
    juce::AudioProcessorValueTreeState& apvts;
    ViewState& viewState;
    UndoHost undoHost;
    viz::B6VizService viz;
    LaneSelection laneSelection;
    EngineMirror engineMirror;
    TitleBar titleBar;
    ViewBar viewBar;
    WorkspaceHost workspace;
    OverlayHost overlayHost;
    /// The community's modal cards, over everything else.
    community::ShareLayer shareLayer;

private:
    /// Reports presses that hit no control to the visible page.
    struct DeselectOnClick final : juce::MouseListener {
        explicit DeselectOnClick(WorkspaceHost& pages) : workspace(pages) {}
        void mouseDown(const juce::MouseEvent&) override;

        WorkspaceHost& workspace;
    };

    void wireFrame();
    void themeChanged() override { repaint(); }
    void overlayChanged();
    OverlayHost::ChromeHit chromeHit(juce::Point<int>);
    SettingsHooks settingsHooks();

    widgets::B6NameTipWindow nameTips{this};
    widgets::B6TooltipWindow tooltips{this, nameTips};
    KitPrepareNotice6 kitNotice;
    B6ResizeGrip grip;
    widgets::ParameterWatcher modeMirror;
    DeselectOnClick deselectOnClick{workspace};
    FocusKeeper focusKeeper{*this};

    juce::String viewCaption;
    bool compactRoom = false;
    bool gripSuppressed = false;
    bool editLocked = false;
};

} // namespace bt6::ui::shell
