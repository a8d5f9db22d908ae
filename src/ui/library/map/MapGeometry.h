#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The similarity map's view transform and the rectangles that its painting and hit testing share.
namespace bt6::ui::library {

/// Map space: the projection places measured sounds into 1000 x 520 units around (500, 260).
inline constexpr double mapSpaceWidth = 1000.0;
inline constexpr double mapSpaceHeight = 520.0;
inline constexpr double mapMiddleX = 500.0;
inline constexpr double mapMiddleY = 260.0;

/// The closest wheel zoom, unless the view is already closer.
inline constexpr double maxWheelZoom = 8.0;

/// A pointer travel beyond this turns a press into a pan or a lasso.
inline constexpr float dragThresholdPx = 8.0f;

/// A rectangle in map space.
struct MapRect {
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;

    double centreX() const noexcept { return x + width / 2.0; }
    double centreY() const noexcept { return y + height / 2.0; }
    bool operator==(const MapRect&) const = default;
};

/// The pane's size and the map point shown at its centre, with the magnification over the fitted scale.
struct MapView {
    int width = 0, height = 0;
    double zoom = 1.0, centreX = mapMiddleX, centreY = mapMiddleY;

    /// Pixels per map unit; at zoom 1 the whole map space fits the pane.
    double scale() const noexcept;
    juce::Point<double> toPane(double mapX, double mapY) const noexcept;
    juce::Point<double> toMap(double paneX, double paneY) const noexcept;
};

/// Pixels per map unit at zoom 1.
double fittedScale(int width, int height) noexcept;

/// Dots are 5 px on compact panes, else 7.
float dotRadius(bool compact) noexcept;

/// How near in pixels the pointer must come to a dot to hit it.
double hitRadiusPx(bool compact) noexcept;

/// The zoom at which the rectangle fills the pane less a margin for the dots, and less `topReservePx` along the top
/// edge; 8 when it has no extent.
double fitZoomFor(const MapRect&, int width, int height, bool compact, int topReservePx = 0) noexcept;

/// How far down from the pane's top a fit keeps the dots, so that the buttons there cover none: the buttons' lower
/// edge, but never more than a third of the pane. 0 without buttons.
int fitTopReserve(juce::Rectangle<int> buttons, int height) noexcept;

/// The zoom a wheel step asks for, between `lowerLimit` and the closest zoom.
double wheelZoom(double zoom, double deltaY, double lowerLimit) noexcept;

/// The RANDOMIZE button, in pane coordinates.
juce::Rectangle<int> randomizeRect(int width, int height) noexcept;

/// The round buttons along the pane's top edge; an empty rectangle for a button that is not there.
struct MapButtonLayout {
    juce::Rectangle<int> speaker, stop, heatmap, community;
};

struct MapButtonsPresent {
    bool speaker = false; ///< Exists and is shown.
    bool stop = false;    ///< Shown.
    bool heatmap = false;
    bool community = false;
};

MapButtonLayout layoutMapButtons(int width, MapButtonsPresent) noexcept;

/// The label box of the recorded sound, kept 9 px inside the pane; at (9, 9) when the point lies outside. A box that
/// would lie under `keepClear` (the buttons over the pane) moves down below it when the pane has the room.
juce::Rectangle<float> recordedLabelBox(juce::Point<float> point, int width, int height, int textWidth,
                                        juce::Rectangle<float> keepClear = {}) noexcept;

/// The legend box at the bottom left, or none when the pane is too narrow for it.
std::optional<juce::Rectangle<float>> legendBox(int width, int height, bool compact, int libraryTextWidth,
                                                int communityTextWidth) noexcept;

} // namespace bt6::ui::library
