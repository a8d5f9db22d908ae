#pragma once

#include "dsp/math/Fft.h"
#include "engine/params/SynthParams.h"

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::ui::synthed::logic {

/// Renders one hit of the synth with a voice of its own, from a clean start: what the lane plays for a hit at
/// `velocity`. Both spans are overwritten. Not the audio thread.
void renderSynthHit(const engine::SynthParams&, double sampleRate, float velocity, std::span<float> left,
                    std::span<float> right, std::uint64_t seed);

/// The engine's block for a lane record and the MIX knob's percent.
engine::SynthParams synthParamsFor(const state::LaneSynthState&, double mixPct);

/// How many samples a hit of the record needs, its tail included.
int oneHitLength(const state::LaneSynthState&, double sampleRate);

/// 4097 bins of an 8192-point Hann-windowed transform, in dB: a full-scale sine reads 0 at its peak.
std::vector<float> oneHitSpectrumDb(std::span<const float> samples, dsp::Fft&);

/// A spectrum on `columns` pixel columns of a logarithmic axis from `lowHz` to `highHz`.
std::vector<float> logFrequencyColumns(std::span<const float> spectrumDb, double sampleRate, int columns, double lowHz,
                                       double highHz);

/// One hit of a lane's synth at full and at half velocity, measured, with its spectrum and envelope: what the synth
/// editor shows after every edit. Its buffers are allocated once. Message thread.
class SynthOneHit {
public:
    static constexpr int capacity = 288000; ///< 3 s at 96 kHz
    static constexpr double highestRate = 96000.0;
    static constexpr int fftOrder = 13;
    static constexpr double silentDb = -160.0;

    SynthOneHit();

    void update(const state::LaneSynthState&, double mixPct, double rate, std::uint64_t renderSeed);

    std::vector<float> solidLeft, solidRight, ghostLeft, ghostRight;
    int length = 0;
    double sampleRate = 44100.0;
    std::uint64_t seed = 1;
    engine::SynthParams params;
    int solidTail = 0, ghostTail = 0;
    double solidPeak = 0.0, ghostPeak = 0.0;
    double solidPeakDb = silentDb, ghostPeakDb = silentDb;
    std::vector<float> spectrumDb;
    /// The loudest solid sample of each millisecond, as a share of the peak.
    std::vector<float> envelope;
    dsp::Fft fft;
    int revision = 0;

private:
    struct Measure {
        int tail = 0;
        double peak = 0.0, peakDb = silentDb;
    };
    static Measure measure(std::span<const float>);
    void buildEnvelope();
};

} // namespace bt6::ui::synthed::logic
