#pragma once

#include "engine/hits/HitRecord.h"

#include <cstdint>
#include <optional>

namespace bt6::engine {

/// Names a hit across the roads by which it may arrive, so that the synth plays it once.
struct SynthLeadKey {
    enum class Kind : std::uint8_t { Detected, Added, Planned };

    Kind kind = Kind::Detected;
    std::int64_t position = -1;

    /// None for the hits that never have a lead.
    static std::optional<SynthLeadKey> of(const HitRecord& hit) noexcept
    {
        using enum HitOrigin;
        if (hit.origin == Live || hit.origin == Windowed)
            return SynthLeadKey{Kind::Detected, hit.mapPos >= 0 ? hit.mapPos : hit.hitPos};
        if ((hit.origin == PreMapped || hit.origin == Map) && hit.mapHitPos >= 0)
            return SynthLeadKey{Kind::Planned, hit.mapHitPos};
        if (hit.origin == PreMapped && hit.mapPos >= 0)
            return SynthLeadKey{Kind::Added, hit.mapPos};
        return std::nullopt;
    }

    bool operator==(const SynthLeadKey&) const = default;
};

/// The start of a synth layer that sounds ahead of its hit's sample.
struct SynthLeadEvent {
    int blockOffset = 0;
    float velocity = 0.0f;
    SynthLeadKey key;
    std::int64_t playPos = 0; ///< of the hit
    std::int64_t mapPos = -1;
    std::int64_t mapWindowPos = -1;
    HitOrigin origin = HitOrigin::Live;
};

} // namespace bt6::engine
