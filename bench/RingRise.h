#pragma once

#include "RecordedKits.h"

#include <array>
#include <map>
#include <span>
#include <string>

// How far a stroke rises over what still rings where it begins, measured at a resolution far finer than a tracker's
// hop: what any detector could hear of it, whatever its measure.

namespace bt6::bench {

/// Octave bands from 125 Hz to 16 kHz, and the whole band last.
inline constexpr std::array bandCentresHz{125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0};
inline constexpr std::size_t wholeBand = bandCentresHz.size();

/// For one stroke, the most it adds over the rest of the track in any window of the first 10 ms after its onset.
struct StrokeRise {
    double broadDb = 0.0; ///< the whole band
    double bandDb = 0.0;  ///< the octave band in which it adds most
    double highDb = 0.0;  ///< the best octave band from 4 kHz up: a stick's attack
    std::size_t bestBand = 0;
    /// What a detector can see without knowing the ring, in each band: the most that a 2 ms window from 1 ms before
    /// the onset to 8 ms after it rises over the loudest 2 ms of the 8 ms before it.
    std::array<double, wholeBand + 1> seenDb{};
};

/// Measures strokes of one track against the rest of it, in octave bands from 125 Hz to 16 kHz.
class RingRise {
public:
    explicit RingRise(const RecordedTrack& track);

    /// The rise of a stroke of the track, which the rest of it is known without.
    StrokeRise of(const PlayedHit& hit) const;

    /// How often the rest of a ring rises as a stroke would be seen to: of the 10 ms slots of each lane hit's ring
    /// (20 ms after it, up to 5 ms before the next hit, at most 300 ms), how many rise 6, 10, 15 or 20 dB in each
    /// band (keys as `countRise` gives them, under "ring."), with the count of slots under the key "slots".
    std::map<std::string, double> ringSlotsSeen() const;

private:
    const RecordedTrack& track;
    std::vector<std::vector<float>> bands; ///< the track in each octave band
};

/// Counts a rise under `prefix`: "broad", "band" and "high" each with "<1dB", "1-3dB", "3-6dB" or ">6dB", its best
/// band, and "seen<band>>=<step>dB" for each step it reaches.
void countRise(const StrokeRise& rise, const std::string& prefix, std::map<std::string, double>& counts);

} // namespace bt6::bench
