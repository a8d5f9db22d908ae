/*
 * Reads and writes one panel value at a time, chosen by field and index, and brings what is
 * written into the field's range. The lane functions handle the fields that a lane's panel has to
 * itself and pass the others on to the layer block functions. A lane's curve or envelope time is
 * written to its first layer and then copied back to the lane, so the two agree after a write. The
 * functions work on the structure they are given and keep no state of their own.
 */
#include "ui/edit/settings/PanelField.h"

#include "dsp/routing/StackRouting.h"
#include "ui/edit/curves/EnvelopeTimes.h"
#include "ui/edit/curves/VelocityCurve.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::edit {
namespace {

using state::DynamicsWindow;

/// The entry nearest to the index.
auto& entry(auto& array, int index) noexcept
{
    // The array must not be empty: the upper bound would be -1, below the lower one, which
    // std::clamp does not allow.
    return array[std::clamp(index, 0, static_cast<int>(array.size()) - 1)];
}

/// The field of the first layer that a lane's curve or envelope time stands for; any other field as it is.
PanelField layerFieldOf(PanelField field) noexcept
{
    switch (field) {
    case PanelField::LaneCurve: return PanelField::Curve;
    case PanelField::LaneAttack: return PanelField::Attack;
    case PanelField::LaneHold: return PanelField::Hold;
    case PanelField::LaneRelease: return PanelField::Release;
    default: return field;
    }
}

// With the curve link on, the curve and envelope of whichever layer is asked for are those of
// layer 0, while trim, level, mute and solo stay with their own layer. The comparison needs Curve,
// Attack, Hold and Release to stay next to each other in the enum.
int layerOf(const state::LayerBlock& block, PanelField field, int layer) noexcept
{
    return block.curveLink && field >= PanelField::Curve && field <= PanelField::Release ? 0 : layer;
}

// NaN becomes the low limit, since std::clamp would let it through to the integer casts of some
// callers.
float limited(float value, double low, double high) noexcept
{
    return static_cast<float>(std::isnan(value) ? low : std::clamp<double>(value, low, high));
}

// The sign is tested before the limits apply, or -1 would turn into the shortest time instead of
// staying "not set".
float envelopeTime(float ms, double shortest, double longest) noexcept
{
    return ms < 0.0f ? state::EnvelopeTimes::unset : limited(ms, shortest, longest);
}

// Keeps the low end at least the narrowest span under the high one. If that span were 10 and the
// high end 60, a value of 55 would become 50. Where the high end leaves no room, the result is 0.
std::uint8_t lowEnd(float value, int high) noexcept
{
    return static_cast<std::uint8_t>(limited(value, 0, std::max(high - DynamicsWindow::narrowestSpan, 0)));
}

// The lower bound is capped at the top velocity so that the clamp's bounds stay in order when the
// low end is already close to the top.
std::uint8_t highEnd(float value, int low) noexcept
{
    constexpr int top = DynamicsWindow::highestVelocity;
    return static_cast<std::uint8_t>(limited(value, std::min(low + DynamicsWindow::narrowestSpan, top), top));
}

/// 0, which leaves the choice automatic, for what is outside 1 to `highest`.
std::uint8_t choiceUpTo(int highest, float value) noexcept
{
    // Fractions are cut off, so with a highest of 99 a value of 99.6 gives 99 and 100 gives 0. NaN
    // fails the comparisons and gives 0 too.
    return value >= 1.0f && value < static_cast<float>(highest + 1) ? static_cast<std::uint8_t>(value) : std::uint8_t{0};
}

} // namespace

bool isLaneLevel(PanelField field) noexcept
{
    // Relies on TomSlot, LadderCut and LadderMask staying last in the enum; a layer field added
    // after them would be taken for a lane's own.
    return layerFieldOf(field) != field || field >= PanelField::TomSlot;
}

