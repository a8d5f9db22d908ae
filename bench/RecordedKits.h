#pragma once

#include "core/Lane.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Close-microphone tracks played on sampled acoustic kits, which come from Debian's drum-kit packages.

namespace bt6::bench {

inline constexpr double recordingRate = 44100.0;

/// One sample of a drum, at full scale.
struct Take {
    std::vector<float> audio;
    int attack = 0;
};

/// The takes of one drum from soft to hard.
using RecordedDrum = std::vector<Take>;

struct RecordedKit {
    std::string_view name;
    core::PerLane<std::vector<RecordedDrum>> lanes; ///< kick, snare, hi-hat and toms
    bool heldOut = false;                     ///< kept out of every setting that was chosen by these tracks
    double rate = recordingRate;              ///< of its takes, and of the tracks played on it
};

/// The kits that are installed, loaded on first use.
std::span<const RecordedKit> recordedKits();

/// The same kits resampled to another session rate, loaded on first use.
std::span<const RecordedKit> recordedKits(int rate);

struct PlayedHit {
    std::int64_t start = 0;
    float gain = 0.0f; ///< by which the take was scaled
    const Take* take = nullptr;
    const Take* neighbour = nullptr; ///< the next softer or harder take of the same drum; none when it has one take
    int drum = 0;                    ///< which of the lane's drums, in the kit's order: toms from high to low

    float level() const;

    std::int64_t onset() const { return start + take->attack; }
};

struct RecordedTrack {
    std::vector<float> audio;
    std::vector<PlayedHit> hits;
    std::vector<std::int64_t> bleedOnsets; ///< in order
    std::vector<core::Lane> bleedLanes;    ///< the lane that each of them bled from
    double rate = recordingRate;
};

/// Parts played with different seeds differ in timing, force and choice of drum.
inline constexpr int trackSeeds = 3;

/// How a part is recorded: the level of its loudest strokes, and how far its softest lie under them.
struct Playing {
    float gainDb = 0.0f;
    float dynamicsDb = 18.0f;
    /// How far under the lane's strokes the other drums' parts bleed in, with bleed.
    float bleedDb = -26.0f;
    /// The lane plays only in fills, a few strokes every few seconds, as toms do in a groove; the other drums play on.
    bool inFills = false;
};

/// 150 hits over the dynamics, 70 to 600 ms apart, the loudest near -1 dB plus the gain. With `bleed`, the kit's
/// other three drums play such parts too, 26 dB down (or as `playing` says) and out of time with it.
RecordedTrack playTrack(const RecordedKit& kit, core::Lane lane, bool bleed, int seed = 0, Playing playing = {});

} // namespace bt6::bench
