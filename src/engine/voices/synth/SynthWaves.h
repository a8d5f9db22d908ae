#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bt6::engine {

enum class SynthWave : std::uint8_t { Exponential, Trapezoid, Triangle, Saw, Sine, Square, Cluster };

inline constexpr std::size_t wavePoints = 2048;
/// One cycle, and its first point again.
using WaveTable = std::array<float, wavePoints + 1>;

/// The tables of every wave but the cluster, by `SynthWave`. Built on first use.
const std::array<WaveTable, 6>& synthWaveTables() noexcept;

/// The cluster is the mean of six squares at these inharmonic multiples of the note's frequency.
inline constexpr std::array clusterRatios{2.0f, 3.0f, 4.16f, 5.43f, 6.79f, 8.21f};

/// `phase` is in cycles, 0..1.
constexpr float squareWave(double phase) noexcept
{
    return phase < 0.5 ? -0.9f : 0.9f;
}

/// Interpolates linearly at `phase`, in cycles, 0..1.
float readWave(const WaveTable& table, double phase) noexcept;

} // namespace bt6::engine
