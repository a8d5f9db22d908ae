/*
 * Renders a preview of the synth sound and reduces it to peaks, tails, a spectrum and an envelope.
 * SynthOneHit::update drives the work: it turns the record into engine parameters, works out the
 * length, renders a loud and a soft hit, measures them, then derives spectrum and envelope from
 * the loud hit's left channel. The results stay in public fields until the next update. Each
 * render makes a new voice, so no hit inherits anything from the one before.
 */
#include "ui/synthed/logic/SynthOneHit.h"

#include "engine/voices/SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace bt6::ui::synthed::logic {
namespace {

constexpr int fftSize = 1 << SynthOneHit::fftOrder;
// A full-scale sine gives fftSize / 2 in its bin and the Hann window halves that, so 8192 / 4 =
// 2048 reads as 0 dB.
constexpr double fullScaleSineDivisor = fftSize / 4.0;
constexpr double floorDb = -84.0;
constexpr float solidVelocity = 1.0f, ghostVelocity = 0.5f;

std::unique_ptr<engine::SynthVoice> freshVoice(const engine::SynthParams& params, double sampleRate, std::uint64_t seed)
{
    auto voice = std::make_unique<engine::SynthVoice>();
    voice->prepare(sampleRate, seed);
    voice->configure(params);
    return voice;
}

} // namespace

void renderSynthHit(const engine::SynthParams& params, double sampleRate, float velocity, std::span<float> left,
                    std::span<float> right, std::uint64_t seed)
{
    const auto voice = freshVoice(params, sampleRate, seed);
    std::ranges::fill(left, 0.0f);
    std::ranges::fill(right, 0.0f);
    voice->trigger(0, std::clamp(velocity, 0.0f, 1.0f));
    voice->render(left, right);
}

engine::SynthParams synthParamsFor(const state::LaneSynthState& record, double mixPct)
{
    engine::SynthParams params;
    params.sound = record;
    auto& sound = params.sound;
    // An unknown wave falls back to 0, while the modes and the ratio below stop at their last
    // valid value.
    if (sound.wave > engine::SynthParams::lastWave)
        sound.wave = 0;
    sound.noiseMode = std::min(sound.noiseMode, engine::SynthParams::lastFilterMode);
    sound.filterMode = std::min(sound.filterMode, engine::SynthParams::lastFilterMode);
    sound.osc2Ratio = std::min(sound.osc2Ratio, engine::SynthParams::lastOsc2Ratio);
    params.mix = static_cast<float>(std::clamp(mixPct / 100.0, 0.0, 1.0));
    params.on = true;
    return params;
}

int oneHitLength(const state::LaneSynthState& record, double sampleRate)
{
    const double longest = std::max(record.noiseDecayMs, record.decayMs);
    // 13.82 time constants bring an exponential down to about a millionth. ATTACK 1 and DECAY 180,
    // with the noise decay no longer than that, come to about 1052 ms, some 50600 samples at 48
    // kHz.
    const double ms = std::max(static_cast<double>(record.attackMs), 0.0) +
                      std::pow(2.0, 0.32) * longest / 3.0 * 13.82 + 6.0 + 10.0;
    const double frames = std::ceil(ms * sampleRate / 1000.0) + 64.0;
    // The upper bound keeps the hit inside SynthOneHit's buffers.
    return static_cast<int>(std::clamp(frames, 64.0, static_cast<double>(SynthOneHit::capacity)));
}

std::vector<float> oneHitSpectrumDb(std::span<const float> samples, dsp::Fft& fft)
{
    if (fft.size() != static_cast<std::size_t>(fftSize))
        fft.init(SynthOneHit::fftOrder);
    auto time = fft.timeBuffer();
    // The transform's buffer is reused, so a hit shorter than it must be followed by zeros. Of a
    // longer hit only the first 8192 samples count.
    std::ranges::fill(time, 0.0f);
    const std::size_t count = std::min(samples.size(), time.size());
    for (std::size_t i = 0; i < count; ++i) {
        const double weight = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (fftSize - 1));
        time[i] = static_cast<float>(samples[i] * weight);
    }
    fft.forwardInPlace();
    const auto bins = fft.frequencyBuffer();
    std::vector<float> db(bins.size());
    for (std::size_t k = 0; k < bins.size(); ++k)
        db[k] = static_cast<float>(20.0 * std::log10(std::abs(bins[k]) / fullScaleSineDivisor + 1e-9));
    return db;
}

