/*
 * Gives regions identities that outlast edits, in two separate ways. `regionFingerprint` hashes
 * what a region plays, and `regionSignatureSegments` sums such numbers over each stretch of the
 * timeline. `buildSourcePositionMap` instead uses the small ids from `assignRegionIds`, joins them
 * to a linear mapping from timeline to source, and has `sourcePositionSegments` lay both over the
 * flattened timeline. The same `RegionIdTable` must be passed from call to call, or the ids do not
 * persist.
 */
#include "ara/plan/RegionIdentity.h"

#include "core/bytes/Fnv1a.h"
#include "core/bytes/ValueFingerprint.h"

#include <algorithm>
#include <cmath>

namespace bt6::ara {

namespace {

using FingerprintHash = core::Fnv1a<std::uint64_t, 0x14650FB0739D0383, 0x100000001B3>;

// Whole microseconds absorb floating-point noise: 0.3 - 0.1 and 0.2 both become 200000 and hash
// alike.
std::int64_t micros(double seconds) noexcept
{
    return std::llround(1'000'000.0 * seconds);
}

// Signatures are sums of these values. Sums of unmixed fingerprints would collide easily, as 1 + 4
// and 2 + 3 do.
std::uint64_t splitMix(std::uint64_t value) noexcept
{
    value += 0x9e3779b97f4a7c15;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9;
    value = (value ^ (value >> 27)) * 0x94d049bb133111eb;
    return value ^ (value >> 31);
}

SourceMapping mappingOf(const PlaybackRegion& region, bool unstretched, double sessionRate) noexcept
{
    const AudioSource* source = region.source();
    // The default mapping has fingerprint 0, which `buildSourcePositionMap` takes as a reason to
    // give the region no id.
    if (source == nullptr || sessionRate <= 0 || source->sampleRate <= 0)
        return {};
    const double played = region.durationInPlaybackSeconds, recorded = region.durationInModificationSeconds;
    const double speed = !unstretched && played > 0 && recorded > 0 ? recorded / played : 1.0;
    const double rate = source->sampleRate;
    // At 48000 Hz on both sides, an unstretched region that starts at 10 s and plays from 2 s gets
    // offset (2 - 10) × 48000 = -384000 and scale 1. Timeline sample 480000 then maps to source
    // sample 96000, which is 2 s.
    return {.sourceFingerprint = core::fingerprintWithValue(source->persistentId, rate),
            .offset = (region.startInModificationSeconds - speed * region.startInPlaybackSeconds) * rate,
            .scale = rate / sessionRate * speed};
}

} // namespace

std::uint64_t regionFingerprint(const PlaybackRegion& region, bool unstretched) noexcept
{
    FingerprintHash hash;
    if (const AudioSource* source = region.source())
        hash.addText(source->persistentId).add(source->sampleRate);
    // Trimming the front by one second moves both starts by one second, so the difference holds.
    // Durations are hashed for stretched regions only, which lets an unstretched one be trimmed at
    // either end.
    hash.add(micros(region.startInModificationSeconds - region.startInPlaybackSeconds));
    hash.add(static_cast<std::uint8_t>(unstretched ? 1 : 0));
    if (!unstretched)
        hash.add(micros(region.startInPlaybackSeconds))
            .add(micros(region.durationInPlaybackSeconds))
            .add(micros(region.durationInModificationSeconds));
    // 0 is kept for a region without a fingerprint.
    return hash.value() == 0 ? 1 : hash.value();
}

std::vector<map::HostSpan> regionSignatureSegments(std::span<const RegionSpan> regions,
                                                   std::span<const std::uint64_t> fingerprints)
{
    struct Event {
        std::int64_t position;
        int count;
        std::uint64_t value;
    };
    std::vector<Event> events;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const std::int64_t start = std::max<std::int64_t>(regions[i].start, 0), end = regions[i].end;
        if (start >= end)
            continue;
        const std::uint64_t value = splitMix(i < fingerprints.size() ? fingerprints[i] : 0);
        events.push_back({start, +1, value});
        // Unsigned wrap-around makes this the exact inverse of the start event, so the sum is back
        // to its former value once the region ends.
        events.push_back({end, -1, std::uint64_t{0} - value});
    }
    std::ranges::stable_sort(events, {}, &Event::position);

