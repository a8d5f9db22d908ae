#pragma once

#include "dsp/detect/OnsetSearch.h"
#include "dsp/detect/spectral/OnsetTrackerSettings.h"
#include "dsp/strip/ChannelStrip.h"
#include "engine/scan/ModelCandidate.h"

#include <limits>
#include <memory>
#include <vector>

namespace bt6::dsp {
struct ArticulationModel;
}

namespace bt6::map {

/// Its position counts from the source's first frame.
using SeedCandidate = engine::ModelCandidate;

/// A hit whose sound is wanted, and where the next one cuts it off.
struct TailWindow {
    std::int64_t position = 0;
    std::int64_t nextStart = 0;
    bool hasNext = false;
};

/// How to analyse one lane. The hits are the `seeds` when there are any, else those of the lane model when one is asked
/// for and available, else the onset tracker's. Positions are on the track unless said otherwise.
struct AnalysisInput {
    static constexpr int defaultBlockSize = 256;

    std::shared_ptr<const std::vector<SeedCandidate>> seeds;
    float seedMinStrength = 0.0f; ///< the least peak of a seed's window
    float seedSensitivity = 0.0f; ///< 0..1; raises the probability that a seed needs

    /// Clear its two level checks for a lane whose tracker makes no level tests, which is any but a kick's.
    dsp::OnsetTrackerSettings detect;
    int blockSize = defaultBlockSize;
    std::int64_t leadOut = 2048; ///< analysis samples to go on for after the source, so that its last hit is found
    std::int64_t start = 0;      ///< of the source

    // What is known of the time before the source. A sharp attack after digital silence always counts as a hit.
    bool guardSet = false;
    bool guardInclusive = false;    ///< nothing at all precedes the silence
    std::int64_t guardPosition = 0; ///< frames of silence

    float hatThreshold = 0.15f;
    const dsp::ArticulationModel* hatModel = nullptr; ///< see `dsp::HitAnalyzer::model`; for seeds only
    dsp::ChannelStripSettings preChain;

    std::vector<std::int64_t> captureAt; ///< ascending; positions whose windows go into the ring, hit or not
    bool noWindowSerials = false;        ///< the hits' own windows do not
    bool collectTails = false;
    bool keepSoftTriggers = false;                      ///< hits inside the dead time count too
    std::optional<std::vector<TailWindow>> tailWindows; ///< instead of the loudest isolated hits
    bool crowdedTails = false; ///< when no hit lies alone, the loudest of the crowded ones give the tails

    int modelIndex = -1; ///< the drum class for the lane model; negative for none

    // For the onset search around a model's candidate; see `dsp::findOnsetPeak`.
    bool onsetScaled = false;
    float onsetRate = dsp::referenceRate;

    bool capturePeaks = false;   ///< keep the window of every place where other settings could find a hit
    bool alignToStart = false;   ///< lay the hops on the track's grid instead of the source's
    bool streamPreChain = false; ///< never hold a long source in memory
    std::uint64_t maxPeakWindows = std::numeric_limits<std::uint64_t>::max();

    int usableBlockSize() const noexcept { return blockSize >= 1 ? blockSize : defaultBlockSize; }
};

} // namespace bt6::map
