/*
 * Records a trace in a ring, reduces its newest values to pixel columns, and decides whether a
 * view needs repainting. The running count of writes serves as write position, as limit on
 * readable ages and as clock for the last change, which lets ScopeSnapshot ignore scrolling of a
 * level trace.
 */
#include "ui/mix/scopes/ScopeRing.h"

#include <algorithm>
#include <utility>

namespace bt6::ui::mix {

void ScopeRing::push(float value) noexcept
{
    // NaN fails the comparison too and is stored as 0.
    value = value > 0.0f ? value : 0.0f;
    if (value != valueAged(0)) {
        lastChangeAt = count;
        changed = true;
    }
    values[count++ % capacity] = value;
}

void ScopeRing::clear() noexcept
{
    // The old values may stay in the array, because valueAged reads nothing beyond count.
    count = lastChangeAt = 0;
    changed = false;
}

float ScopeRing::valueAged(int age) const noexcept
{
    // A negative age wraps to a huge number and so reads as 0.
    const auto back = static_cast<std::uint64_t>(age);
    return back < capacity && back < count ? values[(count - 1 - back) % capacity] : 0.0f;
}

bool ScopeRing::isStill(int span) const noexcept
{
    // With the last change at 100 and a span of 50, the trace is still from count 150 on, when the
    // window holds only values 100 to 149.
    return !changed || count >= lastChangeAt + static_cast<std::uint64_t>(std::min(span, capacity));
}

int columnCountFor(int widthPixels) noexcept
{
    return std::clamp(widthPixels, 8, 2048);
}

Columns rawColumns(const ScopeRing& ring, int span, int widthPixels)
{
    const int count = columnCountFor(widthPixels);
    span = std::min(span, ScopeRing::capacity);

    Columns columns(static_cast<std::size_t>(count));
    for (int column = 0; auto& peak : columns) {
        const int first = column * span / count;
        // Each column takes at least one value: 4 values over 8 columns show each twice, and 10
        // over 8 give some columns the peak of two.
        const int end = std::min(std::max(++column * span / count, first + 1), span);
        for (int index = first; index < end; ++index)
            peak = std::max(peak, ring.valueAged(span - 1 - index));
    }
    return columns;
}

Columns smoothedColumns(const ScopeRing& ring, int span, int widthPixels)
{
    auto columns = rawColumns(ring, span, widthPixels);
    smoothColumns(columns);
    return columns;
}

void smoothColumns(Columns& columns) noexcept
{
    float left = columns.empty() ? 0.0f : columns.front();
    // The exchange keeps the unsmoothed value as the next left neighbour, so 0, 0, 1, 0, 0 becomes
    // 0, 0.25, 0.5, 0.25, 0. The end columns stay as they are.
    for (std::size_t i = 1; i + 1 < columns.size(); ++i)
        left = std::exchange(columns[i], 0.25f * left + 0.5f * columns[i] + 0.25f * columns[i + 1]);
}

bool ScopeSnapshot::update(std::span<const ScopeRing* const> rings, int span, bool active, std::uint64_t key)
{
    // The first call returns true, as the stored state starts out not valid. An inactive view
    // lists no rings, so moving traces don't repaint it.
    Shown now{true, active, span, key, {}};
    if (active)
        for (const auto* ring : rings)
            now.rings.push_back({ring->valueAged(0), ring->isStill(span) ? 0 : ring->written()});
    if (now == shown)
        return false;
    shown = std::move(now);
    return true;
}

} // namespace bt6::ui::mix