std::vector<float> logFrequencyColumns(std::span<const float> s, double sampleRate, int columns, double lowHz,
                                       double highHz)
{
    std::vector<float> out(static_cast<std::size_t>(std::max(columns, 0)), static_cast<float>(floorDb));
    const int binCount = static_cast<int>(s.size());
    if (binCount < 2 || columns <= 0)
        return out;
    const double binHz = sampleRate / fftSize, span = std::log(highHz / lowHz);
    const auto at = [&](double share) { return lowHz * std::exp(span * std::clamp(share, 0.0, 1.0)); };
    for (int i = 0; i < columns; ++i) {
        const double f0 = at(static_cast<double>(i) / columns), f1 = at(static_cast<double>(i + 1) / columns);
        const auto first = static_cast<long long>(std::ceil(f0 / binHz));
        const auto last = static_cast<long long>(std::floor(f1 / binHz));
        float value = -200.0f;
        // A column that spans two or more bins shows the loudest, so a narrow peak is not lost: at
        // 48 kHz, 1000 to 1100 Hz covers bins 171 to 187. A column wholly above the last bin stays
        // at -200.
        if (last > first) {
            for (long long k = std::max(first, 0LL); k <= std::min<long long>(last, binCount - 1); ++k)
                value = std::max(value, s[static_cast<std::size_t>(k)]);
        } else {
            // Low columns can be narrower than a bin. At 48 kHz, 20 to 21 Hz lies between bins 3
            // and 4, so the value is interpolated at the column's logarithmic centre, about 3.5.
            const double centre =
                lowHz * std::exp(span * (static_cast<double>(i) + 0.5) / columns) / binHz;
            const double p = std::clamp(centre, 0.0, static_cast<double>(binCount - 1));
            const auto k = static_cast<std::size_t>(std::floor(p));
            const double frac = p - static_cast<double>(k);
            const std::size_t next = std::min<std::size_t>(k + 1, static_cast<std::size_t>(binCount - 1));
            value = static_cast<float>(s[k] * (1.0 - frac) + s[next] * frac);
        }
        out[static_cast<std::size_t>(i)] = value;
    }
    return out;
}

SynthOneHit::SynthOneHit()
    : solidLeft(capacity), solidRight(capacity), ghostLeft(capacity), ghostRight(capacity), fft(fftOrder)
{
    params = engine::SynthParams{};
}

// The tail is the index after the last sample that is not exactly zero: 0, 0.5, -0.25, 0 gives
// tail 3 and peak 0.5. Silence gives tail 0 and silentDb, which avoids log10(0).
SynthOneHit::Measure SynthOneHit::measure(std::span<const float> samples)
{
    Measure result;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double level = std::fabs(samples[i]);
        if (level > 0.0)
            result.tail = static_cast<int>(i) + 1;
        result.peak = std::max(result.peak, level);
    }
    result.peakDb = result.peak > 0.0 ? 20.0 * std::log10(result.peak) : silentDb;
    return result;
}

// The order matters: the length needs the corrected rate, and buildEnvelope reads sampleRate,
// solidTail and solidPeak. Samples past `length` may be left from an earlier, longer hit, so
// readers must stop there. The revision rises last, once the other fields agree.
void SynthOneHit::update(const state::LaneSynthState& record, double mixPct, double rate, std::uint64_t renderSeed)
{
    sampleRate = rate > 0.0 ? std::min(rate, highestRate) : 44100.0;
    seed = renderSeed;
    params = synthParamsFor(record, mixPct);
    length = oneHitLength(record, sampleRate);

    const auto frames = static_cast<std::size_t>(length);
    const auto part = [frames](std::vector<float>& buffer) { return std::span<float>(buffer.data(), frames); };
    // Both hits from one voice in one pass, as two calls of renderSynthHit would give them.
    freshVoice(params, sampleRate, seed)
        ->renderPair(solidVelocity, ghostVelocity, part(solidLeft), part(solidRight), part(ghostLeft),
                     part(ghostRight));

    const auto solid = measure(part(solidLeft)), ghost = measure(part(ghostLeft));
    solidTail = solid.tail, solidPeak = solid.peak, solidPeakDb = solid.peakDb;
    ghostTail = ghost.tail, ghostPeak = ghost.peak, ghostPeakDb = ghost.peakDb;

    spectrumDb = oneHitSpectrumDb(part(solidLeft), fft);
    buildEnvelope();
    ++revision;
}

void SynthOneHit::buildEnvelope()
{
    const double framesPerMs = sampleRate / 1000.0;
    // At least one entry, so that size() - 1 below cannot wrap for a silent hit. At 48 kHz a tail
    // of 4800 samples gives 100 entries.
    envelope.assign(std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(solidTail / framesPerMs))), 0.0f);
    for (int j = 0; j < solidTail; ++j) {
        const auto bin = std::min(static_cast<std::size_t>(std::trunc(j / framesPerMs)), envelope.size() - 1);
        envelope[bin] = std::max(envelope[bin], std::fabs(solidLeft[static_cast<std::size_t>(j)]));
    }
    // A silent hit stays at zero; dividing by its peak would give NaN.
    if (solidPeak > 0.0)
        for (float& value : envelope)
            value = static_cast<float>(value / solidPeak);
}

} // namespace bt6::ui::synthed::logic
