/*
 * Turns a lane's hits and markers into the views that get drawn, and works out the size and height
 * of their heads. Hits pass through pickLoudest, which walks the visible ones in order of position
 * and lets offerToColumn thin out each pixel column; layOutHits then adds the selected hit if it
 * was dropped. Both steps rely on hits sorted by position. MarkerMetrics stands apart from this:
 * it maps a velocity to pixels and knows nothing of the time axis.
 */
#include "ui/edit/detail/MarkerLayout.h"

#include "ui/edit/waves/WaveStrip.h"

#include <algorithm>

namespace bt6::ui::edit::logic {
namespace {

constexpr float softVelocity = 0.32f;
constexpr std::size_t hitsPerColumn = 2;

/// Adds a hit to the column that `picks` ends with, in place of the softest when that is full.
void offerToColumn(std::vector<const LaneHit*>& picks, std::size_t columnBegin, const LaneHit& hit)
{
    if (picks.size() - columnBegin == hitsPerColumn) {
        const auto softest =
            std::ranges::min_element(picks.end() - hitsPerColumn, picks.end(), {}, &LaneHit::velocity);
        // On equal velocities the hit that is already kept stays. Erasing the softest and
        // appending the new one keeps the picks in order of position: velocities 0.5, 0.9 and 0.7
        // in one column leave 0.9, 0.7.
        if (hit.velocity <= (*softest)->velocity)
            return;
        picks.erase(softest);
    }
    picks.push_back(&hit);
}

std::vector<const LaneHit*> pickLoudest(std::span<const LaneHit> hits, const TimelineWindow& window)
{
    const auto start = window.startSample();
    const auto end = start + static_cast<std::int64_t>(std::ceil(window.span()));

    std::vector<const LaneHit*> picks;
    std::size_t columnBegin = 0;
    int lastColumn = -1;
    for (auto hit = std::ranges::lower_bound(hits, start, {}, &LaneHit::position);
         hit != hits.end() && hit->position < end; ++hit) {
        // The clamp keeps a hit in the last column even where the division reaches the lane's
        // width.
        const int column =
            std::min(static_cast<int>(static_cast<double>(hit->position - start) / window.spp()), window.width() - 1);
        if (std::exchange(lastColumn, column) != column)
            columnBegin = picks.size();
        offerToColumn(picks, columnBegin, *hit);
    }
    return picks;
}

} // namespace

MarkerMetrics MarkerMetrics::of(int width, int height, bool kit, bool fixed, DisplayCurve curve) noexcept
{
    const int reference = kit ? kitReferenceHeight : fullReferenceHeight;
    const double standardWidth = 856.0, standardHeight = kit ? 339.0 : 616.0;
    // Only the scales are fixed: xScale is then 0.856 at any width. The height stays the lane's
    // own, because headY measures from its bottom.
    return {.xScale = (fixed ? standardWidth : width) / 1000.0,
            .yScale = (fixed ? standardHeight : height) / reference,
            .height = static_cast<double>(height),
            .referenceHeight = reference,
            .curve = curve};
}

double MarkerMetrics::headHalfWidth(float velocity) const noexcept
{
    return xScale * (velocity < softVelocity ? 3.0 : 4.2);
}

double MarkerMetrics::headHeight(float velocity) const noexcept
{
    return yScale * (velocity < softVelocity ? 6.5 : 9.0);
}

double MarkerMetrics::headY(float velocity) const noexcept
{
    const double unit = height / referenceHeight;
    const double topMargin = (referenceHeight == kitReferenceHeight ? 18.0 : 30.0) * unit;
    const double onWave = height - (height - waveHeadroom * unit) * curve.shareOf(std::min(velocity, 1.0f));
    // The upper limit of 13.5 units fits a loud head, 9 high, and the selection ring, which
    // reaches 4.5 above it. The limit at the bottom is applied last, so it wins in a lane too low
    // for both.
    return std::min(height - 8.0 * yScale, std::max({13.5 * yScale, topMargin, onWave}));
}

std::vector<MarkerView> layOutHits(std::span<const LaneHit> hits, const TimelineWindow& window,
                                   std::optional<HitKey> selected, std::span<const HitKey> alsoSelected)
{
    auto picks = pickLoudest(hits, window);
    if (selected) {
        const auto hit = std::ranges::find(hits, *selected, &LaneHit::key);
        // The selected hit goes to the end, out of order of position, and is skipped when it is
        // out of sight or already picked. Hits in alsoSelected are marked below but not brought
        // back.
        if (hit != hits.end() && window.showsX(window.xOf(hit->position)) && std::ranges::count(picks, &*hit) == 0)
            picks.push_back(&*hit);
    }

    std::vector<MarkerView> views;
    for (const auto* hit : picks)
        views.push_back({.x = window.xOf(hit->position),
                         .velocity = hit->velocity,
                         .crossed = hit->removed,
                         .selected = hit->key == selected ||
                                     std::ranges::find(alsoSelected, hit->key) != alsoSelected.end(),
                         .hit = hit->key});
    return views;
}

std::vector<MarkerView> layOutMarkers(std::span<const LaneMarker> markers, const TimelineWindow& window, bool crossed)
{
    std::vector<MarkerView> views;
    for (const auto& marker : markers) {
        const double x = window.xOf(marker.position);
        // Comparing with the last view alone is enough only while markers of the same column
        // follow each other.
        if (window.showsX(x) && (views.empty() || std::floor(views.back().x) != std::floor(x)))
            views.push_back({.x = x, .velocity = marker.value, .crossed = crossed});
    }
    return views;
}

} // namespace bt6::ui::edit::logic
