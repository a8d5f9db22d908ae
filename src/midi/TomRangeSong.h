#pragma once

#include "midi/NoteMap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace bt6::ui::midiview::tomranges {

struct TomHit {
    std::int64_t position = 0;
    float pitchHz = 0.0f;
};

/// How many toms were found in a track, and the pitches that divide them.
struct Toms {
    int count = 0;
    std::array<float, 3> splitsHz = midi::NoteMap{}.tomSplits;
};

/// A track's tom hits by pitch and by place, ready to be drawn.
struct Song {
    std::vector<float> hitPitches; ///< In Hz.
    std::vector<float> hitPlaces;  ///< From 0 at the earliest hit to 1 at the latest.
    bool mapActive = false;
    bool liveInput = false;
    bool fitFound = false;
    Toms toms;
};

/// The hits keep their order.
Song makeSong(std::span<const TomHit> hits, const std::optional<Toms>& fit, bool mapActive, bool liveInput);

} // namespace bt6::ui::midiview::tomranges
