#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bt6::test {

using Signal = std::vector<float>;

/// Uniform white noise, the same for the same seed.
Signal noise(std::size_t length, std::uint32_t seed = 1, float amplitude = 0.5f);

/// `noise` that falls by 8 nepers over its length, like a struck drum.
Signal decayingNoise(std::size_t length, std::uint32_t seed = 1);

Signal sine(std::size_t length, double hz, double sampleRate, float amplitude = 1.0f);

/// A snare of another make than the project's own, struck at frame 0: a body gliding down to 185 Hz and a low-passed
/// rattle, each decaying. The project's snares correlate with it only weakly.
Signal otherSnare(std::size_t length, double sampleRate = 44100.0);

/// Adds a smooth burst of 8 ms whose middle is at `centre`.
void addBurst(Signal& signal, std::int64_t centre, double hz, double sampleRate);

/// `signal` moved later by `samples`, at its old length.
Signal delayed(std::span<const float> signal, std::size_t samples);

float peak(std::span<const float> signal);
double rms(std::span<const float> signal);
double rmsDb(std::span<const float> signal);

/// The energy of the difference relative to that of `expected`. Unequal lengths give infinity.
double errorDb(std::span<const float> actual, std::span<const float> expected);

/// The amplitude of the sinusoid at `hz`, through a Hann window.
double amplitudeAt(std::span<const float> signal, double hz, double sampleRate);

bool allFinite(std::span<const float> signal);

} // namespace bt6::test
