/*
 * Answers which library entry or community dot lies under a pane point, and how far the filtered
 * dots extend. Hit tests take the view as an argument, so the caller decides which pan and zoom
 * apply. Library entries are searched by the model in map space, community dots are walked here in
 * pane pixels, and at() compares both in pixels.
 */
#include "ui/library/map/MapHits.h"

#include "ui/library/map/MapScene.h"
#include "ui/library/model/LibraryViewModel.h"

#include <cmath>

namespace bt6::ui::library {
namespace {

bool isFiniteRect(const MapRect& rect)
{
    return std::isfinite(rect.width) && std::isfinite(rect.height);
}

} // namespace

// The pointer reaches into the model's list and becomes invalid when that list changes, so copy
// the entry before calling anything that may alter it.
const QubEntry* MapHits::libraryEntry(int lane, int index) const
{
    if (!core::isLane(lane))
        return nullptr;
    const auto& list = model.lanes.shown[static_cast<std::size_t>(lane)];
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}

std::size_t MapHits::entryCount() const
{
    std::size_t count = 0;
    for (int lane = 0; lane < core::laneCount; ++lane)
        count += model.lanes.shown[static_cast<std::size_t>(lane)].size() +
                 model.lanes.community[static_cast<std::size_t>(lane)].size();
    return count;
}

MapHit MapHits::libraryAt(const MapView& current, juce::Point<float> p)
{
    const auto point = current.toMap(p.x, p.y);
    // The radius is fixed in pixels, so it shrinks in map units as the view gets closer: 9 px at
    // scale 2 is 4.5 units, passed on squared as 20.25.
    const double radius = hitRadiusPx(compact) / current.scale();
    const auto packed = model.nearestMapRow(point.x, point.y, radius * radius);
    if (packed == LibraryRowRef::none)
        return {};
    const auto ref = LibraryRowRef::unpack(packed);
    return {ref.lane, ref.index};
}

MapHit MapHits::at(const MapView& current, juce::Point<float> p)
{
    auto hit = libraryAt(current, p);
    const double radius = hitRadiusPx(compact);
    // Starting from the squared hit radius makes the comparison below reject dots out of reach as
    // well as farther ones. A dot exactly on the radius does not count, and of two equally near
    // the first listed wins.
    double best = radius * radius;
    int bestDot = -1, bestLane = -1;
    const auto dots = model.communityDots();
    for (std::size_t i = 0; i < dots.size(); ++i) {
        const auto* entry = model.communityEntryAt(dots[i]);
        if (entry == nullptr || !entry->hasMapPoint)
            continue;
        const auto at = current.toPane(entry->mapX, entry->mapY);
        const double d = juce::square(at.x - p.x) + juce::square(at.y - p.y);
        if (d < best) {
            best = d;
            bestDot = static_cast<int>(i);
            bestLane = LibraryRowRef::unpack(dots[i]).lane;
        }
    }
    if (bestDot < 0)
        return hit;
    // Without a library hit this is null, and the community dot wins unopposed.
    if (const auto* entry = libraryEntry(hit.lane, hit.index)) {
        const auto at = current.toPane(entry->mapX, entry->mapY);
        if (!(best < juce::square(at.x - p.x) + juce::square(at.y - p.y)))
            return hit;
    }
    return {-1, -1, bestDot, bestLane};
}

std::optional<MapRect> MapHits::dataBounds()
{
    // Brings the model's rows up to date before its lists and filters are read.
    model.ensureRows();
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool found = false;
    const auto include = [&](double x, double y) {
        if (!found) {
            minX = maxX = x;
            minY = maxY = y;
            found = true;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (const auto& entry : model.lanes.shown[static_cast<std::size_t>(lane)])
            if (entry.hasMapPoint && std::isfinite(entry.mapX) && std::isfinite(entry.mapY) &&
                model.passesFilters(entry, lane))
                include(entry.mapX, entry.mapY);
    // The recorded point can widen the bounds but not create them. A single dot without it gives a
    // rectangle of zero size, which fitZoomFor answers with its closest wheel zoom.
    if (!found)
        return std::nullopt;
    if (const auto recorded = recordedPointOf(model))
        include(recorded->x, recorded->y);
    const MapRect rect{minX, minY, maxX - minX, maxY - minY};
    // The recorded point is included without a finite check here, and subtracting very large
    // coordinates can overflow, so the resulting size is tested.
    return isFiniteRect(rect) ? std::optional(rect) : std::nullopt;
}

} // namespace bt6::ui::library
