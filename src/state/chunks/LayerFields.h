#pragma once

#include "params/lane/EditPanelState.h"
#include "state/block/PayloadReader.h"
#include "state/block/PayloadWriter.h"

/// The groups of fields that edit panels and stack slots save alike. Each reader brings its values into range.
namespace bt6::state {

/// Trim, solo and mute.
void writeLayerSwitches(PayloadWriter&, const LayerSettings&);
void readLayerSwitches(PayloadReader&, LayerSettings&);

/// Velocity curve and envelope.
void writeLayerShape(PayloadWriter&, const LayerSettings&);
void readLayerShape(PayloadReader&, LayerSettings&);

void writeEnvelope(PayloadWriter&, const EnvelopeTimes&);
EnvelopeTimes readEnvelope(PayloadReader&);

/// The level in whole percent, which is all that older versions know.
void writeRoundedLevel(PayloadWriter&, const LayerSettings&);

/// The room-mix mode and the exact levels.
void writeRoomMix(PayloadWriter&, const LayerBlock&);
void readRoomMix(PayloadReader&, LayerBlock&);

/// Only the input side is brought into range.
void writeDynamics(PayloadWriter&, const DynamicsWindow&);
DynamicsWindow readDynamics(PayloadReader&);

/// Keeps `high` a velocity and `low` far enough below it.
void narrowToValidSpan(std::uint8_t& low, std::uint8_t& high) noexcept;

/// All of the routing but its ladder order.
void writeRoutingZones(PayloadWriter&, const ArticulationRouting&);
void readRoutingZones(PayloadReader&, ArticulationRouting&);

void readLadderOrder(PayloadReader&, ArticulationRouting&);

} // namespace bt6::state