    std::vector<map::HostSpan> segments;
    int count = 0;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < events.size();) {
        const std::int64_t position = events[i].position;
        // All events at one position are applied before a segment is made, so a region that ends
        // where another starts yields no empty segment.
        for (; i < events.size() && events[i].position == position; ++i) {
            count += events[i].count;
            sum += events[i].value;
        }
        // The count tells whether a region is active, because the wrapped sum could be 0 even
        // then.
        if (count < 1 || i == events.size())
            continue;
        const std::uint64_t signature = sum == 0 ? 1 : sum;
        const std::int64_t next = events[i].position;
        // A region split at 100 into two pieces with one fingerprint has the same signature on
        // both sides, so the pieces become a single segment.
        if (!segments.empty() && segments.back().end == position && segments.back().id == signature)
            segments.back().end = next;
        else
            segments.push_back({position, next, signature});
    }
    return segments;
}

std::vector<std::int64_t> assignRegionIds(RegionIdTable& table, std::span<const ObjectId> identities)
{
    std::unordered_map<ObjectId, std::int64_t> now;
    std::vector<std::int64_t> ids;
    ids.reserve(identities.size());
    for (const ObjectId identity : identities) {
        if (identity == noObject) {
            ids.push_back(0);
            continue;
        }
        // A repeated identity finds its entry from earlier in this call and gets the same id.
        auto [entry, fresh] = now.try_emplace(identity, 0);
        if (fresh) {
            const auto known = table.ids.find(identity);
            entry->second = known != table.ids.end() ? known->second : ++table.counter;
        }
        ids.push_back(entry->second);
    }
    // Identities not in this call are forgotten. One that comes back gets a new number, since the
    // counter never goes down.
    table.ids = std::move(now);
    return ids;
}

std::vector<engine::SourceSegment> sourcePositionSegments(std::span<const RegionSpan> regions,
                                                          std::span<const SourceMapping> mappings)
{
    std::vector<engine::SourceSegment> segments;
    for (const auto& piece : flattenRegions(regions, regionsExtent(regions))) {
        if (piece.region == nullptr || piece.start >= piece.end)
            continue;
        // Segments point into `regions` itself, so the pointer difference is the index of the
        // parallel mapping.
        const auto index = static_cast<std::size_t>(piece.region - regions.data());
        const SourceMapping mapping = index < mappings.size() ? mappings[index] : SourceMapping{};
        const engine::SourceSegment segment{piece.start,
                                            piece.end,
                                            static_cast<std::uint32_t>(mapping.sourceFingerprint),
                                            static_cast<std::uint64_t>(mapping.regionId),
                                            mapping.offset,
                                            mapping.scale};
        // The temporary borrows the previous segment's bounds, so only source, key, offset and
        // scale decide. Two touching regions of unknown source, both with the default mapping,
        // merge here.
        if (!segments.empty() && segments.back().end == segment.start &&
            segments.back() == engine::SourceSegment{segments.back().start, segments.back().end, segment.sourceId,
                                                     segment.key, segment.offset, segment.scale})
            segments.back().end = segment.end;
        else
            segments.push_back(segment);
    }
    return segments;
}

std::vector<engine::SourceSegment> buildSourcePositionMap(const CollectedRegions& collected, double sessionRate,
                                                          RegionIdTable& table)
{
    std::vector<SourceMapping> mappings(collected.spans.size());
    std::vector<ObjectId> identities(collected.spans.size(), noObject);
    for (std::size_t i = 0; i < collected.spans.size(); ++i) {
        const PlaybackRegion* region = i < collected.regions.size() ? collected.regions[i] : nullptr;
        if (region == nullptr)
            continue;
        mappings[i] = mappingOf(*region, collected.spans[i].unstretched, sessionRate);
        if (mappings[i].sourceFingerprint != 0)
            identities[i] = region->id;
    }
    const auto ids = assignRegionIds(table, identities);
    for (std::size_t i = 0; i < mappings.size(); ++i)
        mappings[i].regionId = ids[i];
    return sourcePositionSegments(collected.spans, mappings);
}

} // namespace bt6::ara
