#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace bt6::drums {

/// Seeded random numbers that do not depend on the standard library's distributions.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : engine(seed) {}

    double between(double low, double high) { return low + (high - low) * (static_cast<double>(engine()) / 0x1p32); }

    /// A factor within `spread` of 1.
    double around(double spread) { return between(1.0 - spread, 1.0 + spread); }

private:
    std::mt19937 engine;
};

/// One resonance: a sine that dies away.
struct Mode {
    double hz;
    double level;
    double decaySeconds; ///< to -60 dB
    double phase = 0.0;
};

/// A burst of band-limited noise.
struct Burst {
    double lowHz;
    double highHz;
    double level; ///< RMS at the top of the envelope
    double decaySeconds;
    double riseSeconds = 0.0001;
    double delaySeconds = 0.0;
};

/// A mono buffer in which a sound is built up from layers.
class Sound {
public:
    Sound(double sampleRate, double seconds);

    /// Steady resonances, fast enough for hundreds of them. They swell over `riseSeconds`.
    void addModes(std::span<const Mode> modes, double riseSeconds);

    /// Resonances of a drum head, which starts `bend` sharp (0.1 is 10 %) and relaxes over `bendSeconds`.
    void addHead(std::span<const Mode> modes, double bend, double bendSeconds);

    /// With `rattleHz`, the noise pulses at that rate, like snare wires thrown by the head or loose cymbals.
    void addNoise(const Burst& burst, Dice& dice, double rattleHz = 0.0);

    /// Rounds off the peaks, as a close microphone and its preamplifier do. Gentle at 1.
    void saturate(double drive);

    /// Removes rumble, fades the end to silence and scales to `peak`.
    std::vector<float> finish(float peak) &&;

private:
    double rate;
    std::vector<float> samples;
};

} // namespace bt6::drums
