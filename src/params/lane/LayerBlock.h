#pragma once

#include "core/Lane.h"

#include <cstdint>

namespace bt6::state {

/// Either all three times are set or none is; an unset envelope leaves the shape to the level above it.
struct EnvelopeTimes {
    static constexpr float unset = -1.0f;

    float attackMs = unset;
    float holdMs = unset;
    float releaseMs = unset;

    bool isSet() const noexcept { return attackMs >= 0.0f; }

    bool operator==(const EnvelopeTimes&) const = default;
};

/// One velocity layer of a sample set's mix.
struct LayerSettings {
    float trimDb = 0.0f;
    bool solo = false;
    bool mute = false;
    float level = 100.0f; ///< percent
    float velocityCurve = 1.0f;
    EnvelopeTimes envelope;

    bool operator==(const LayerSettings&) const = default;
};

/// Where the layer levels come from.
enum class RoomMixMode : std::uint8_t {
    WholePercent, ///< the user's, in whole steps
    Measured,     ///< taken from the set's measured levels, and fractional
    TakeFromSet,  ///< still to be taken from the next set that loads
};

/// The velocities that are played and the input velocities that are spread over them, all 0..127.
struct DynamicsWindow {
    static constexpr int highestVelocity = 127;
    static constexpr int narrowestSpan = 4;

    std::uint8_t low = 0;
    std::uint8_t high = highestVelocity;
    std::uint8_t inputLow = 0;
    std::uint8_t inputHigh = highestVelocity;

    bool operator==(const DynamicsWindow&) const = default;
};

/// How a sample set's six layers are mixed, in a lane or in a stack slot.
struct LayerBlock {
    std::array<LayerSettings, core::layerCount> layers{};
    bool curveLink = false; ///< the first layer's curve and envelope stand for all
    RoomMixMode roomMixMode = RoomMixMode::TakeFromSet;
    DynamicsWindow dynamics;

    LayerSettings& operator[](int layer) noexcept { return layers[layer]; }
    const LayerSettings& operator[](int layer) const noexcept { return layers[layer]; }

    /// The block as it sounds, with the link carried out.
    LayerBlock withCurveLink() const noexcept
    {
        auto linked = *this;
        if (curveLink)
            for (auto& layer : linked.layers) {
                layer.velocityCurve = layers.front().velocityCurve;
                layer.envelope = layers.front().envelope;
            }
        return linked;
    }

    bool operator==(const LayerBlock&) const = default;
};

} // namespace bt6::state
