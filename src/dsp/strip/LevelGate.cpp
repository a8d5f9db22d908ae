#include "dsp/strip/LevelGate.h"

#include "dsp/filter/Denormal.h"
#include "dsp/math/SeriesMath.h"

#include <algorithm>
#include <cmath>

namespace bt6::dsp {
namespace {

constexpr double switchFadeMs = 2.0;
/// An envelope this close to its end counts as having arrived.
constexpr double arrivalMargin = 0.0001;
/// In single precision the smoother would stall just here, short of 1.
constexpr float almostOpen = 0.99999976f;

double onePoleCoeff(float ms, double sampleRate) noexcept
{
    return ms > 0.0f && sampleRate > 0.0 ? std::exp(-1.0 / (ms * sampleRate * 0.001)) : 0.0;
}

float stereoLevel(float left, float right) noexcept
{
    return std::sqrt((left * left + right * right) * 0.5f);
}

} // namespace

void LevelGate::setSampleRate(double rate) noexcept
{
    sampleRate = rate;
    amountStep = 1.0f / static_cast<float>(std::max(1L, std::lround(switchFadeMs * rate * 0.001)));
    GateSettings again = settings;
    configure(again);
    state = {.amount = targetAmount()};
}

void LevelGate::configure(GateSettings& wanted) noexcept
{
    if (sampleRate == lastRate && wanted == lastSettings)
        return;
    lastSettings = wanted;
    lastRate = sampleRate;

    wanted.thresholdDb = std::clamp(wanted.thresholdDb, -96.0f, 0.0f);
    wanted.attackMs = std::clamp(wanted.attackMs, 0.0f, 100.0f);
    wanted.holdMs = std::clamp(wanted.holdMs, 0.0f, 1000.0f);
    wanted.releaseMs = std::clamp(wanted.releaseMs, 0.0f, 4000.0f);
    settings = wanted;

    thresholdLin = seriesDbToGain(settings.thresholdDb);
    attackCoeff = onePoleCoeff(settings.attackMs, sampleRate);
    releaseCoeff = onePoleCoeff(settings.releaseMs, sampleRate);
    holdSamples = static_cast<int>(static_cast<float>(sampleRate) * settings.holdMs * 0.001f);
}

void LevelGate::process(std::span<float> left, std::span<float> right, std::span<float> gainOut) noexcept
{
    const std::size_t samples = std::min(left.size(), right.size());
    left = left.first(samples);
    right = right.first(samples);
    gainOut = gainOut.first(std::min(samples, gainOut.size()));

    if (staysClosed(left, right)) {
        const float gain = 1.0f - state.amount;
        for (std::size_t i = 0; i < samples; ++i) {
            left[i] *= gain;
            right[i] *= gain;
        }
        std::ranges::fill(gainOut, 0.0f);
        return;
    }

    for (std::size_t i = 0; i < samples; ++i) {
        stepEnvelope(stereoLevel(left[i], right[i]) >= thresholdLin);
        const float gain = nextGain();
        left[i] *= gain;
        right[i] *= gain;
        if (i < gainOut.size())
            gainOut[i] = static_cast<float>(state.envelope);
    }
}

bool LevelGate::staysClosed(std::span<const float> left, std::span<const float> right) const noexcept
{
    if (state.phase != Phase::Closed || state.smoothedGain != 0.0f || state.amount != targetAmount())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (stereoLevel(left[i], right[i]) >= thresholdLin)
            return false;
    return true;
}

void LevelGate::stepEnvelope(bool loud) noexcept
{
    switch (state.phase) {
    case Phase::Closed:
        if (loud)
            state.phase = Phase::Opening;
        break;

    case Phase::Opening:
        if (!loud) {
            state.phase = Phase::Closing;
        } else if (const double missing = (1.0 - state.envelope) * attackCoeff; missing > arrivalMargin) {
            state.envelope = 1.0 - missing;
        } else {
            state.envelope = 1.0;
            state.holdLeft = holdSamples;
            state.phase = Phase::Holding;
        }
        break;

    case Phase::Holding:
        if (loud)
            state.holdLeft = holdSamples;
        else if (state.holdLeft > 0)
            --state.holdLeft;
        else
            state.phase = Phase::Closing;
        break;

    case Phase::Closing:
        if (loud) {
            state.phase = Phase::Opening;
        } else if ((state.envelope *= releaseCoeff) <= arrivalMargin) {
            state.envelope = 0.0;
            state.phase = Phase::Closed;
        }
        break;
    }
}

float LevelGate::nextGain() noexcept
{
    state.smoothedGain = flushDenormal(0.1f * static_cast<float>(state.envelope) + 0.9f * state.smoothedGain);
    if (state.envelope == 1.0 && state.smoothedGain >= almostOpen)
        state.smoothedGain = 1.0f;
    if (const float target = targetAmount(); state.amount != target)
        state.amount = std::clamp(target, state.amount - amountStep, state.amount + amountStep);
    return (state.smoothedGain - 1.0f) * state.amount + 1.0f;
}

} // namespace bt6::dsp
