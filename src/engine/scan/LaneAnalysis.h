#pragma once

#include "dsp/detect/TrackerRecords.h"
#include "dsp/math/Rounding.h"
#include "engine/capture/FeatureColumn.h"

namespace bt6::engine {

/// Where the samples of a lane's analysis signal lie on the lane's clock.
struct AnalysisGrid {
    int decimation = 1;
    std::int64_t phase = 0; ///< the position of sample 0

    std::int64_t toAnalysis(std::int64_t position) const noexcept
    {
        return dsp::floorDivide(position - phase, decimation);
    }
    std::int64_t fromAnalysis(std::int64_t index) const noexcept { return index * decimation + phase; }
    std::int64_t snapped(std::int64_t position) const noexcept { return fromAnalysis(toAnalysis(position)); }

    /// The frames that an analysis window covers.
    std::int64_t windowFrames() const noexcept { return std::int64_t{dsp::captureLength} * decimation; }

    /// How far apart two accounts of one onset can lie through rounding.
    int onsetTolerance() const noexcept { return decimation + 2; }

    /// The position of one sample of the window that ends at `windowEnd`.
    std::int64_t positionInWindow(std::int64_t windowEnd, std::int64_t index) const noexcept
    {
        return windowEnd - (dsp::captureLength - 1 - index) * decimation;
    }
};

/// An onset that a lane has judged. Its position, the last sample of its window, is on the lane's clock.
using OnsetRecord = dsp::CaptureRecord;

inline bool hasOnset(const OnsetRecord& onset) noexcept
{
    return onset.onsetIndex >= 0 && onset.onsetIndex < std::ssize(onset.window);
}

/// What a lane heard in one segment. Valid until its next.
struct LaneAnalysis {
    AnalysisGrid grid;
    std::span<const float> signal;
    std::int64_t firstIndex = 0; ///< of `signal`
    bool signalSilent = false;   ///< `signal` is known to be +0 throughout
    std::int64_t heardSince = 0; ///< the first index after the last reset
    std::span<const dsp::HopRecord> hops;
    std::int64_t hopOrigin = 0; ///< the lane position from which the hops count theirs
    std::span<const OnsetRecord> onsets;
    /// Positions of accepted onsets whose hits were taken back for their stroke found again; they are not played.
    std::span<const std::int64_t> takenBack;
    /// Positions of accepted onsets that the lane heard as the ring it came in on: no stroke begins there, so none is
    /// played, and the track map keeps none.
    std::span<const std::int64_t> openedOnRing;
    bool windowed = false; ///< a drum model chose the onsets
    float floor = 0.0f;
    int trail = 0; ///< input frames by which `signal` trails the input, the decimator's filter spreading a step so far
};

/// A hop of the tracker as a column of the overview.
map::FeatureColumn frameOf(const dsp::HopRecord& hop) noexcept;

} // namespace bt6::engine
