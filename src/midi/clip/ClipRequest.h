#pragma once

#include "midi/NoteMap.h"
#include "midi/time/HostTimeMap.h"

#include <string>

namespace bt6::midi {

inline constexpr int kTicksPerQuarter = 480;

/// One hit of a clip.
struct ClipNote {
    std::int64_t samplePos = 0;
    float velocity = 0.0f;                  ///< 0..1
    float articulationValue = kNotMeasured; ///< hi-hat openness or tom pitch
    int lengthSamples = 0;                  ///< below 1 for the default length
    std::uint8_t articulation = kNoArticulation;
};

/// Everything that goes into a MIDI clip file.
struct ClipRequest {
    double sampleRate = 44100.0;
    bool allLanes = false;
    bool oneTrack = false; ///< all lanes share one note track
    int lane = 0;          ///< the one to write unless `allLanes`; what is no lane counts as the kick
    NoteMap noteMap;
    core::PerLane<float> velocityOffset{}; ///< in MIDI velocity steps
    core::PerLane<std::vector<ClipNote>> notes;
    std::string conductorName;

    /// With a map the clip follows the host's tempo and meter; without one the three values below hold throughout.
    HostTimeMap::Ptr timeMap;
    double bpm = 120.0;
    int numerator = 4;
    int denominator = 4;
};

} // namespace bt6::midi
