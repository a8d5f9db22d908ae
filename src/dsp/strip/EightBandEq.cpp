/*
 * Clamps the settings, turns each band into one biquad design shared by left and right, and
 * filters the block through the active bands one after another. `configure` decides which bands
 * run and `process` only follows `bandActive`, so the two must stay in step.
 */
#include "dsp/strip/EightBandEq.h"

#include <algorithm>
#include <cmath>

namespace bt6::dsp {
namespace {

constexpr float minFreqHz = 20.0f, maxFreqHz = 20000.0f;
constexpr float maxGainDb = 12.0f;
constexpr float minQ = 0.1f, maxQ = 20.0f;

void clampBand(EqBand& band, double sampleRate) noexcept
{
    const auto highestHz = static_cast<float>(maxFilterFreqShare * sampleRate);
    // The rate's own limit is applied last, so it wins even where it falls below `minFreqHz`.
    band.freqHz = std::min(std::clamp(band.freqHz, minFreqHz, maxFreqHz), highestHz);
    band.gainDb = std::clamp(band.gainDb, -maxGainDb, maxGainDb);
    band.q = std::clamp(band.q, minQ, maxQ);
    if (band.type > EqBandType::Notch)
        band.type = EqBandType::Bell;
}

bool changesSignal(const EqBand& band) noexcept
{
    // Relies on the order of `EqBandType`: the cuts and the notch come last and act whatever their
    // gain, while a bell or shelf at 0 dB is skipped.
    return band.on && (band.type >= EqBandType::LowCut || band.gainDb != 0.0f);
}

/// Runs the two channels side by side, so that each hides the latency of the other's recursion.
void filterPair(std::array<Tdf2Biquad, 2>& pair, std::span<float> left, std::span<float> right) noexcept
{
    // Works on local copies and stores them back after the loop, before the check on their states.
    auto [leftSection, rightSection] = pair;
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        if (i < left.size())
            left[i] = leftSection.tick(left[i]);
        if (i < right.size())
            right[i] = rightSection.tick(right[i]);
    }
    pair = {leftSection, rightSection};

    // One infinite sample would otherwise circulate as NaN for good.
    for (Tdf2Biquad& section : pair)
        if (!std::isfinite(section.z1 + section.z2))
            section.reset();
}

} // namespace

BiquadCoeffs bandCoeffs(const EqBand& band, double sampleRate) noexcept
{
    switch (band.type) {
    case EqBandType::LowShelf: return lowShelfCoeffs(sampleRate, band.freqHz, band.q, band.gainDb);
    case EqBandType::HighShelf: return highShelfCoeffs(sampleRate, band.freqHz, band.q, band.gainDb);
    case EqBandType::LowCut: return highPassCoeffs(sampleRate, band.freqHz, band.q);
    case EqBandType::HighCut: return lowPassCoeffs(sampleRate, band.freqHz, band.q);
    case EqBandType::Notch: return notchCoeffs(sampleRate, band.freqHz, band.q);
    case EqBandType::Bell: break;
    }
    // Reached by the bell and by any value outside the enumeration.
    return bellCoeffs(sampleRate, band.freqHz, band.q, band.gainDb);
}

void EightBandEq::setSampleRate(double rate) noexcept
{
    sampleRate = rate;
    EqSettings again = current;
    configure(again);
    reset();
}

void EightBandEq::configure(EqSettings& settings) noexcept
{
    // Compared with the settings as they arrived, not as clamped: a caller that keeps sending a
    // `q` of 50 would never match the stored 20.
    if (sampleRate == lastRate && settings == lastRaw)
        return;
    lastRaw = settings;
    lastRate = sampleRate;

    for (std::size_t k = 0; k < eqBandCount; ++k) {
        EqBand& band = settings.bands[k];
        clampBand(band, sampleRate);
        const bool active = settings.on && changesSignal(band);
        const BiquadCoeffs coeffs = active ? bandCoeffs(band, sampleRate) : BiquadCoeffs{};
        for (Tdf2Biquad& section : sections[k]) {
            section.coeffs = coeffs;
            // A band that stays active keeps its state through a change of design, so the sound
            // carries on; one that switches on or off starts from a cleared state.
            if (active != bandActive[k])
                section.reset();
        }
        bandActive[k] = active;
    }
    current = settings;
}

void EightBandEq::reset() noexcept
{
    for (auto& pair : sections)
        for (Tdf2Biquad& section : pair)
            section.reset();
}

void EightBandEq::process(std::span<float> left, std::span<float> right) noexcept
{
    for (std::size_t k = 0; k < eqBandCount; ++k)
        if (bandActive[k])
            filterPair(sections[k], left, right);
}

} // namespace bt6::dsp
