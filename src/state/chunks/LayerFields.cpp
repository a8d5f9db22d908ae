/*
 * Converts small groups of layer, envelope, dynamics and routing fields to bytes and back, for the
 * chunk code to string together. The readers return no status: they repair what they get, and the
 * caller has to ask the PayloadReader whether the bytes sufficed. Each reader must consume just as
 * many bytes as its writer puts out, the unused ones included, or the fields after it shift.
 */
#include "state/chunks/LayerFields.h"

#include <cmath>

namespace bt6::state {
namespace {

constexpr float fullLevel = 100.0f;
constexpr float minVelocityCurve = 0.25f, maxVelocityCurve = 4.0f;
constexpr float maxAttackMs = 1000.0f, maxHoldMs = 10000.0f, minReleaseMs = 1.0f, maxReleaseMs = 10000.0f;
constexpr int maxSplitPercent = 99;

/// Two bytes that no reader looks at.
constexpr std::array<std::uint8_t, 2> unusedLayerBytes{0, 100};

// The finite test has to come first, since std::clamp lets NaN through. Infinity takes the
// fallback too, not the nearer bound: a level of 250 becomes 100, and so does one of minus
// infinity.
float clampOr(float value, float lowest, float highest, float whenNotFinite)
{
    return std::isfinite(value) ? std::clamp(value, lowest, highest) : whenNotFinite;
}

// Too large a value is taken as unset and not cut to the limit: a split of 120 becomes 0, not 99.
std::uint8_t zeroAbove(std::uint8_t value, int highest)
{
    return value <= highest ? value : 0;
}

} // namespace

void writeLayerSwitches(PayloadWriter& out, const LayerSettings& layer)
{
    out.f32(layer.trimDb);
    out.bytes(unusedLayerBytes);
    out.flag(layer.solo);
    out.flag(layer.mute);
}

void readLayerSwitches(PayloadReader& in, LayerSettings& layer)
{
    const float trimDb = in.f32();
    // Trim has no limits here; it merely has to be finite.
    layer.trimDb = std::isfinite(trimDb) ? trimDb : 0.0f;
    in.skip(unusedLayerBytes.size());
    layer.solo = in.flag();
    layer.mute = in.flag();
}

void writeLayerShape(PayloadWriter& out, const LayerSettings& layer)
{
    out.f32(layer.velocityCurve);
    writeEnvelope(out, layer.envelope);
}

void readLayerShape(PayloadReader& in, LayerSettings& layer)
{
    layer.velocityCurve = clampOr(in.f32(), minVelocityCurve, maxVelocityCurve, 1.0f);
    layer.envelope = readEnvelope(in);
}

void writeEnvelope(PayloadWriter& out, const EnvelopeTimes& envelope)
{
    out.f32(envelope.attackMs);
    out.f32(envelope.holdMs);
    out.f32(envelope.releaseMs);
}

EnvelopeTimes readEnvelope(PayloadReader& in)
{
    const std::array times{in.f32(), in.f32(), in.f32()};
    // One negative or non-finite time discards all three, while times that are merely too long or
    // short are adjusted below: 1500, 50, 0 becomes 1000, 50, 1.
    if (!std::ranges::all_of(times, [](float ms) { return std::isfinite(ms) && ms >= 0.0f; }))
        return {};
    const auto [attackMs, holdMs, releaseMs] = times;
    return {std::min(attackMs, maxAttackMs), std::min(holdMs, maxHoldMs),
            std::clamp(releaseMs, minReleaseMs, maxReleaseMs)};
}

void writeRoundedLevel(PayloadWriter& out, const LayerSettings& layer)
{
    // Clamping before rounding keeps the result within 0 to 100, so the cast to a byte loses
    // nothing.
    out.u8(static_cast<std::uint8_t>(std::lround(clampOr(layer.level, 0.0f, fullLevel, fullLevel))));
}

void writeRoomMix(PayloadWriter& out, const LayerBlock& block)
{
    out.u8(static_cast<std::uint8_t>(block.roomMixMode));
    for (const auto& layer : block.layers)
        out.f32(layer.level);
}

void readRoomMix(PayloadReader& in, LayerBlock& block)
{
    block.roomMixMode = RoomMixMode{zeroAbove(in.u8(), static_cast<int>(RoomMixMode::TakeFromSet))};
    for (auto& layer : block.layers)
        layer.level = clampOr(in.f32(), 0.0f, fullLevel, fullLevel);
}

void writeDynamics(PayloadWriter& out, const DynamicsWindow& window)
{
    out.bytes(std::array{window.low, window.high, window.inputLow, window.inputHigh});
}

DynamicsWindow readDynamics(PayloadReader& in)
{
    DynamicsWindow window{in.u8(), in.u8(), in.u8(), in.u8()};
    narrowToValidSpan(window.inputLow, window.inputHigh);
    return window;
}

void narrowToValidSpan(std::uint8_t& low, std::uint8_t& high) noexcept
{
    // The upper end is settled first because the lower one depends on it. Being at least
    // narrowestSpan, it cannot make the subtraction go below zero: with a span of 10, low 90 and
    // high 5 become 0 and 10.
    high = std::clamp<std::uint8_t>(high, DynamicsWindow::narrowestSpan, DynamicsWindow::highestVelocity);
    low = std::min<std::uint8_t>(low, high - DynamicsWindow::narrowestSpan);
}

void writeRoutingZones(PayloadWriter& out, const ArticulationRouting& routing)
{
    out.bytes(routing.zoneSlots);
    out.u16(routing.routingWord);
    out.bytes(routing.splitPercents);
}

void readRoutingZones(PayloadReader& in, ArticulationRouting& routing)
{
    for (auto& slot : routing.zoneSlots)
        slot = zeroAbove(in.u8(), kArticulationCount);
    routing.routingWord = in.u16();
    for (auto& percent : routing.splitPercents)
        percent = zeroAbove(in.u8(), maxSplitPercent);
}

void readLadderOrder(PayloadReader& in, ArticulationRouting& routing)
{
    auto& order = routing.ladderOrder;
    // Cleared first, so places that get no articulation hold 0.
    order = {};
    auto end = order.begin();
    // All bytes of the order are consumed even if some are discarded, which keeps the next field
    // in place. Valid first occurrences move up: 3, 0, 3, 5 becomes 3, 5 and then zeros.
    for (const auto articulation : in.bytes(order.size()))
        if (articulation >= 1 && articulation <= kArticulationCount &&
            std::find(order.begin(), end, articulation) == end)
            *end++ = articulation;
}

} // namespace bt6::state
