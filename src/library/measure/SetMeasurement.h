#pragma once

#include "format/head/Features.h"
#include "library/measure/SampleAudio.h"

// Describing a set that carries no measurements, from the starts of up to eight samples of its middle dynamics band.
// Not the audio thread.
namespace bt6::lib {

struct SetMeasurement {
    /// The lowest and highest value of a stretch, with the peak at 127.
    using OverviewPoint = std::pair<std::int8_t, std::int8_t>;

    bool measured = false;    ///< Unless set, all but the notes is zero.
    FeatureVector features{}; ///< The median of the samples'.
    std::vector<std::uint64_t> measuredIds;

    // Of the loudest measured sample.
    double loudness = 0.0;
    double peakDb = 0.0;
    bool hasOverview = false;
    std::array<OverviewPoint, 128> overview{};

    std::vector<std::string> notes; ///< Why chosen samples were left out.
};

fmt::Result<SetMeasurement> measureSetFile(const std::string& path, DrumType type, ReadTally& tally);
SetMeasurement measureQub6Set(const fmt::Qub6File& file, DrumType type, ReadTally& tally);
fmt::Result<SetMeasurement> measureLegacySet(const std::string& path, DrumType type, ReadTally& tally);

} // namespace bt6::lib
