#pragma once

#include "engine/params/DetectSettings.h"

namespace bt6 {
class Instrument;
}

namespace bt6::engine {

/// How strong a hit was, as its record has it.
struct HitStrength {
    float level = 0.0f;
    /// The peak level, which serves when `level` is an RMS and the sample has none to compare it with.
    float rawLevel = 0.0f;
    bool levelFromRms = false;
};

/// What a hit of this level is worth at a tracking of 0..1: half scale without tracking, its own level with all of it.
constexpr float trackedLevel(float tracking, float level) noexcept
{
    return (1.0f - tracking) * 0.5f + tracking * level;
}

/// Samples are inverted to match an inverted input, and once more by the lane's phase switch.
constexpr float polaritySign(const DetectParams& params, bool inputInverted) noexcept
{
    return params.phaseFlip != inputInverted ? -1.0f : 1.0f;
}

/// The factor that brings a sample (numbered from 1) from its own loudness to the hit's tracked level.
float trackingGain(const Instrument& instrument, int sample, const HitStrength& hit, float tracking) noexcept;

/// The level at which a layer (0 for the main one) is sent to the lane, before the layer's own fader.
float sendGain(const Instrument& instrument, const DetectParams& params, int layer) noexcept;

/// The signed gain at which the main layer plays a sample for a hit; 1 without an instrument or such a sample.
/// `inputInverted` is the polarity that the chain detected.
float laneSampleGain(const Instrument* instrument, const DetectParams& params, bool inputInverted, int sample,
                     const HitStrength& hit) noexcept;

} // namespace bt6::engine
