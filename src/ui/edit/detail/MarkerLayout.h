#pragma once

#include "ui/edit/detail/TimelineWindow.h"
#include "ui/edit/model/LaneHit.h"
#include "ui/edit/waves/Columns.h"

#include <optional>

// Where a lane's markers stand: the geometry that painting and hit testing share.
namespace bt6::ui::edit::logic {

/// A mark on the lane that is no hit of the map and cannot be selected.
struct LaneMarker {
    std::int64_t position = 0;
    float value = 0.0f; ///< Drawn like a velocity.

    bool operator==(const LaneMarker&) const = default;
};

struct MarkerView {
    double x = 0.0;
    float velocity = 0.0f;
    bool crossed = false; ///< It does not play.
    bool selected = false;
    std::optional<HitKey> hit;

    bool operator==(const MarkerView&) const = default;
};

/// The size of the markers' heads, and how high they stand.
struct MarkerMetrics {
    double xScale = 1.0;
    double yScale = 1.0;
    double height = 1.0;
    int referenceHeight = 1;
    DisplayCurve curve;

    /// `fixed` keeps the size that markers have in the standard layout, whatever the lane's.
    static MarkerMetrics of(int width, int height, bool kit, bool fixed, DisplayCurve) noexcept;

    double headHalfWidth(float velocity) const noexcept;
    double headHeight(float velocity) const noexcept;

    /// The tip of the head. Louder hits stand higher.
    double headY(float velocity) const noexcept;
};

/// The two loudest hits of each pixel column and the selected one, from hits in order of position.
std::vector<MarkerView> layOutHits(std::span<const LaneHit>, const TimelineWindow&, std::optional<HitKey> selected,
                                   std::span<const HitKey> alsoSelected);

/// The first marker of each pixel column.
std::vector<MarkerView> layOutMarkers(std::span<const LaneMarker>, const TimelineWindow&, bool crossed);

} // namespace bt6::ui::edit::logic
