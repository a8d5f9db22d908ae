/*
 * Runs each channel through a high shelf, a drive gain and two low-pass sections, then hands the
 * result to the convolver together with the unfiltered signal. The loading side picks a bank item
 * and a filter character through one variation number, which is atomic because the audio thread
 * reads it at each hit. Hue acts on the shelf at once, but on the low-pass only when the next
 * velocity is tracked.
 */
#include "dsp/reverb/MorphStage.h"

#include "dsp/math/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bt6::reverb {
namespace {

constexpr double maxImpulseSeconds = 1.0;
constexpr int variationCount = 8;
constexpr double shelfHz = 2297.0, shelfQ = 0.82, shelfLiftDb = 9.0;
constexpr float minCutoffHz = 10.0f, maxCutoffHz = 20000.0f;
/// The dampings that make two sections a fourth-order Butterworth low-pass.
constexpr float butterworthDamping1 = 0.765367f, butterworthDamping2 = 1.847759f;

struct HueRange {
    float atZero, atOne;

    float at(float hue) const noexcept { return (atOne - atZero) * hue + atZero; }
};

/// How the low-pass answers to the hue and to a hit's velocity.
struct FilterCharacter {
    HueRange cutoffHz, q, drive;
    float velocityToCutoff, velocityToQ, velocityToDrive;
    /// The ratio between what the hardest and the softest hit add to the cutoff.
    float cutoffSpan;
};

// Even variations take the first entry, odd ones the second.
constexpr std::array<FilterCharacter, 2> characters{{
    {{2966.135f, 308.27f}, {1.35f, 1.35f}, {0.707f, 0.707f}, 0.793f, 0.017f, 0.603f, 88245.305f},
    {{2966.135f, 148.85852f},
     {1.344828f, 1.344828f},
     {0.706897f, 0.706897f},
     0.896552f,
     0.103448f,
     0.603448f,
     300010.0f},
}};

} // namespace

void MorphStage::prepare(double rate, int phase)
{
    sampleRate = rate;
    designToneFilter();
    resetFilters();
    for (auto& samples : filtered)
        samples.resize(ConvolutionReverb::chunkSamples);
    convolver.prepare(rate, maxImpulseSeconds, phase);
    convolver.setManualMix(mix);
    // Must follow the convolver's preparation, since selecting does nothing before it.
    selectItem(true);
}

void MorphStage::setBank(std::shared_ptr<const ResampledMorphBank> newBank) noexcept
{
    bank = std::move(newBank);
    // Forced because a new bank can hold different samples under the same item number.
    selectItem(true);
}

void MorphStage::setVariation(int index) noexcept
{
    // Wraps negative numbers too: -1 becomes 7, which is item 3 with the second character.
    variation = static_cast<int>(dsp::floorModulo(index, variationCount));
    selectItem(false);
}

void MorphStage::selectItem(bool force) noexcept
{
    const int item = variation / static_cast<int>(characters.size());
    if (!convolver.isPrepared() || (!force && item == currentItem))
        return;
    currentItem = item;
    // An item beyond the bank's end loads an empty impulse, just as a missing bank does.
    if (bank && item < std::ssize(bank->items))
        convolver.loadImpulse(bank->items[item].left, bank->items[item].right);
    else
        convolver.loadImpulse({}, {});
}

void MorphStage::setOn(bool switchedOn) noexcept
{
    // Only a change from off to on clears the filters, so repeating the call while on leaves the
    // sound undisturbed.
    if (switchedOn && !on)
        resetFilters();
    on = switchedOn;
    convolver.setEnabled(on);
}

void MorphStage::setTone(float newHue, float newMix) noexcept
{
    mix = std::clamp(newMix, 0.0f, 1.0f);
    convolver.setManualMix(mix);
    if (const float clamped = std::clamp(newHue, 0.0f, 1.0f); clamped != hue) {
        hue = clamped;
        designToneFilter();
    }
}

