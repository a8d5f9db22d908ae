/*
 * Saves the edit panel as one versioned payload and restores it, replacing damaged values with
 * usable ones. The payload is ordered by section, not by lane, and carries no section names or
 * lengths, so writer and reader must walk the same sections in the same order. Loading settles the
 * version, resets the panel, then fills it in place and stops at the first section that runs
 * short. Field groups shared with other chunks go through the helpers of LayerFields.
 */
#include "state/chunks/Chunks.h"
#include "state/chunks/LayerFields.h"

namespace bt6::state {
namespace {

constexpr std::uint16_t oldestReadableMinor = 12;
constexpr std::uint16_t roomMixMinor = 13;

/// Two bytes that no reader looks at.
constexpr std::array<std::uint8_t, 2> unusedLaneBytes{33, 66};

void writeLaneBody(PayloadWriter& out, const LanePanel& lane)
{
    for (const auto& layer : lane.layers)
        writeLayerSwitches(out, layer);
    out.flag(lane.curveLink);
    out.f32(lane.velocityCurve);
    out.bytes(unusedLaneBytes);
}

void readLaneBody(PayloadReader& in, LanePanel& lane)
{
    for (auto& layer : lane.layers)
        readLayerSwitches(in, layer);
    lane.curveLink = in.flag();
    const float curve = in.f32();
    lane.velocityCurve = std::isfinite(curve) ? curve : 1.0f;
    in.skip(unusedLaneBytes.size());
}

} // namespace

// The chunk grew by appending sections, each of which runs over all six lanes.
void writeEditPanelChunk(PayloadWriter& out, const EditPanelState& panel)
{
    out.version(roomMixMinor);
    for (const auto& lane : panel.lanes)
        writeLaneBody(out, lane);
    // Levels are stored twice: here as whole percents and in the room-mix section at the end as
    // exact floats. A level of 72.6 goes out as 73 here and as 72.6 there.
    for (const auto& lane : panel.lanes)
        for (const auto& layer : lane.layers)
            writeRoundedLevel(out, layer);
    for (const auto& lane : panel.lanes)
        writeDynamics(out, lane.dynamics);
    out.f32(panel.editWindow);
    for (const auto& lane : panel.lanes)
        writeEnvelope(out, lane.envelope);
    for (const auto& lane : panel.lanes)
        for (const auto& layer : lane.layers)
            writeLayerShape(out, layer);
    for (const auto& lane : panel.lanes)
        out.u8(lane.articulation);
    for (const auto& lane : panel.lanes)
        writeRoutingZones(out, lane.routing);
    for (const auto& lane : panel.lanes)
        out.bytes(lane.routing.ladderOrder);
    for (const auto& lane : panel.lanes)
        writeRoomMix(out, lane);
}

ChunkOutcome readEditPanelChunk(PayloadReader& in, EditPanelState& panel)
{
    if (const auto settled = in.readVersion())
        return *settled;
    if (in.minorVersion() < oldestReadableMinor)
        return ChunkOutcome::dropped();

    // Returns above this line leave the panel untouched; those below can leave it reset and partly
    // filled.
    panel = {};
    for (std::size_t index = 0; auto& lane : panel.lanes) {
        // Minor 12 has no room-mix section, so this mode stands for such payloads and fits the
        // whole-percent levels they carry.
        lane.roomMixMode = RoomMixMode::WholePercent;
        readLaneBody(in, lane);
        if (!in.ok())
            return in.truncatedInLane(index);
        ++index;
    }

    // Runs one section over all lanes and checks once at its end, so the error names the section
    // but not the lane.
    const auto section = [&](const std::string& name, auto readLane) {
        std::ranges::for_each(panel.lanes, readLane);
        return in.ok() ? fmt::ReadStatus() : in.truncated(name + " tail");
    };

    BT6_TRY_READ(section("layer-level", [&](LanePanel& lane) {
        for (auto& layer : lane.layers)
            layer.level = in.u8();
    }));
    BT6_TRY_READ(section("dynamics-window", [&](LanePanel& lane) { lane.dynamics = readDynamics(in); }));

    const float editWindow = in.f32();
    if (!in.ok())
        return in.truncated("edit-window tail");
    // NaN, infinity, zero and negative values all come out as 0.
    panel.editWindow = std::isfinite(editWindow) && editWindow > 0.0f ? editWindow : 0.0f;

    BT6_TRY_READ(section("envelope", [&](LanePanel& lane) { lane.envelope = readEnvelope(in); }));
    BT6_TRY_READ(section("layer-curve", [&](LanePanel& lane) {
        for (auto& layer : lane.layers)
            readLayerShape(in, layer);
    }));
    BT6_TRY_READ(section("articulation", [&](LanePanel& lane) {
        const auto articulation = in.u8();
        // Zero and numbers above kArticulationCount become articulation 1, not the nearest bound.
        lane.articulation = articulation >= 1 && articulation <= kArticulationCount ? articulation : 1;
    }));
    BT6_TRY_READ(section("routing", [&](LanePanel& lane) { readRoutingZones(in, lane.routing); }));
    BT6_TRY_READ(section("ladder-order", [&](LanePanel& lane) { readLadderOrder(in, lane.routing); }));
    // Overwrites the levels of the layer-level section, so it has to run after it: 73 becomes 72.6
    // again.
    if (in.minorVersion() >= roomMixMinor)
        BT6_TRY_READ(section("room-mix", [&](LanePanel& lane) { readRoomMix(in, lane); }));

    return in.onlyPaddingLeft() ? ChunkOutcome::applied() : in.trailingBytesAfter("lanes");
}

} // namespace bt6::state
