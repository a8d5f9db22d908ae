/*
 * Samples one cycle of each waveform into a table on first use and reads it back by linear
 * interpolation, which spares the reader a sine or an exponential per sample.
 */
#include "engine/voices/synth/SynthWaves.h"

#include "dsp/math/SeriesMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bt6::engine {
namespace {

double waveAt(SynthWave wave, double x) noexcept
{
    const double fromMiddle = std::abs(2.0 * x - 1.0);
    switch (wave) {
    case SynthWave::Exponential: return -0.9 + 1.8 * dsp::seriesExp(-5.0 * std::numbers::ln10 * fromMiddle);
    // Rises from -1 to 1 over the first tenth of the cycle, holds until 0.5, falls back by 0.6 and
    // stays at -1.
    case SynthWave::Trapezoid: return std::clamp(std::min(20.0 * x - 1.0, 11.0 - 20.0 * x), -1.0, 1.0);
    case SynthWave::Triangle: return 1.0 - 2.0 * fromMiddle;
    case SynthWave::Saw: return 2.0 * x - 1.0;
    case SynthWave::Sine: return dsp::seriesSin(2.0 * std::numbers::pi * x);
    default: return squareWave(x);
    }
}

} // namespace

const std::array<WaveTable, 6>& synthWaveTables() noexcept
{
    static const auto tables = [] {
        std::array<WaveTable, 6> built{};
        // The modulo makes the extra last point equal the first, so readWave can read index + 1 at
        // the end.
        for (std::size_t wave = 0; wave < built.size(); ++wave)
            for (std::size_t i = 0; i <= wavePoints; ++i)
                built[wave][i] = static_cast<float>(
                    waveAt(static_cast<SynthWave>(wave), static_cast<double>(i % wavePoints) / wavePoints));
        return built;
    }();
    return tables;
}

float readWave(const WaveTable& table, double phase) noexcept
{
    const double position = phase * wavePoints;
    // A phase of exactly 1 gives index 2047 and a fraction of 1, which is the last point.
    const int index = std::clamp(static_cast<int>(position), 0, static_cast<int>(wavePoints) - 1);
    return table[index] + (table[index + 1] - table[index]) * static_cast<float>(position - index);
}

} // namespace bt6::engine
