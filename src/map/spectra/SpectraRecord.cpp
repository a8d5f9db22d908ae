/*
 * Saves the worker's finished spectra as a byte payload and restores them against the current hit
 * maps. Writer and reader share the key checks, so what is saved passes the same tests on return.
 * Restoring gathers all entries before it touches the worker, so a refused payload leaves the
 * worker's results as they were.
 */
#include "map/spectra/SpectraRecord.h"

#include "core/bytes/ByteCursor.h"

#include <cmath>
#include <set>

namespace bt6::map {
namespace {

constexpr std::uint32_t version = 1;
constexpr std::size_t countOffset = 8;
// The 22 bytes are lane and map at 1 each, rate at 4, and position and window start at 8 each.
// writeEntry, readEntry and this size must change together, as the reader demands an exact length.
constexpr std::size_t entryBytes = 22 + sizeof(HitSpectrum);

bool onsetLiesInWindow(const HitSpectrumKey& key, int factor) noexcept
{
    // The first two tests also keep the subtraction from overflowing on arbitrary values read from
    // a payload.
    return key.windowStart >= 0 && key.windowStart <= key.position &&
           key.position - key.windowStart < windowFrames(factor);
}

bool isPlausible(const HitSpectrumKey& key) noexcept
{
    // readEntry casts any byte to MapKind, hence the range check. The window length follows from
    // the key's own rate, which may differ from the maps'.
    return core::isLane(key.lane) && key.map <= MapKind::Kit &&
           onsetLiesInWindow(key, decimationFor(static_cast<float>(key.rate)));
}

/// A hit without an onset fits several keys, of which only the newest result is worth saving.
std::set<HitSpectrumKey> newestKeysWithoutOnset(const HitSpectrumWorker& worker, const HitMap& trackMap)
{
    std::set<HitSpectrumKey> keys;
    HitSpectrum unused;
    for (const auto& lane : trackMap.lanes) {
        for (const Hit& hit : lane.hits) {
            HitSpectrumKey key{hit.lane, MapKind::Track, hit.position, 0, trackMap.rate};
            // query fills in the window start that completes the key. It needs a span of full
            // length even though the values are ignored, as a short one would give Unknown.
            if (hit.onsetIndex < 0 && worker.query(key.lane, key.map, key.position, key.rate, unused,
                                                   &key.windowStart) == HitSpectrumStatus::Ready)
                keys.insert(key);
        }
    }
    return keys;
}

void writeEntry(fmt::Bytes& out, const HitSpectrumKey& key, const HitSpectrum& spectrum)
{
    fmt::putU8(out, key.lane);
    fmt::putU8(out, static_cast<std::uint8_t>(key.map));
    fmt::putI32LE(out, key.rate);
    fmt::putI64LE(out, key.position);
    fmt::putI64LE(out, key.windowStart);
    for (const float value : spectrum)
        fmt::putF32LE(out, value);
}

// Does not check for the end of the data; the caller has already matched the payload's length to
// its count.
bool readEntry(fmt::ByteCursor& in, HitSpectrumKey& key, HitSpectrum& spectrum) noexcept
{
    key.lane = in.u8();
    key.map = static_cast<MapKind>(in.u8());
    key.rate = in.i32();
    key.position = in.i64();
    key.windowStart = in.i64();
    for (float& value : spectrum)
        value = in.f32();
    return isPlausible(key) && std::ranges::all_of(spectrum, [](float value) { return std::isfinite(value); });
}

} // namespace

bool spectrumKeyMatchesMap(const HitSpectrumKey& key, const HitMap& trackMap, const HitMap& kitMap) noexcept
{
    const HitMap& map = key.map == MapKind::Kit ? kitMap : trackMap;
    const Hit* hit = map.findHitAt(key.lane, key.position);
    if (!hit || key.rate != map.rate)
        return false;
    // A known onset allows exactly one window start. Without one, a track hit accepts any window
    // that contains its position, while a kit hit accepts none.
    if (isOnsetIndex(hit->onsetIndex))
        return key.windowStart == hit->windowStart(map.factor);
    return key.map == MapKind::Track && hit->onsetIndex < 0 && onsetLiesInWindow(key, map.factor);
}

fmt::Bytes writeSpectraPayload(const HitSpectrumWorker& worker, const HitMap& trackMap, const HitMap& kitMap)
{
    // Collected beforehand because it queries the worker, which a visitor must not do.
    const auto newest = newestKeysWithoutOnset(worker, trackMap);
    const auto isWorthSaving = [&](const HitSpectrumKey& key) {
        // One entry that the reader refuses would cost all the others.
        return isPlausible(key) && spectrumKeyMatchesMap(key, trackMap, kitMap) &&
               (key.map == MapKind::Kit || trackMap.findHitAt(key.lane, key.position)->onsetIndex >= 0 ||
                newest.contains(key));
    };

    // Taken whole, since a host may save from a thread of its own whose heap would keep each step of a growing buffer.
    std::uint32_t count = 0;
    worker.forEachSpectrum([&](const HitSpectrumKey& key, const HitSpectrum&) { count += isWorthSaving(key); });
    fmt::Bytes out;
    out.reserve(countOffset + sizeof count + count * entryBytes);

    // Results may come or go between the two visits, so the entries are counted again as they are
    // written, and the total replaces the placeholder at countOffset. The first count serves only
    // to reserve memory.
    count = 0;
    fmt::putU32LE(out, version);
    fmt::putU32LE(out, hitSpectrumLength);
    fmt::putU32LE(out, count);
    worker.forEachSpectrum([&](const HitSpectrumKey& key, const HitSpectrum& spectrum) {
        if (isWorthSaving(key)) {
            writeEntry(out, key, spectrum);
            ++count;
        }
    });
    if (count == 0)
        return {};
    fmt::writeLE<std::uint32_t>(out.data() + countOffset, count);
    return out;
}

bool restoreHitSpectra(HitSpectrumWorker& worker, fmt::ByteSpan payload, const HitMap& trackMap, const HitMap& kitMap,
                       const RateTranslation& translation)
{
    fmt::ByteCursor in(payload);
    if (in.u32() != version || in.u32() != hitSpectrumLength)
        return false;
    const auto count = in.u32();
    // Limiting the count first keeps the product small; the exact comparison then refuses both
    // truncated and trailing data.
    if (!in.ok() || count > HitSpectrumWorker::maxResults || in.remaining() != count * entryBytes)
        return false;

    std::map<HitSpectrumKey, HitSpectrum> matching;
    bool anyAtOurRate = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        HitSpectrumKey key;
        HitSpectrum spectrum;
        if (!readEntry(in, key, spectrum))
            return false;
        // An entry at another rate that cannot be translated is skipped without failing the rest.
        // Translation alters the key, so its plausibility is tested again.
        if (key.rate != trackMap.rate && !(translation.translateSpectrumKey(key) && isPlausible(key)))
            continue;
        anyAtOurRate = true;
        // Two entries with one key, including keys that became equal by translation, refuse the
        // payload.
        if (spectrumKeyMatchesMap(key, trackMap, kitMap) && !matching.emplace(key, spectrum).second)
            return false;
    }
    // Entries at the right rate of which none fits a hit mean that the payload belongs to other
    // maps. If all were skipped for their rate, or there were none, the restore succeeds and
    // leaves the worker empty.
    if (anyAtOurRate && matching.empty())
        return false;
    worker.replaceSpectra(matching);
    return true;
}

} // namespace bt6::map
