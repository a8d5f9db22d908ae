#pragma once

#include "drums/Stroke.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace bt6::drums {

struct Note {
    double seconds = 0.0;
    Stroke stroke;
    float gain = 1.0f; ///< the drum's level in the mix
};

/// A mono recording whose every onset is known.
struct Track {
    double sampleRate = 0.0;
    std::vector<Note> notes; ///< in time order
    std::vector<float> mix;  ///< the sum of the stems
    std::array<std::vector<float>, drumCount> stems;

    const std::vector<float>& stem(Drum drum) const { return stems[static_cast<std::size_t>(drum)]; }

    /// The frames at which the strokes begin, ascending.
    std::vector<std::int64_t> onsets() const;
    std::vector<std::int64_t> onsets(Drum drum) const;
};

/// Plays the notes. A hi-hat stroke damps the one before it; every other drum rings on.
/// Without `seconds` the track lasts until its last sound has ended.
Track renderTrack(std::span<const Note> notes, double sampleRate, double seconds = 0.0);

/// `count` takes of one stroke at even spacing.
std::vector<Note> pulse(const Stroke& stroke, int count, double intervalSeconds, double firstSeconds = 0.25);

/// Like `pulse`, with the force rising evenly from `softest` to that of `stroke`.
std::vector<Note> crescendo(const Stroke& stroke, int count, double intervalSeconds, float softest = 0.2f,
                            double firstSeconds = 0.25);

/// A snare part in 4/4: backbeats, ghost notes and a swelling roll in every fourth bar.
std::vector<Note> snarePart(int bars, double bpm, double firstSeconds = 0.25);

/// A rock beat for the whole kit. In every eight bars, four are on the hi-hat and four on the ride; each four start
/// with a crash and end with a tom fill.
std::vector<Note> rockBeat(int bars, double bpm, double firstSeconds = 0.25);

} // namespace bt6::drums
