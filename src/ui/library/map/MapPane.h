#pragma once

#include "ui/library/map/HoverCard.h"
#include "ui/library/map/MapCamera.h"
#include "ui/library/map/MapHits.h"
#include "ui/library/map/MapInput.h"
#include "ui/library/map/MapPainter.h"
#include "ui/library/map/MapScene.h"
#include "ui/library/map/MapToggles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bt6::ui::library {

class LibraryViewModel;
struct QubEntry;

/// The similarity map: the sets of one view model as dots, where sounds that are alike lie close together. Hover
/// names and auditions a dot, a click selects and loads it, Shift-drag lassoes dots to filter the list, a right
/// click asks for the dot's menu, dragging pans and the wheel zooms; community sets show as rings. Library data
/// changes only through the model or the hooks.
///
/// Message thread. A worker renders the dot layer of large libraries from a scene snapshot.
class MapPane : public juce::Component, public juce::Timer, private MapInputOwner {
public:
    /// Stops the preview that is playing.
    struct StopButton : juce::Button {
        StopButton();
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;
    };

    /// How the dots are coloured.
    using ColourMode = MapColours;

    std::function<void(bool on)> onHeatmapChanged;
    std::function<void(bool shown)> onCommunityChanged;
    std::function<void(bool on)> onPreviewsChanged;
    std::function<void()> onStopPreview;
    /// After a randomize press, a lasso release and every click release.
    std::function<void()> onMapAction;
    std::function<void(int lane, const QubEntry&)> onEntryClicked;
    /// A library dot was right-clicked: its row in the model's current list, and the pointer on the screen.
    std::function<void(int row, juce::Point<int> screenPos)> onEntryMenu;

    /// Above this many entries in the model's lists the dots are rendered off the message thread.
    static constexpr std::size_t directPaintLimit = MapPainter::directPaintLimit;
    /// The pause before the dot under the pointer is auditioned.
    static constexpr int previewDelayMs = 90;

    explicit MapPane(LibraryViewModel&);
    ~MapPane() override;

    // Set by the owner right after construction.
    bool compact = false;         ///< Smaller dots, no caption, the legend in the corner.
    bool insetBackground = false; ///< The background takes the controls' corner radius.
    bool communityShown = false;  ///< The community rings are wanted.
    ColourMode colourMode = ColourMode::Groups;

    /// After every change of the model: refits a pristine view, shows the buttons the model allows.
    void syncWithModel();
    /// Drops the mouseover previews and the stop button for good.
    void disablePreviews();
    void hideRandomize();
    void setHeatmap(bool on);
    void setHeatmapButtonShown(bool shown);
    void setCommunityButtonShown(bool shown);

    /// Two panes that share one view: panning or fitting one moves the other.
    void linkPeer(MapPane& other);
    void unlinkPeer();

    /// The card for the current hover, or an invalid one.
    HoverCard hoverCard() { return input.hoverCard(); }
    MapDotScene buildScene() { return painter.buildScene(look()); }
    MapView view() const noexcept { return camera.view(); }
    LibraryViewModel& viewModel() noexcept { return model; }

    // For the owner's tests and the bench.
    bool isPristine() const noexcept { return camera.isPristine(); }
    std::uint64_t imageBuildCount() const noexcept { return painter.imageBuildCount(); }
    std::uint64_t waitingDotsKey() const noexcept { return painter.waitingDotsKey(); }
    std::uint64_t installedDotsKey() const noexcept { return painter.installedDotsKey(); }
    SpeakerToggle* speaker() noexcept { return speakerToggle.get(); }
    HeatmapToggle* heatmap() noexcept { return heatmapToggle.get(); }
    community::CommunityMapToggle* community() noexcept { return communityToggle.get(); }
    StopButton& stop() noexcept { return *stopButton; }
    int hoveredIndex() const noexcept { return input.hoveredIndex(); }
    int hoveredCommunity() const noexcept { return input.hoveredCommunity(); }

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void timerCallback() override;

private:
    // What the input asks of the pane.
    bool mapShown() const noexcept override;
    bool randomizeShown() const noexcept override { return randomizeButtonShown; }
    bool mouseoverPreviewsOn() const noexcept override;
    void startPreviewDelay() override { startTimer(previewDelayMs); }
    void stopPreviewDelay() override { stopTimer(); }
    void mapActionDone() override;
    void entryClicked(int lane, const QubEntry&) override;
    void entryMenu(int lane, int index, juce::Point<int> screenPos) override;

    MapLook look() const noexcept { return {compact, insetBackground, colourMode}; }
    void createSpeaker();
    void layoutButtons();

    LibraryViewModel& model;
    juce::Component::SafePointer<MapPane> peer;
    bool randomizeButtonShown = false;
    bool previewsAvailable = true;

    std::unique_ptr<StopButton> stopButton;
    std::unique_ptr<SpeakerToggle> speakerToggle;
    std::unique_ptr<HeatmapToggle> heatmapToggle;
    std::unique_ptr<community::CommunityMapToggle> communityToggle;

    MapCamera camera{*this, compact, [this] { return peer != nullptr ? &peer->camera : nullptr; }};
    MapHits hits{model, compact};
    MapInput input{*this, *this, model, camera, hits};
    MapPainter painter{*this, model, camera, hits};
};

} // namespace bt6::ui::library
