#pragma once

#include <span>

// Where an attack begins. Stateless; any thread.

namespace bt6::dsp {

/// The rate for which the detection windows are stated in samples.
inline constexpr float referenceRate = 44100.0f;

/// `findOnsetPeak` leaves this many samples at the start and the end of a window unsearched.
inline constexpr int onsetSearchHead = 378;
inline constexpr int onsetSearchTail = 64;

/// The foot of the rising edge of the strongest event from `start` on. A soft stroke whose loudest cycle comes late
/// keeps the foot of its first transient, as long as its level rises on to that cycle without falling back.
///
/// With `scaled`, the test windows follow `rate`, and the event must also stand out from the moment just before it;
/// where none does, the first that passes the other tests is taken.
/// A window too short to search gives an index outside it, so callers limit the result.
int findOnsetPeak(std::span<const float> samples, int start, bool scaled, float rate) noexcept;

/// Where the stroke whose attack `findOnsetPeak` placed at `onset`, searching from `searchStart`, began before that:
/// the foot of the first rise from `earliest` on that stands out from what came before it and holds its level up to
/// the attack without falling back by a quarter, as a stick's first transient does into a snare's loudest burst; else
/// `onset`. The search itself has judged every rise from `searchStart` on, so only earlier ones are looked at.
int findStrokeStart(std::span<const float> samples, int onset, int earliest, int searchStart, bool scaled,
                    float rate) noexcept;

/// The RMS of the 15 ms from `onset`, which is searched for when it lies outside; `fallback` for silence.
float levelNearOnset(std::span<const float> samples, float rate, float fallback, bool scaled, int onset) noexcept;

} // namespace bt6::dsp

namespace bt6::detect {

/// The foot of the first rise to a quarter of a sample's peak; -1 for silence.
int findOnsetStart(std::span<const float> samples) noexcept;

/// Where a sample is first heard: its first frame at a fiftieth of its peak; -1 for silence. That lies before
/// `findOnsetStart` when a soft transient leads into the loudest cycles, as a beater's click does into a kick's body.
int findSoundStart(std::span<const float> samples) noexcept;

} // namespace bt6::detect
