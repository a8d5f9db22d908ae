#pragma once

#include "dsp/strip/ChannelStrip.h"
#include "engine/params/DetectSettings.h"
#include "engine/params/SynthParams.h"

#include <array>
#include <cstdint>

namespace bt6::engine {

inline constexpr std::uint8_t maxMidiVelocity = 127;

/// Whether a stack slot stands in for some zones of the lane's own instrument.
enum class SlotClass : std::uint8_t { None, Toms, HiHat };

/// How one stack slot plays where it differs from its lane.
struct SlotSound {
    bool present = false;
    bool hasLayerTable = false; ///< `instrumentLayerGains` is in force
    SlotClass classKind = SlotClass::None;
    std::uint8_t classIndex = 0; ///< the column that a class slot plays
    LayerGains instrumentLayerGains = filledWith<LayerGains>(1.0f);
    MixLayerValues layerGain = filledWith<MixLayerValues>(1.0f);
    MixLayerValues layerCurve = filledWith<MixLayerValues>(1.0f);
    MixLayerValues envAttackMs = filledWith<MixLayerValues>(-1.0f);
    MixLayerValues envHoldMs = filledWith<MixLayerValues>(-1.0f);
    MixLayerValues envReleaseMs = filledWith<MixLayerValues>(-1.0f);
    float dynWindowLo = 0.0f;
    float dynWindowHi = 1.0f;
    float dynInputLo = 0.0f;
    float dynInputHi = 1.0f;
    bool pitchOn = false; ///< the slot has a pitch and speed of its own

    bool operator==(const SlotSound&) const = default;
};

/// A zone's bit in a set of zones; none for a hit without a zone.
constexpr unsigned zoneBit(int zone) noexcept
{
    return zone >= 0 && zone < 8 ? 1u << zone : 0u;
}

/// One stack slot, compiled.
struct SlotParams : SlotSound {
    double pitchRatio = 1.0;
    double speedRatio = 1.0;
    float level = 1.0f;
    std::uint8_t velLo = 0;
    std::uint8_t velHi = maxMidiVelocity;
    std::uint8_t route = 0; ///< bit z serves zone z; 0 serves every hit
};

/// One lane's slice of the parameter block, in the units of the audio path.
struct LaneParams : DetectParams {
    SynthParams synth;
    bool reverbOn = false;
    float reverbMix = 0.0f;
    float reverbPredelayMs = 0.0f;
    bool stealthOn = false;
    float stealthLevel = 0.030517f;
    float stealthFadeMs = 34.0136f;
    dsp::ChannelStripSettings strip;
    std::array<SlotParams, core::stackSlotCount> slots;
};

} // namespace bt6::engine