float layerBlockValue(const state::LayerBlock& block, PanelField field, int index) noexcept
{
    const auto& layer = entry(block.layers, layerOf(block, field, index));
    switch (field) {
    case PanelField::Trim: return layer.trimDb;
    case PanelField::Mute: return layer.mute;
    case PanelField::Solo: return layer.solo;
    case PanelField::CurveLink: return block.curveLink;
    case PanelField::Level: return layer.level;
    case PanelField::RangeLow: return block.dynamics.low;
    case PanelField::RangeHigh: return block.dynamics.high;
    case PanelField::SpreadLow: return block.dynamics.inputLow;
    case PanelField::SpreadHigh: return block.dynamics.inputHigh;
    case PanelField::Curve: return layer.velocityCurve;
    case PanelField::Attack: return layer.envelope.attackMs;
    case PanelField::Hold: return layer.envelope.holdMs;
    case PanelField::Release: return layer.envelope.releaseMs;
    default: return 0.0f;
    }
}

float lanePanelValue(const state::LanePanel& panel, PanelField field, int index) noexcept
{
    switch (field) {
    case PanelField::LaneCurve: return panel.velocityCurve;
    case PanelField::LaneAttack: return panel.envelope.attackMs;
    case PanelField::LaneHold: return panel.envelope.holdMs;
    case PanelField::LaneRelease: return panel.envelope.releaseMs;
    case PanelField::TomSlot: return entry(panel.routing.zoneSlots, index);
    case PanelField::LadderCut: return entry(panel.routing.splitPercents, index);
    case PanelField::LadderMask: return panel.routing.routingWord;
    default: return layerBlockValue(panel, field, index);
    }
}

void setLayerBlockField(state::LayerBlock& block, PanelField field, int index, float value) noexcept
{
    using Limits = EnvelopeTimes;
    auto& layer = entry(block.layers, layerOf(block, field, index));
    auto& window = block.dynamics;
    const bool on = value != 0.0f;
    switch (field) {
    case PanelField::Trim: layer.trimDb = limited(value, lowestTrimDb, highestTrimDb); break;
    case PanelField::Mute: layer.mute = on; break;
    case PanelField::Solo: layer.solo = on; break;
    case PanelField::CurveLink: block.curveLink = on; break;
    case PanelField::Level: layer.level = limited(value, 0.0, 100.0); break;
    case PanelField::RangeLow: window.low = lowEnd(value, window.high); break;
    case PanelField::RangeHigh: window.high = highEnd(value, window.low); break;
    // The spread ends are rounded while the range ends are cut: within the limits, 63.7 becomes 64
    // here but 63 for RangeLow.
    case PanelField::SpreadLow: window.inputLow = lowEnd(std::round(value), window.inputHigh); break;
    case PanelField::SpreadHigh: window.inputHigh = highEnd(std::round(value), window.inputLow); break;
    case PanelField::Curve: layer.velocityCurve = static_cast<float>(clampCurve(value)); break;
    case PanelField::Attack: layer.envelope.attackMs = envelopeTime(value, 0.0, Limits::longestAttackMs); break;
    case PanelField::Hold: layer.envelope.holdMs = envelopeTime(value, 0.0, Limits::longestHoldMs); break;
    case PanelField::Release:
        layer.envelope.releaseMs = envelopeTime(value, Limits::shortestReleaseMs, Limits::longestReleaseMs);
        break;
    default: break;
    }
}

void setLanePanelField(state::LanePanel& panel, PanelField field, int index, float value) noexcept
{
    auto& routing = panel.routing;
    switch (field) {
    case PanelField::TomSlot: entry(routing.zoneSlots, index) = choiceUpTo(state::kArticulationCount, value); break;
    case PanelField::LadderMask: routing.routingWord = static_cast<std::uint16_t>(limited(value, 0, UINT16_MAX)); break;
    case PanelField::LadderCut:
        entry(routing.splitPercents, index) = choiceUpTo(99, std::round(value));
        // One new cut sends the whole array through the engine's routing type and stores what
        // comes back, so the panel keeps the percentages in the engine's form.
        routing.splitPercents = engine::StackRouting::fromLaneStack({.percentages = routing.splitPercents}).percentages;
        break;
    default:
        // Lane fields ignore the index: LaneCurve with index 2 still sets the curve of layer 0.
        setLayerBlockField(panel, layerFieldOf(field), isLaneLevel(field) ? 0 : index, value);
        // Layer 0 may just have changed, through a lane field, through its own field or through
        // the curve link, so the lane's copies are renewed after each write that comes this way.
        panel.velocityCurve = panel[0].velocityCurve;
        panel.envelope = panel[0].envelope;
    }
}

} // namespace bt6::ui::edit