void MorphStage::designToneFilter() noexcept
{
    const auto coeffs = dsp::highShelfCoeffs(sampleRate, shelfHz, shelfQ, (1.0f - hue) * shelfLiftDb);
    // Replaces the coefficients alone; the filters' state runs on through a hue change.
    for (ChannelFilter& channel : filters)
        channel.tone.coeffs = coeffs;
}

void MorphStage::trackVelocity(float velocity) noexcept
{
    const float strength = std::clamp(velocity, 0.0f, 1.0f);
    const FilterCharacter& character = characters[static_cast<std::size_t>(variation) % characters.size()];

    // Exponential in strength: with the first character a full hit adds 0.793 * 20000 = 15860 Hz,
    // the softest 15860 / 88245, about 0.18 Hz.
    const float openingHz = character.velocityToCutoff * maxCutoffHz * std::pow(character.cutoffSpan, strength - 1.0f);
    // The cap tied to the sample rate keeps the tangent below away from its pole at half that
    // rate.
    const float cutoffHz = std::min(std::clamp(openingHz + character.cutoffHz.at(hue), minCutoffHz, maxCutoffHz),
                                    static_cast<float>(dsp::maxFilterFreqShare * sampleRate));
    const float q = std::clamp(character.q.at(hue) + character.velocityToQ * 20.0f * strength, 1.0f, 10.0f);
    // Reaches the ceiling of 1 at a strength of about 0.243, so harder hits change only cutoff and
    // q.
    drive = std::clamp(character.drive.at(hue) + 2.0f * character.velocityToDrive * strength, 0.0f, 1.0f);

    const float prewarped = std::tan(cutoffHz * static_cast<float>(std::numbers::pi / sampleRate));
    // A q of 1 leaves the Butterworth response; more lowers both dampings and raises a resonance
    // near the cutoff.
    low1Coeffs = {prewarped, butterworthDamping1 / q};
    low2Coeffs = {prewarped, butterworthDamping2 / q};
}

void MorphStage::reset() noexcept
{
    resetFilters();
    convolver.reset();
}

void MorphStage::resetFilters() noexcept
{
    // Clears the state but carries the shelf's coefficients over, as they are designed only when
    // the rate or hue changes.
    for (ChannelFilter& channel : filters)
        channel = {.tone = {channel.tone.coeffs}};
}

void MorphStage::filter(std::span<const float> left, std::span<const float> right) noexcept
{
    const auto tick = [this](ChannelFilter& channel, float x) {
        return channel.low2.tick(channel.low1.tick(drive * channel.tone.tick(x), low1Coeffs).low, low2Coeffs).low;
    };
    auto [leftFilter, rightFilter] = filters;
    for (std::size_t i = 0; i < left.size(); ++i) {
        filtered[0][i] = tick(leftFilter, left[i]);
        filtered[1][i] = tick(rightFilter, right[i]);
    }
    // Stored before the check below, so that a reset there is not overwritten by the spoilt
    // copies.
    filters = {leftFilter, rightFilter};

    // One infinite sample would otherwise circulate as NaN for good.
    if (!std::isfinite(leftFilter.low2.ic2 + rightFilter.low2.ic2))
        resetFilters();
}

bool MorphStage::process(std::span<float> left, std::span<float> right) noexcept
{
    if (!on)
        return convolver.renderWet(left, right);
    // The filtered buffers hold one chunk, so longer blocks are split.
    for (std::size_t first = 0; first < left.size(); first += ConvolutionReverb::chunkSamples) {
        const std::size_t count = std::min(ConvolutionReverb::chunkSamples, left.size() - first);
        const auto dryLeft = left.subspan(first, count), dryRight = right.subspan(first, count);
        filter(dryLeft, dryRight);
        convolver.renderWet({filtered[0].data(), count}, {filtered[1].data(), count}, dryLeft, dryRight, dryLeft,
                            dryRight);
    }
    return false;
}

} // namespace bt6::reverb
