#pragma once

#include "engine/hits/SamplePick.h"

#include <cstdint>
#include <span>

namespace bt6::engine {

/// The road by which a hit reached its lane.
enum class HitOrigin : std::uint8_t {
    Live,      ///< found by the spectral onset tracker
    Midi,      ///< a MIDI note
    PreMapped, ///< a trigger of the track's plan, played as planned
    Envelope,  ///< found by the envelope trigger, which has next to no look-ahead
    Windowed,  ///< announced by a drum model and confirmed on a window of the input
    Map,       ///< a hit of the track's plan, aligned afresh against the live input
};

/// How a hit compared with the sample chosen for it.
struct MatchResult {
    int shift = 0;         ///< frames
    float fraction = 0.0f; ///< the sub-frame rest of the shift
    float quality = 0.0f;  ///< about 0..1.1
    bool uncertain = false;
};

/// One hit, as detection hands it to playback. Positions are frames on the lane's own clock; those named
/// `map...` are on the host's timeline. -1 stands for unknown or none.
struct HitRecord {
    int blockOffset = 0;         ///< of `playPos`, once the hit is due
    std::int64_t hitPos = 0;     ///< for a measured hit, the last frame of its analysis window
    std::int64_t alignedPos = 0; ///< `hitPos` plus `alignShift`, less what the look-ahead fell short by
    std::int64_t playPos = 0;    ///< where the sample starts
    float level = 0.0f;          ///< linear; may exceed 1
    float velocity = 0.0f;       ///< `level`, capped at 1
    SamplePick pick;
    MatchResult match;
    int alignShift = 0;     ///< of a measured hit, its onset in the window; 0 when the sample matched
    int sampleOnset = 0;    ///< frames from the start of the chosen sample to the place that `alignShift` names
    int delayUsed = 0;      ///< the part of the look-ahead that lies between `alignedPos` and `playPos`
    bool noProbe = false;   ///< never used to probe the input's polarity
    bool zoneGiven = false; ///< an edit chose the zone or the sample, so measuring must not re-route it
    std::int64_t mapPos = -1;
    HitOrigin origin = HitOrigin::Live;
    std::uint32_t editId = 0;    ///< of the edit that added the hit; such a hit has no transient to align to
    std::int64_t mapHitPos = -1; ///< with `mapHitTag`, the hit of the track map that this record plays
    std::uint32_t mapHitTag = 0;
    int mapHint = 0;               ///< the option value that an edit attached
    float zoneValue = -1.0f;       ///< hi-hat openness 0..1, or tom pitch in Hz
    float zoneValue2 = -1.0f;      ///< the same, measured for a planned hit only to be reported to the map
    std::int64_t windowPos = -1;   ///< the onset, where articulation is measured from
    std::int16_t articulation = 0; ///< column 1..16 chosen by routing; 0 for the default
    std::int8_t zone = -1;
    std::int8_t hatIndex = -1; ///< rank among the hi-hat's columns; a hit chokes the voices of higher rank
    int startTrim = 0;         ///< frames skipped at the start of the sample
    bool levelFromRms = false;
    std::int8_t givenZone = -1;
    float rawLevel = 0.0f; ///< the peak level, whatever `level` was measured by
    float modelProb = -1.0f;
    float modelAux = -1.0f;
    std::int64_t mapWindowPos = -1;
    std::uint64_t chainTag = 0; ///< the chain's settings generation when the hit was made
    bool mapUsesWindow = false; ///< it comes from a plan of the whole kit, which has judged its bleed already
    bool windowFlag = false;    ///< the model that announced it has judged its bleed already
    bool heldOnce = false;      ///< the bleed check has put it off by a block
    float hatValue = -1.0f;     ///< the hi-hat openness in force when the hit was made

    void setLevel(float newLevel) noexcept
    {
        level = newLevel;
        velocity = newLevel < 1.0f ? newLevel : 1.0f;
    }
};

/// A hit with the audio it was found in, for the stack slots to align their own samples against.
struct HitCandidate {
    HitRecord hit;
    std::span<const float> window;
    std::span<const float> reach; ///< the window with the tracker's past before it, where it keeps one
    int trackedOnset = -1;        ///< where the tracker placed the stroke in the window; -1 for none
};

} // namespace bt6::engine
