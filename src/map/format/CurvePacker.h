#pragma once

#include "map/format/CurveCodec.h"

#include <optional>
#include <vector>

namespace bt6::map {

/// Packs the tracks for a save. Hosts ask for the state often, so it keeps the last result. One thread at a time.
class CurvePacker {
public:
    /// `generation` changes whenever the tracks do. With `kitOnly` the track map's are left out.
    const state::CurveSet& pack(const FeatureTrackSet& trackSet, const FeatureTrackSet& kitSet, bool kitOnly,
                                std::uint64_t generation, int sampleRate);

    /// The next `pack` starts afresh.
    void invalidate() noexcept { key.reset(); }

private:
    struct Key {
        std::uint64_t generation;
        int sampleRate;
        state::CurveCounts counts;

        bool operator==(const Key&) const = default;
    };

    std::optional<Key> key;
    state::CurveSet packed;
};

/// Nothing, and a line in the log, when any record is damaged. With `kitOnly` the track map's are skipped.
std::optional<std::vector<FeatureTrackRecord>> unpackCurveSet(const state::CurveSet& set, bool kitOnly);

} // namespace bt6::map
