#pragma once

#include "ui/library/map/MapDotScene.h"
#include "ui/library/model/LibraryViewModel.h"

#include <array>
#include <cstdint>
#include <string>

namespace bt6::ui::library {

/// How a map pane shows its model: what the scene copies besides the model's lists.
struct MapSceneSettings {
    MapView view;
    bool compact = false;
    bool groupColours = true; ///< Else the heatmap.
};

/// Everything of the pane and the palette that its picture depends on, hashed into the scene key.
/// What the dots' colours tell: the drum group, or the likeness to the selection.
enum class MapColours : std::int32_t { Groups = 0, Heatmap = 1 };

struct MapSceneView {
    std::int32_t width = 0, height = 0;
    float scale = 1.0f;       ///< Physical pixels per pane unit.
    std::int32_t palette = 0; ///< 2 when colour-safe, else the theme's mode.
    bool compact = false;
    bool insetBackground = false;
    double zoom = 1.0, centreX = mapMiddleX, centreY = mapMiddleY;
    bool darkPalette = true;
    MapColours colourMode = MapColours::Groups;
    std::array<std::uint32_t, 6> laneColours{};
};

/// The model's recorded point of its lane, where the map pins the recorded sound; none when the lane has none.
std::optional<MapPoint> recordedPointOf(const LibraryViewModel&);

/// The caption under the map.
std::string mapCaption(const LibraryViewModel&);

/// The dot layer's snapshot of the model's lists. Message thread.
MapDotScene buildMapScene(LibraryViewModel&, const MapSceneSettings&);

/// A 64-bit digest of everything the picture depends on: the view record and the model's state. Message thread.
std::uint64_t mapSceneKey(LibraryViewModel&, const MapSceneView&, const std::string& caption);

/// A 64-bit digest of what the background and the dot layer under the overlay show: the view record and the scene.
/// Unlike the scene key it ignores the selection, the recorded point and the caption, unless the dots' colours
/// follow the selection. Message thread.
std::uint64_t dotLayerKey(const MapSceneView&, const MapDotScene*);

/// The view record of the active palette for a pane.
MapSceneView currentSceneView(const MapView&, float scale, bool compact, bool insetBackground, MapColours colourMode);

} // namespace bt6::ui::library
