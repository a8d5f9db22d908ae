#include "dsp/strip/EnvelopeFollower.h"

namespace bt6::dsp {
namespace {

/// The one-pole coefficient for a time control, which spans 2^-9 to 2^3.
float coeffFor(float timeParam, float rateConst) noexcept
{
    const float time = std::pow(2.0f, 12.0f * timeParam - 9.0f);
    return std::clamp(rateConst / (time + 1.0e-8f), 0.0f, 1.0f);
}

} // namespace

void EnvelopeFollower::setSampleRate(double rate) noexcept
{
    rateConst = 6.2831855f / static_cast<float>(rate);
    decayGrowth = static_cast<float>(rate) / 88200.0f * 0.00001f + 1.0f;
}

void EnvelopeFollower::configure(float attackParam, float releaseParam, float gain, bool fast) noexcept
{
    if (const Controls wanted{attackParam, releaseParam, gain, fast, rateConst}; wanted != controls) {
        controls = wanted;
        // Above 1 the smoother would overshoot, and above 2 diverge.
        attackCoeff = std::min(coeffFor(attackParam, rateConst) * (fast ? 8.0f : 1.0f), 1.0f);
        releaseCoeff = coeffFor(releaseParam, rateConst);
        decayStart = coeffFor(releaseParam, 0.05f * rateConst);
    }
    decayCoeff = decayStart;
}

void EnvelopeFollower::reset() noexcept
{
    state = {};
    decayCoeff = decayStart;
}

} // namespace bt6::dsp
