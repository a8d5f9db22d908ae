#pragma once

#include "drums/Track.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Parts of one drum that another drum bleeds into, for trying detection at any recording level.

namespace bt6::test {

/// Each part with the drum that bleeds into it.
inline constexpr std::pair<drums::Drum, drums::Drum> partsAndBleed[]{
    {drums::Drum::Kick, drums::Drum::Snare}, {drums::Drum::Snare, drums::Drum::HiHat}, {drums::Drum::Tom, drums::Drum::Kick}};

/// Eight strokes of `drum` that rise over 16 dB, and ten of `other` 26 dB down among them: 3.5 s at 44.1 kHz.
inline drums::Track partWithBleed(drums::Drum drum, drums::Drum other)
{
    auto notes = drums::crescendo({.drum = drum, .pitchHz = drums::floorTomHz}, 8, 0.37, 0.45f);
    for (auto bleed : drums::pulse({.drum = other, .force = 0.6f}, 10, 0.29, 0.4)) {
        bleed.gain = 0.05f;
        notes.push_back(bleed);
    }
    std::ranges::sort(notes, {}, &drums::Note::seconds);
    return drums::renderTrack(notes, 44100.0, 3.5);
}

/// The same recording `gainDb` louder.
inline std::vector<float> recordedAt(std::vector<float> mix, float gainDb)
{
    for (float& sample : mix)
        sample *= std::pow(10.0f, gainDb / 20.0f);
    return mix;
}

} // namespace bt6::test
