/*
 * Builds immutable time maps from loose points, from a document's tempo entries or from finished
 * segments. Input is filtered and sorted first, then turned into segments and a meter table, and
 * all routes end in `fromChunks`, which alone creates the object. `build` takes the fingerprint
 * from the content, while direct callers of `fromChunks` bring their own.
 */
#include "midi/time/HostTimeMap.h"

#include "core/bytes/Fnv1a.h"

namespace bt6::midi {
namespace {

/// In order, one for each position, and never running backwards in musical time.
std::vector<TempoPoint> usablePoints(std::vector<TempoPoint> points)
{
    std::erase_if(points, [](const TempoPoint& point) {
        return !std::isfinite(point.samplePos) || !std::isfinite(point.ppq) || !isValidTempo(point.bpm);
    });
    // The sort is stable so that, of several points at one sample, the one given last ends up
    // replacing the others.
    std::ranges::stable_sort(points, {}, &TempoPoint::samplePos);

    std::vector<TempoPoint> kept;
    for (const auto& point : points) {
        if (!kept.empty() && point.samplePos == kept.back().samplePos)
            kept.back() = point;
        else if (kept.empty() || point.ppq >= kept.back().ppq - kPpqEpsilon)
            kept.push_back(point);
    }
    return kept;
}

std::vector<TempoEntry> strictlyRising(std::vector<TempoEntry> entries)
{
    std::erase_if(entries,
                  [](const TempoEntry& entry) { return !std::isfinite(entry.seconds) || !std::isfinite(entry.ppq); });
    std::ranges::stable_sort(entries, {}, &TempoEntry::seconds);

    std::vector<TempoEntry> kept;
    // Both coordinates must rise, since `fromTempoEntries` divides by the difference in seconds
    // and needs a tempo above zero. Unlike in `usablePoints`, the first of several entries at one
    // time wins.
    for (const auto& entry : entries)
        if (kept.empty() || (entry.seconds > kept.back().seconds && entry.ppq > kept.back().ppq))
            kept.push_back(entry);
    return kept;
}

std::uint32_t fingerprintOf(double sampleRate, const TempoChunkList& segments, const HostMeterTable& meter)
{
    core::Fnv1a32 hash;
    hash.add(sampleRate).add(meter.origin);
    segments.forEach(
        [&](const TempoSegment& segment) { hash.add(segment.startSample).add(segment.startPpq).add(segment.bpm); });
    for (const auto& entry : meter.entries)
        hash.add(entry.positionPpq).add(entry.numerator).add(entry.denominator);
    return hash.value();
}

} // namespace

HostTimeMap::Ptr HostTimeMap::build(double sampleRate, std::vector<TempoPoint> points, std::vector<MeterEntry> meters,
                                    double origin)
{
    TempoChunkList segments;
    for (const auto& point : usablePoints(std::move(points)))
        segments.append({point.samplePos, point.ppq, point.bpm});

    auto meter = HostMeterTable::build(std::move(meters), origin);
    // Must be taken before the next line moves the segments and the meter away.
    const auto fingerprint = fingerprintOf(sampleRate, segments, *meter);
    return fromChunks(sampleRate, std::move(segments), std::move(meter), fingerprint);
}

HostTimeMap::Ptr HostTimeMap::fromTempoEntries(std::vector<TempoEntry> entries, std::vector<MeterEntry> barSignatures,
                                               double sampleRate)
{
    const auto line = strictlyRising(std::move(entries));
    if (line.size() < 2)
        return nullptr;

    std::vector<TempoPoint> points;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The last entry goes on at the tempo that led to it.
        const auto from = std::min(i, line.size() - 2);
        // Entries at 0 s and 2 s that lie 4 quarters apart give 4 / 2 * 60 = 120 BPM, for the
        // first point and, if no more follow, for the last as well. An extreme tempo is clamped so
        // that its point is kept.
        const double bpm = (line[from + 1].ppq - line[from].ppq) / (line[from + 1].seconds - line[from].seconds) * 60.0;
        points.push_back({line[i].seconds * sampleRate, line[i].ppq, std::clamp(bpm, kSlowestBpm, kFastestBpm)});
    }

    // Invalid signatures go first, so that none of them can set the origin. The minimum below also
    // needs at least one entry.
    std::erase_if(barSignatures, [](const MeterEntry& entry) { return !entry.isValid(); });
    const double origin =
        barSignatures.empty() ? 0.0 : std::ranges::min(barSignatures, {}, &MeterEntry::positionPpq).positionPpq;
    return build(sampleRate, std::move(points), std::move(barSignatures), origin);
}

HostTimeMap::Ptr HostTimeMap::fromChunks(double sampleRate, TempoChunkList segments,
                                         std::shared_ptr<const HostMeterTable> meter, std::uint32_t fingerprint)
{
    // The accessors read the tempo line and the meter table without checking, so a map must never
    // exist without a segment and a meter entry.
    if (!isValidSampleRate(sampleRate) || segments.empty() || !meter || meter->entries.empty())
        return nullptr;

    // The default constructor is private and out of reach for `make_shared`, so the map is filled
    // here and then moved.
    HostTimeMap map;
    map.rate = sampleRate;
    map.tempo = std::move(segments);
    map.meterTable = std::move(meter);
    map.contentFingerprint = fingerprint;
    return std::make_shared<const HostTimeMap>(std::move(map));
}

bool HostTimeMap::isPlainTempo() const noexcept
{
    constexpr double downbeatTolerancePpq = 1e-6;
    if (segmentCount() != 1 || meter().entries.size() != 1)
        return false;

    const auto& entry = meter().entries.front();
    // Counts back from the entry to bar 1: a 4/4 entry at quarter 8 with bar number 3 gives 8 + (1
    // - 3) * 4 = 0, which still counts as plain.
    const double barOnePpq = entry.positionPpq + (1 - meter().barNumbers.front()) * entry.barLength();
    // Quarter 0 may lie up to half a sample away from sample 0, which leaves room for rounding.
    return std::abs(meter().origin) <= kPpqEpsilon && std::abs(sampleAt(0.0)) <= 0.5 &&
           std::abs(barOnePpq) <= downbeatTolerancePpq;
}

} // namespace bt6::midi
