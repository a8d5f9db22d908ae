#pragma once

#include "map/hits/Timeline.h"

namespace bt6::map {

/// One detected stroke.
struct Hit {
    enum Flag : std::uint8_t {
        /// judged by the tracker against the deeper floor of a stroke clear of the ring before it (see `LaneFloors`)
        ClearOfRing = 0x01,
        WindowAwaited = 0x02, ///< its capture window was lost and has to be fetched again
        Suppressed = 0x04,    ///< it turned out to be another drum's bleed
        WithSoft = 0x08,      ///< found by a run that also kept the hits inside the dead time
        Flagged = 0x10,       ///< accepted only by the test for quiet hits
        /// captured where playback heard other audio than the take that the map was made from (see `LaneFloors`)
        OverOtherAudio = 0x20,
    };

    static constexpr float notMeasured = -1.0f;

    std::int64_t position = 0;
    float velocity = 0.0f; ///< 0..1
    float strength = 0.0f; ///< the level before the cap; the threshold is compared with it

    // The last alignment. It holds while the hit plays the same sample under the same lane signature.
    int cachedOffset = 0;
    float cachedFraction = 0.0f;
    int cachedLayer = 0; ///< the sample
    std::uint32_t cachedSignature = 0;

    std::uint32_t tag = 0;           ///< of the pass that found it
    std::uint32_t captureSerial = 0; ///< of its window in the capture ring; 0 for none. Never saved.
    std::uint8_t lane = 0;
    std::uint8_t flags = 0;
    float openness = notMeasured; ///< of a hi-hat, 0..1; of a tom, its pitch in Hz
    float altVelocity = 0.0f;     ///< the RMS after the onset
    int onsetIndex = noOnset;     ///< in the capture window

    bool has(Flag flag) const noexcept { return (flags & flag) != 0; }
    void set(Flag flag, bool on = true) noexcept
    {
        flags = static_cast<std::uint8_t>(on ? flags | flag : flags & ~flag);
    }

    std::int64_t windowStart(std::int64_t factor) const noexcept { return windowStartOf(position, onsetIndex, factor); }

    void takeAlignment(const Hit& other) noexcept
    {
        cachedOffset = other.cachedOffset;
        cachedFraction = other.cachedFraction;
        cachedLayer = other.cachedLayer;
        cachedSignature = other.cachedSignature;
    }

    bool operator==(const Hit&) const = default;
};

} // namespace bt6::map
