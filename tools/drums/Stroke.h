#pragma once

#include <cstdint>
#include <vector>

/// A small synthesizer of acoustic drums. It makes the starter sounds and the test signals, so no audio is stored.
namespace bt6::drums {

/// In the order of the lanes.
enum class Drum { Kick, Snare, HiHat, Tom, Ride, Crash };
inline constexpr int drumCount = 6;

inline constexpr float highTomHz = 176.0f;
inline constexpr float midTomHz = 128.0f;
inline constexpr float floorTomHz = 88.0f;

/// One blow on one drum. Equal strokes give equal audio; another seed gives another take of the same instrument.
struct Stroke {
    Drum drum = Drum::Snare;
    float force = 0.8f; ///< 0..1; harder is louder, brighter and longer
    std::uint32_t seed = 1;
    float openness = 0.0f;    ///< hi-hat: 0 closed, 1 open
    bool pedal = false;       ///< hi-hat: closed with the foot, without a stick
    float pitchHz = midTomHz; ///< tom: the note it settles on
};

inline constexpr float forceRangeDb = 30.0f;

/// The exact peak of a stroke of this force: 0.9 at force 1, and `forceRangeDb` less at force 0.
float peakOf(float force);

/// Mono audio that starts with the attack at frame 0 and ends in silence.
std::vector<float> render(const Stroke& stroke, double sampleRate);

} // namespace bt6::drums
