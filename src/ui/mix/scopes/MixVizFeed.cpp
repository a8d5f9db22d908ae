/*
 * Stores meters and traces for the page's views. Each poll reads the meters first, drops a stale
 * backlog if needed, and then lets the backend push new events and samples back into this object.
 */
#include "ui/mix/scopes/MixVizFeed.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::mix {
namespace {

constexpr double longestPauseMs = 500.0;
constexpr double windowSeconds = 3.6;

/// A falling meter never quite reaches silence; below this nothing of it shows.
constexpr float faintestLevel = 1.0e-4f;

} // namespace

void MixVizFeed::poll(MixBackend& backend, double nowMs)
{
    const auto readings = backend.laneMeters();
    if (!readings)
        return;

    // Polls without readings don't move lastPollMs, so time with an unprepared engine counts as
    // pause. The cursors must be reset before pollScopes, or the backlog would refill the cleared
    // rings.
    if (lastPollMs && nowMs - *lastPollMs > longestPauseMs) {
        reset();
        backend.resetScopeCursors();
    }
    lastPollMs = nowMs;

    // 1.7 becomes 1 and 0.00005 becomes 0; NaN fails the comparison and also gives 0.
    const auto limited = [](float level) { return level >= faintestLevel ? std::min(level, 1.0f) : 0.0f; };
    std::ranges::transform(readings->lanes, levels.lanes.begin(), limited);
    levels.master = limited(readings->master);

    scopeRate = backend.scopeRate();
    for (auto& record : records)
        record.preSpectrum.sampleRate = record.postSpectrum.sampleRate = backend.sampleRate();
    ++polls;
    backend.pollScopes(*this);
}

void MixVizFeed::reset()
{
    levels = {};
    masterRing.clear();
    for (auto& record : records) {
        std::ranges::for_each(record.rings, &ScopeRing::clear);
        record.preSpectrum.reset();
        record.postSpectrum.reset();
    }
}

// At 1000 events a second this is 3600 values.
int MixVizFeed::scopeWindow() const noexcept
{
    return static_cast<int>(std::lround(scopeRate * windowSeconds));
}

void MixVizFeed::pushEvent(int lane, Trace first, const Event& event) noexcept
{
    // Post events start at ring 6, so their six values fill rings 6 to 11.
    for (auto ring = static_cast<std::size_t>(first); const float value : event)
        laneScopes(lane).rings[ring++].push(value);
}

} // namespace bt6::ui::mix
