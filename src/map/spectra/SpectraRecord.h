#pragma once

#include "core/bytes/Bytes.h"
#include "map/rate/MapConversion.h"
#include "map/spectra/HitSpectrumWorker.h"

// The finished hit spectra as they are saved, so that a reopened project need not be played again to compare its hits.

namespace bt6::map {

/// Whether the key still describes a hit of its map, onset and all.
bool spectrumKeyMatchesMap(const HitSpectrumKey& key, const HitMap& trackMap, const HitMap& kitMap) noexcept;

/// The spectra of the maps' hits. Empty when there are none.
fmt::Bytes writeSpectraPayload(const HitSpectrumWorker& worker, const HitMap& trackMap, const HitMap& kitMap);

/// Replaces the worker's results by the saved ones that belong to a hit; those of another rate go through
/// `translation`. False, and nothing changes, when the payload is damaged or describes other hits only.
bool restoreHitSpectra(HitSpectrumWorker& worker, fmt::ByteSpan payload, const HitMap& trackMap, const HitMap& kitMap,
                       const RateTranslation& translation);

} // namespace bt6::map
