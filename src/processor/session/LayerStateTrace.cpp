/*
 * Writes one log line for the edit panel of each lane and one for each filled stack slot, both
 * laid out by the same helper. The lane line goes on with index and value pairs of the lane's
 * layer parameters, so a mismatch between the two shows in one place.
 */
#include "processor/session/LayerStateTrace.h"

#include "core/log/Log.h"

namespace bt6 {
namespace {

constexpr std::uint16_t traceSlotLayers = 0x0A25, traceLaneLayers = 0x0A27;

void append(std::string& line, std::initializer_list<diag::TraceValue> values)
{
    for (const auto value : values)
        core::appendStateValue(line, value);
}

void appendLayers(std::string& line, const state::LayerBlock& block)
{
    // The layer count comes ahead of the eight values of each layer, so a reader can tell where
    // the layers end and the parameter pairs begin.
    append(line, {block.curveLink, block.roomMixMode, core::layerCount});
    for (const auto& layer : block.layers)
        append(line, {layer.level, layer.trimDb, layer.mute, layer.solo, layer.velocityCurve, layer.envelope.attackMs,
                      layer.envelope.holdMs, layer.envelope.releaseMs});
}

} // namespace

void traceLayerState(std::uintptr_t instanceNumber, LayerTraceStage stage, const state::SessionState& state)
{
    // Leaving here spares every save and restore the building of lines that nobody would read.
    if (!log::isEnabled())
        return;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto line = core::formatTraceLine(traceLaneLayers, {instanceNumber, stage, lane});
        appendLayers(line, state.editPanel.lanes[lane]);
        const auto prefix = params::laneParamId(lane, "layer");
        for (const auto& [id, value] : state.parameters)
            if (id.starts_with(prefix))
                append(line, {params::indexOfParam(id), value});
        log::write(line);

        for (int index = 0; index < core::stackSlotCount; ++index) {
            if (const auto& slot = state.stacks.lanes[lane][index]; slot.filled) {
                line = core::formatTraceLine(traceSlotLayers, {instanceNumber, stage, lane, index, slot.level});
                appendLayers(line, slot.layers);
                log::write(line);
            }
        }
    }
}

} // namespace bt6
