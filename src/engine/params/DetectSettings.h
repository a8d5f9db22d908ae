#pragma once

#include "core/Lane.h"
#include "dsp/routing/StackRouting.h"

#include <array>

namespace bt6::engine {

/// Layers of a sample set: the main one and up to twelve more, such as room microphones.
inline constexpr int maxLayers = 13;

using LayerGains = std::array<float, maxLayers>;
/// For the first layers, which have controls of their own.
using MixLayerValues = std::array<float, core::layerCount>;

/// An array of floats that all hold `value`.
template <typename Array>
constexpr Array filledWith(typename Array::value_type value) noexcept
{
    Array array{};
    array.fill(value);
    return array;
}

/// What decides which sample a hit plays and how it is aligned. The track map plans with the same record, and
/// a plan is stale once it changes.
struct DetectSettings {
    bool handSwitching = true;
    bool initFlag = true; ///< match dynamics rows; without it every hit plays the first row
    bool roundRobin = true;
    float handTimingMs = 670.0f; ///< hits closer than this alternate hands
    int articulation = 1;        ///< the column played when routing gives none
    int sampleRate = 44100;
    float velocityCurve = -1.0f; ///< exponent; linear when not above 0
    float dynWindowLo = -1.0f;   ///< with `dynWindowHi`, the rows that may play
    float dynWindowHi = -1.0f;
    float dynInputLo = 0.0f; ///< with `dynInputHi`, the input range that is spread over 0..1
    float dynInputHi = 1.0f;
    StackRouting splitRecord;
    bool levelMatch = false; ///< take a hit's level from the RMS after its onset, not from its peak
    bool alignMode = false;

    bool operator==(const DetectSettings&) const = default;
};

/// Everything a trigger chain and its voices read. Times of -1 mean "not set".
struct DetectParams : DetectSettings {
    float blend = 1.0f;
    float tracking = 1.0f;
    bool blendValid = true; ///< apply `tracking` to the voices' gain
    float fixedGain = 1.0f;
    LayerGains instrumentLayerGains{1.0f};
    bool noLayerTable = true; ///< use the instrument's own layer levels
    double pitchRatio = 1.0;
    bool midiTrigger = false;
    LayerGains layerGain = filledWith<LayerGains>(1.0f);
    float detectFloor = -1.0f;
    float retriggerMs = -1.0f;
    float detectDetail = -1.0f; ///< as `scaledDetail` gives it
    bool phaseFlip = false;
    float envAttackMs = -1.0f;
    float envHoldMs = -1.0f;
    float envReleaseMs = -1.0f;
    MixLayerValues layerCurve = filledWith<MixLayerValues>(1.0f);
    MixLayerValues layerEnvAttackMs = filledWith<MixLayerValues>(-1.0f);
    MixLayerValues layerEnvHoldMs = filledWith<MixLayerValues>(-1.0f);
    MixLayerValues layerEnvReleaseMs = filledWith<MixLayerValues>(-1.0f);
    bool layerEnvValid = false; ///< the voices take their envelopes from the per-layer arrays
    float autoHatChoke = 0.0f;  ///< seconds; stamped in by the engine
    double speedRatio = 0.0;    ///< follows `pitchRatio` when not above 0
    bool highQualityResampling = false;
    float kitThresholdGain = 0.0f;
    float kitDetail = 0.0f;
};

} // namespace bt6::engine
