#pragma once

#include "ui/library/map/HoverCard.h"
#include "ui/library/map/MapCamera.h"
#include "ui/library/map/MapDotScene.h"
#include "ui/library/map/MapHits.h"
#include "ui/library/map/MapScene.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace bt6::ui::library {

class LibraryFeedBuilder;

/// How the map is drawn, as its owner set it.
struct MapLook {
    bool compact = false;         ///< Smaller dots, no caption, the legend in the corner.
    bool insetBackground = false; ///< The background takes the controls' corner radius.
    MapColours colourMode = MapColours::Groups;
};

/// The live controls drawn over the map.
struct MapControls {
    bool randomizeShown = false, randomizeHovered = false;
    HoverCard card;
    std::optional<juce::Rectangle<float>> lasso;
};

/// Paints the similarity map: background, dots, overlay and the live controls. Small libraries paint through a
/// cached image whose dot layer survives a move of the selection; large ones have a worker render the dots from a
/// scene snapshot, and show the last rendered image, moved to the current view, until the new one is installed.
///
/// Message thread. A worker renders the dots of large libraries.
class MapPainter {
public:
    /// Above this many entries in the model's lists the dots are rendered off the message thread.
    static constexpr std::size_t directPaintLimit = 4000;

    MapPainter(juce::Component& pane, LibraryViewModel&, MapCamera&, MapHits&);
    ~MapPainter();

    MapDotScene buildScene(const MapLook&);
    /// Background, dots and overlay; with `shown` false the background only.
    void paintMap(juce::Graphics&, const MapLook&, bool shown);
    void paintControls(juce::Graphics&, const MapControls&);
    /// Drops the worker and every result it has yet to install. The pane calls this first when it goes.
    void shutDown();

    std::uint64_t imageBuildCount() const noexcept { return imageBuilds; }
    std::uint64_t waitingDotsKey() const noexcept { return requestedKey; }
    std::uint64_t installedDotsKey() const noexcept { return installedKey; }

private:
    void paintBackground(juce::Graphics&, const MapLook&);
    void paintOverlay(juce::Graphics&, const MapLook&);
    void paintLegend(juce::Graphics&, const MapLook&, juce::Colour);
    void paintDirect(juce::Graphics&, const MapLook&, bool shown, std::uint64_t key, const MapSceneView&, int pw,
                     int ph);
    void paintInBackground(juce::Graphics&, const MapLook&, std::uint64_t key, float scale, int pw, int ph);
    void requestDots(const MapLook&, std::uint64_t key, float scale, int pw, int ph);

    juce::Component& pane;
    LibraryViewModel& model;
    MapCamera& camera;
    MapHits& hits;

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
};

} // namespace bt6::ui::library
