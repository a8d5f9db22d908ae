#pragma once

#include "dsp/detect/TrackerRecords.h"
#include "dsp/math/Rounding.h"
#include "dsp/resample/Decimator.h"

#include <algorithm>
#include <span>

// Where an attack begins. The functions are stateless, for any thread.

namespace bt6::dsp {

/// The rate for which the detection windows are stated in samples.
inline constexpr float referenceRate = 44100.0f;

/// `findOnsetPeak` leaves this many samples at the start and the end of a window unsearched.
inline constexpr int onsetSearchHead = 378;
inline constexpr int onsetSearchTail = 64;

/// A stroke's level onset is its first rise to this share of the window's peak.
inline constexpr float crossingLevel = 0.25f;

/// The foot of the rise that comes to `index`: walked back, no further than `earliest`, while each sample climbs on
/// from one of at least a fiftieth of `peak`.
int footOfRise(std::span<const float> samples, int index, int earliest, float peak) noexcept;

/// The unsearched start of a window whose test windows follow `rate`: as long as `onsetSearchHead` lasts at
/// `referenceRate`, and never shorter. Where a window begins on a louder stroke's ring, its head holds what the first
/// searched sample is judged against, and the same count of samples would span less of that ring at 48 kHz. It grows
/// no further than at 48 kHz: only a 768 kHz input is analysed faster, at 96 kHz, where a window of `captureLength`
/// spans 24 ms and the hops place a stroke's attack early enough in it that a head of 8.6 ms would leave it out.
int onsetSearchHeadAt(float rate) noexcept;

/// The foot of the rising edge of the strongest event from `start` on. A soft stroke whose loudest cycle comes late
/// keeps the foot of its first transient, as long as its level rises on to that cycle without falling back; one
/// whose first half-wave comes to the quarter of the peak too slowly for an edge begins with that half-wave, where it
/// stands clear of what sounded before it, as its sample alone would be placed. One whose first half-wave climbs to
/// the quarter over milliseconds, out of quiet, and holds on into the attack begins at the foot of that half-wave,
/// although it has no sharp edge there. A stroke on another drum's ring that stands over it, higher than a beating ring
/// swells, but without a sharp edge sets the two tones beating; where they later swell out of a trough as an attack,
/// no higher than the stroke had already come to, the stroke begins at its own crossing.
///
/// With `scaled`, the test windows follow `rate`, and the event must also stand out from the moment just before it;
/// where none does, the first that passes the other tests is taken.
/// A window too short to search gives an index outside it, so callers limit the result.
int findOnsetPeak(std::span<const float> samples, int start, bool scaled, float rate) noexcept;

/// `findOnsetPeak` in a drum's stem separated from the mix. The stem swells out of the ring before the stroke as high
/// over it as a stroke's own crossing stands, so the search never goes back from an attack to such a crossing.
int findStemOnsetPeak(std::span<const float> samples, int start, bool scaled, float rate) noexcept;

/// `findOnsetPeak`, scaled, where a crossing of what already sounded going on, at its level and pace, is no attack.
int findOnsetPastRing(std::span<const float> samples, int start, float rate) noexcept;

/// Whether the onset that `findOnsetPeak` placed at `onset`, searching from `start`, is only the last stroke's ring
/// swelling: the half-wave that first comes to a quarter of the peak stands no higher than half again the loudest of
/// what sounded over two cycles of the lowest drums before it, and lasts at least 0.4 of that sound's half-wave. Two
/// drums ringing together beat, so their ring swells and fades, and a swell may cross the quarter a cycle or more off
/// a stroke struck on it. A stroke's own attack, even a soft grace note's under a louder ring, steps well over
/// that ring, or in half-waves far shorter than the ring's.
bool onsetSwellsRing(std::span<const float> samples, int onset, int start, bool scaled, float rate) noexcept;

/// Whether the onset that `findOnsetPeak` placed at `onset`, searching from `start`, is only a later cycle of a stroke
/// that began at `from`, before it. The half-wave that first comes to a quarter of the peak is a drum's tone, not
/// noise: it lasts 40 samples at 44.1 kHz at least, and at least 0.4 of the half-wave of the loudest of what sounded
/// over two cycles of the lowest drums before it. The loudest of what sounded from `from` up to it lies in a
/// half-wave at least 0.4 as long as its own. A tom struck while another rings may come to its full level only over
/// its first cycles, and the search takes the first of them to step over the ring for its attack. A hat's attack
/// just before a backbeat rings in half-waves far shorter than the snare's.
bool onsetContinuesToneFrom(std::span<const float> samples, int from, int onset, int start, bool scaled,
                            float rate) noexcept;

/// What sounded before a stroke whose start `findStrokeStart` looks for.
enum class RingBefore : std::uint8_t {
    Any,
    /// The last stroke's wires, out of which a rise need not stand as far.
    Wires,
    /// The same in a lane whose rings are wires too, a snare's: a brushed stroke there may fall back by 0.4 from its
    /// first burst before its loudest one, as the brush's sweep slows and speeds up again.
    LaneWires,
};

/// Where the stroke whose attack `findOnsetPeak` placed at `onset`, searching from `searchStart`, began before that:
/// the foot of the rise from `earliest` on that stands out from what came before it and holds its level up to the
/// attack without falling back by a quarter, as a stick's first transient does into a snare's loudest burst; else
/// `onset`. Of several such rises, the one where the level steps up the most. The search itself has judged every rise
/// from `searchStart` on, so only earlier ones are looked at. Where the attack itself does not stand out of what
/// sounded before it, as a brush stroke swelling on the last stroke's tail, such a rise needs no sharp edge.
/// `ringBefore` tells what sounded before: out of the last stroke's wires a rise need not stand as far, and in a lane
/// whose rings are wires it may fall back by up to 0.4 before the attack.
int findStrokeStart(std::span<const float> samples, int onset, int earliest, int searchStart, bool scaled,
                    float rate, RingBefore ringBefore = RingBefore::Any) noexcept;

/// The RMS of the 15 ms from `onset`, which is searched for when it lies outside; `fallback` for silence.
float levelNearOnset(std::span<const float> samples, float rate, float fallback, bool scaled, int onset) noexcept;

} // namespace bt6::dsp

namespace bt6::detect {

/// The foot of the first rise to a quarter of a sample's peak; -1 for silence.
int findOnsetStart(std::span<const float> samples) noexcept;

} // namespace bt6::detect
