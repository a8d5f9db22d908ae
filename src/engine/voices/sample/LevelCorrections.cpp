/*
 * Matches late level reports to hits by their position and rescales the voices those hits started.
 * `expect` and `report` only queue their entries, in either order; `applyReports` later pairs them
 * and hands each match to `correct`. A matched hit and its report both leave their lists, so a hit
 * is corrected once.
 */
#include "engine/voices/sample/LevelCorrections.h"

#include "engine/voices/SampleGain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bt6::engine {

void LevelCorrections::expect(const HitRecord& hit, std::uint64_t hitSerial, const DetectParams& params) noexcept
{
    Hit expected{hit.hitPos, hitSerial, hit.level, hit.velocity, params.tracking};
    // The exponents are stored now, so a later change of the curve parameters does not affect this
    // hit's correction.
    for (int layer = 0; layer < std::ssize(expected.curveExponents); ++layer)
        expected.curveExponents[layer] = layerCurveExponent(params, layer);
    hits.pushDroppingOldest(expected);
}

void LevelCorrections::report(std::int64_t hitPos, std::int64_t startPos, std::int64_t expiry, float level) noexcept
{
    reports.pushDroppingOldest({hitPos, startPos, expiry, level});
}

void LevelCorrections::applyReports(std::span<Voice> voices, std::int64_t position) noexcept
{
    reports.eraseIf([&](const Report& report) {
        const Hit* hit = std::ranges::find(hits, report.hitPos, &Hit::hitPos);
        // The report may have come before its hit, so it waits until its expiry has passed.
        if (hit == hits.end())
            return position > report.expiry;
        if (report.startPos > position)
            return false;
        // The floor keeps the new level above zero. `hit` points into the list, so it is erased
        // only after its last use.
        correct(voices, *hit, std::max(report.level, 1.0e-6f));
        hits.erase(hit);
        return true;
    });
}

std::int64_t LevelCorrections::nextStartAfter(std::int64_t position) const noexcept
{
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const Report& report : reports)
        if (report.startPos > position)
            next = std::min(next, report.startPos);
    return next;
}

void LevelCorrections::correct(std::span<Voice> voices, const Hit& hit, float level) noexcept
{
    const float ratio = trackedLevel(hit.tracking, level) / trackedLevel(hit.tracking, hit.level);
    // An old level that tracks to 0 would make the ratio infinite or NaN; the voices then keep
    // their gain.
    if (!std::isfinite(ratio))
        return;
    for (Voice& voice : voices) {
        if (!voice.isActive() || voice.course.hitSerial != hit.serial)
            continue;
        const float exponent = hit.curveExponents[voice.course.layer];
        // Dividing by the curve gain at the old velocity takes out what the curve gave at the
        // start, before the gain for the new level goes in.
        voice.amplitude.scaleGain(ratio * layerCurveGain(level, exponent) / layerCurveGain(hit.velocity, exponent));
    }
}

void LevelCorrections::clear() noexcept
{
    hits.clear();
    reports.clear();
}

} // namespace bt6::engine
