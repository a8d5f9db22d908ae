/*
 * Reads typed settings out of a flat array of parameter values by way of an index of rows. It
 * holds references and no state of its own, so it is cheap to build for a single conversion.
 */
#pragma once

#include "engine/params/EngineParamBlock.h"
#include "engine/params/LaneTables.h"
#include "params/ParamIndex.h"
#include "params/lane/LaneSynthState.h"

namespace bt6::engine {

/// The plain value of every catalogue row at one moment.
using ParamValues = std::array<float, params::kParamSpecCount>;

/// Converts one set of values into what the audio thread reads. Never allocates.
class ParamReading {
public:
    // Neither argument is copied: both must outlive this object, and a temporary would leave it
    // dangling. Values changed in the array show up in the next read.
    ParamReading(const ParamValues& plainValues, const params::ParamIndex& paramIndex) noexcept
        : values(plainValues), index(paramIndex)
    {}

    GlobalParams globals() const noexcept;
    // Overwrites the lane's settings in place, which spares the audio thread a second copy of a
    // large block.
    void compileLane(std::size_t lane, const LaneTables& tables, float sampleRate, LaneParams& out) const noexcept;

    DetectParams detectParams(std::size_t lane, const LaneTables& tables, float sampleRate) const noexcept;
    dsp::ChannelStripSettings strip(std::size_t lane) const noexcept;
    state::LaneSynthState synthState(std::size_t lane) const noexcept;

private:
    using Rows = params::LaneParamIndex;

    // The row is not checked, so it must be a valid one from the index.
    float value(int row) const noexcept { return values[static_cast<std::size_t>(row)]; }
    bool on(int row) const noexcept { return params::isOn(value(row)); }
    // Scales without bounding: 62 gives 0.62, and 150 would give 1.5.
    float fraction(int row) const noexcept { return value(row) / 100.0f; }
    float velocity(int row) const noexcept { return value(row) / maxMidiVelocity; }
    std::uint8_t choice(int row, int first, int last) const noexcept;

    DetectSettings detectSettings(const Rows& rows, const LaneTables& tables, float sampleRate) const noexcept;
    LayerGains layerGains(const Rows& rows, const LaneTables& tables) const noexcept;
    void readEnvelopes(const Rows& rows, const LaneTables& tables, DetectParams& out) const noexcept;
    dsp::EqSettings eq(int onRow, const params::EqIndex& bands) const noexcept;
    SynthParams synth(std::size_t lane) const noexcept;
    SlotWord slotWord(const Rows& rows, const LaneTables& tables, std::size_t slot) const noexcept;

    const ParamValues& values;
    const params::ParamIndex& index;
};

} // namespace bt6::engine
