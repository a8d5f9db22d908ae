#pragma once

#include "library/index/FolderScan.h"
#include "library/measure/SampleAudio.h"

#include "core/Lane.h"

#include <algorithm>

// Ordering the library by likeness to a drum. Not the audio thread.
namespace bt6::lib {

/// The sound of some of a lane's recorded hits. Null when there are none.
using RecordedHits = std::shared_ptr<const std::vector<Pa6>>;

/// One articulation of a file; 0 for a file that lists none.
struct SoundId {
    std::string path;
    std::uint64_t articulation = 0;

    auto operator<=>(const SoundId&) const = default;
};

/// One class's measured sounds, nearest first. Without a reference they stand in the index's order, unranked.
struct Psr6 {
    struct Entry {
        SoundId sound;
        float distance = 0.0f;
        int matchPercent = -1;      ///< To the recorded hits, if they are the reference.
        int similarityPercent = -1; ///< To the reference, whichever it is.
    };

    std::optional<FeatureVector> reference;
    std::vector<Entry> entries;
};

/// The whole library against the hits of one lane.
struct Bpsr6 {
    struct Placement {
        static constexpr std::uint32_t unranked = 0xFFFFFFFF;

        PlanePoint point; ///< From `projectFeaturesToMap`.
        double closeness = -1.0;
        std::uint32_t percent = unranked; ///< The closeness, rounded.
    };

    std::uint64_t key = 0;
    std::uint64_t indexGeneration = 0;
    int lane = 0;

    std::optional<FeatureVector> reference; ///< The hits, measured as the lane's class.
    std::optional<PlanePoint> centre;
    core::PerLane<std::shared_ptr<const Psr6>> lanes;
    std::map<SoundId, Placement> placements; ///< Of every measured sound; one without a class is judged as the lane's.
};

/// Ride and crash are both cymbals.
constexpr DrumType drumTypeOfLane(int lane)
{
    return static_cast<DrumType>(std::clamp(lane, 0, static_cast<int>(DrumType::Cymbal)));
}

/// The mean of the hits' features; nothing when none can be measured.
std::optional<FeatureVector> measureHits(const RecordedHits& hits, DrumType type, const CancelCheck& cancelled = {});

/// Against the hits or, without any, against the loaded sound if the index has it. Null when cancelled.
std::shared_ptr<const Psr6> rankClass(const IndexSnapshot& index, DrumType type, const RecordedHits& hits,
                                      const SoundId& loaded, const CancelCheck& cancelled = {});

/// Null when cancelled.
std::shared_ptr<Bpsr6> rankLibrary(const IndexSnapshot& index, int lane, const RecordedHits& hits,
                                   const CancelCheck& cancelled = {});

} // namespace bt6::lib
