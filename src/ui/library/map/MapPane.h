#pragma once

#include "ui/library/map/HoverCard.h"
#include "ui/library/map/MapScene.h"
#include "ui/library/map/MapToggles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bt6::ui::library {

class LibraryFeedBuilder;
class LibraryViewModel;
struct QubEntry;

/// The similarity map: the sets of one view model as dots, where sounds that are alike lie close together. Hover
/// names and auditions a dot, a click selects and loads it, Shift-drag lassoes dots to filter the list, a right
/// click asks for the dot's menu, dragging pans and the wheel zooms; community sets show as rings. Library data
/// changes only through the model or the hooks.
///
/// Message thread, except the dot layer of large libraries, which a worker renders from a scene snapshot.
class MapPane : public juce::Component, public juce::Timer {
public:
    /// Stops the preview that is playing.
    struct StopButton : juce::Button {
        StopButton();
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;
    };

    /// How the dots are coloured.
    enum class ColourMode : std::int32_t { Groups = 0, Heatmap = 1 };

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
    static constexpr std::size_t directPaintLimit = 4000;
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
    HoverCard hoverCard();
    MapDotScene buildScene();
    MapView view() const noexcept { return {getWidth(), getHeight(), zoom, centreX, centreY}; }
    LibraryViewModel& viewModel() noexcept { return model; }

    // For the owner's tests and the bench.
    bool isPristine() const noexcept { return pristine; }
    std::uint64_t imageBuildCount() const noexcept { return imageBuilds; }
    std::uint64_t waitingDotsKey() const noexcept { return requestedKey; }
    std::uint64_t installedDotsKey() const noexcept { return installedKey; }
    SpeakerToggle* speaker() noexcept { return speakerToggle.get(); }
    HeatmapToggle* heatmap() noexcept { return heatmapToggle.get(); }
    community::CommunityMapToggle* community() noexcept { return communityToggle.get(); }
    StopButton& stop() noexcept { return *stopButton; }
    int hoveredIndex() const noexcept { return hoverIndex; }
    int hoveredCommunity() const noexcept { return hoverCommunity; }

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
    /// What lies under a point: a library entry, or a community dot by its place in the model's community list.
    struct Hit {
        int lane = -1, index = -1;
        int community = -1, communityLane = -1;
    };

    enum class Drag { None = 0, Press = 1, MiddlePan = 2, Lasso = 3, Used = 4 };

    bool mapShown() const noexcept;
    void createSpeaker();
    void layoutButtons();
    void clearHover();
    Hit hitTestLibrary(juce::Point<float>);
    Hit hitTest(juce::Point<float>);
    std::optional<MapRect> dataBounds();
    double fitZoomFor(const MapRect&) const;
    void applyFit(const MapRect&);
    void setFitRect(const MapRect&);
    void markViewTouched();
    void syncPeerView();
    void updateHoverName();
    void clickAt(juce::Point<float>, int clickCount, bool firstClickHandled);
    void notifyMapAction();
    const QubEntry* libraryEntry(int lane, int index) const;
    std::size_t entryCount() const;

    // Painting, in MapPanePaint.cpp.
    void paintBackground(juce::Graphics&);
    void paintOverlay(juce::Graphics&);
    void paintLegend(juce::Graphics&, juce::Colour);
    void paintControls(juce::Graphics&);
    void paintDirect(juce::Graphics&, std::uint64_t key, const MapSceneView&, int pw, int ph);
    void paintInBackground(juce::Graphics&, std::uint64_t key, float scale, int pw, int ph);
    void requestDots(std::uint64_t key, float scale, int pw, int ph);

    double zoom = 1.0, centreX = mapMiddleX, centreY = mapMiddleY;

    juce::Image cacheImage;
    std::uint64_t cacheKey = 0;
    std::uint64_t imageBuilds = 0;
    // The direct cache without its overlay, so that moving the selection does not paint every dot again.
    juce::Image dotLayer;
    std::uint64_t dotLayerImageKey = 0;

    std::unique_ptr<LibraryFeedBuilder> feedBuilder;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    juce::Image dotsImage;
    int dotsWidth = 0, dotsHeight = 0;
    double dotsZoom = 1.0, dotsCentreX = mapMiddleX, dotsCentreY = mapMiddleY;
    float dotsScale = 1.0f;
    std::uint64_t installedKey = 0, requestedKey = 0;

    std::unique_ptr<StopButton> stopButton;
    bool randomizeShown = false;
    LibraryViewModel& model;
    juce::Component::SafePointer<MapPane> peer;

    int hoverLane = -1, hoverIndex = -1;
    int hoverCommunity = -1, hoverCommunityLane = -1;
    std::unique_ptr<community::CommunityMapToggle> communityToggle;
    int pendingPreviewLane = -1, pendingPreviewIndex = -1;

    MapRect fitRect;
    bool fitActive = false;
    bool pristine = true;
    bool fitPending = true;
    bool previewsAvailable = true;

    bool randomizeHovered = false, lassoActive = false, clickHandled = false, panning = false;
    Drag dragMode = Drag::None;
    double panScale = 1.0, panStartCentreX = mapMiddleX, panStartCentreY = mapMiddleY;

    std::unique_ptr<SpeakerToggle> speakerToggle;
    std::unique_ptr<HeatmapToggle> heatmapToggle;

    juce::Point<float> downPoint, lassoStart, lassoEnd;
};

} // namespace bt6::ui::library
