#pragma once

#include "dsp/resample/Decimator.h"
#include "map/TraceSink.h"
#include "map/hits/HitMap.h"
#include "map/rate/RateRatio.h"
#include "map/spectra/HitSpectrum.h"

// Carrying maps to another sample rate. It is a hit's onset that keeps its time, not the end of its window.

namespace bt6::map {

class HitSpectrumWorker;

constexpr int decimationFor(float rate) noexcept
{
    return dsp::analysisDecimation(rate);
}

/// A change of rate with the change of decimation that goes with it.
struct GridChange {
    RateRatio ratio;
    int oldFactor = 1;
    int newFactor = 1;

    static GridChange between(int fromRate, int toRate, bool decimateHighRates) noexcept;

    /// The position at which a hit has the same onset; a plain rescale when that is unknown.
    std::int64_t convert(std::int64_t position, int onsetIndex) const noexcept;
};

/// For each lane, the new position of every hit by its old one.
using LaneTranslations = core::PerLane<std::map<std::int64_t, std::int64_t>>;

struct MapConversion {
    std::int64_t hits = 0;
    std::int64_t shifted = 0;     ///< steps by which windows moved on so that two hits do not share a position
    std::int64_t placedAfter = 0; ///< hits that lost their onset for the same reason
    std::int64_t edits = 0;
    LaneTranslations laneMaps;
};

/// Drops the cached alignments and windows. Nothing changes when the rates are equal or not positive.
MapConversion convertHitMap(HitMap& map, int newRate, int oldFactor, int newFactor);

/// The last conversion of a session, by which results that are keyed by position follow their hits.
struct RateTranslation {
    RateRatio ratio;
    LaneTranslations trackMaps;
    LaneTranslations kitMaps;

    /// False, and the key is left alone, unless it names a hit that was converted.
    bool translateSpectrumKey(HitSpectrumKey& key) const noexcept;
};

/// Converts both maps and the worker's spectra, and traces what that took.
RateTranslation convertMapsToRate(HitMap& trackMap, HitMap& kitMap, int newRate, bool decimateHighRates,
                                  HitSpectrumWorker& spectra, const TraceSink& sink);

} // namespace bt6::map
