#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// How the set editor's band area turns velocities into pixels and back. Pure functions; any thread.
namespace bt6::ui::qubedit {

inline constexpr double minZoom = 1.0;
inline constexpr double maxZoom = 4.0;
inline constexpr int boundaryMinGap = 6; ///< velocity steps that a dragged boundary keeps from its neighbours
inline constexpr int boundaryHalfWidthPx = 7;

/// (left, right) of each band's column across content of `contentWidth` pixels; one more than the boundaries.
std::vector<std::pair<int, int>> columnSpans(std::span<const std::int32_t> boundaries, int contentWidth);

/// The x of a boundary at `velocity`.
int boundaryX(std::int32_t velocity, int contentWidth);

/// The velocity under `x` of the content.
std::int32_t velocityAt(float x, int contentWidth);

/// Where boundary `index` may go when dragged to `velocity`: at least 6 above the previous and 6 below the next,
/// within 6 to 121.
std::int32_t clampBoundary(std::span<const std::int32_t> boundaries, std::size_t index, std::int32_t velocity);

/// The nearest quarter within 1 to 4.
double quantiseZoom(double factor);

/// The horizontal scroll that keeps the content point under `anchorX` (of the visible area) in place.
int scrollForZoom(double oldZoom, double newZoom, int scroll, double anchorX);

/// The content height: the viewport's, or enough for the tallest column of `rows`.
int contentHeight(int viewportHeight, std::span<const int> rows);

/// A room channel as menus and prompts name it: "room 2" becomes "Room channel 2".
std::string roomChannelLabel(const std::string& name);

/// A room channel's tab: "Room 2" becomes "ROOM CHANNEL 2".
std::string roomTabLabel(const std::string& name);

} // namespace bt6::ui::qubedit
