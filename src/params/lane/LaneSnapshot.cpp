/*
 * Captures a lane's pitch, layer mix and articulation before a sample set is loaded, and puts them
 * back afterwards or resets them. Values travel as pairs of suffix and number, so they are
 * independent of the lane's full ids. Articulation records are sparse: an absent entry stands for
 * the default, with one exception for the switch "art.fit". Writes go through the
 * LaneParamContext, which notes whether something changed; copyLaneParams instead writes straight
 * to its destination.
 */
#include "params/lane/LaneSnapshot.h"

namespace bt6::params {
namespace {

constexpr std::string_view fitToSong = "art.fit";
constexpr std::string_view selection = "art.sel";

bool isSnapshotted(std::string_view suffix) { return isPitchFamily(suffix) || layerIndexOfLevelOrTrim(suffix) >= 0; }

bool isCopiedBetweenLanes(std::string_view suffix) { return !isArticulationOrSplit(suffix) && !isKitFamily(suffix); }

bool hasSplit(const SuffixValues& values) { return std::ranges::any_of(values, isSplitFamily, &SuffixValue::suffix); }

// Keeps the panel's own copy of a layer's level or trim equal to the parameter. Other suffixes,
// such as the pitch family, are ignored.
void mirrorInPanel(state::LanePanel& panel, std::string_view suffix, float value)
{
    if (const int layer = layerIndexOfLevelOrTrim(suffix); layer >= 0)
        (suffix.ends_with(".level") ? panel[layer].level : panel[layer].trimDb) = value;
}

} // namespace

SuffixValues changedValues(int lane, const ParamAccess& parameters, bool (*takes)(std::string_view))
{
    SuffixValues values;
    // The exact comparison relies on reads that return precisely the catalogue's default for an
    // untouched parameter, as TreeParamAccess does.
    for (const auto& spec : laneRows(lane, takes))
        if (const float value = parameters.valueOf(spec.id); value != spec.defaultValue)
            values.push_back({std::string(spec.suffix()), value});
    return values;
}

ArticulationRecord captureArticulation(int lane, LaneParamContext& context)
{
    auto values = changedValues(lane, context.parameters(), isArticulationOrSplit);

    // Splits without the switch would be applied as splits that were set by hand.
    const auto* fit = findParamSpec(laneParamId(lane, fitToSong));
    // A switch at its default was dropped by changedValues, so it is added back when splits were
    // captured.
    if (fit && hasSplit(values) && !findValue(values, fitToSong))
        values.push_back({std::string(fitToSong), context.parameters().valueOf(fit->id)});

    return {true, std::move(values), context.panelLane(lane).routing};
}

void applyArticulation(int lane, const ArticulationRecord& record, LaneParamContext& context)
{
    if (!record.present)
        return;
    for (const auto& spec : laneRows(lane, isArticulationOrSplit)) {
        // True for the switch's row when the record holds splits. If the record then has no entry
        // for the switch, it is turned off, whatever its default.
        const bool splitByHand = spec.suffix() == fitToSong && hasSplit(record.values);
        context.set(spec, findValue(record.values, spec.suffix()).value_or(splitByHand ? 0.0f : spec.defaultValue));
    }
    context.panelLane(lane).routing = record.routing;
}

// Works on its own copy and marks it present, so that applying it takes effect even if nothing was
// captured. The old selection is removed first, which leaves at most one entry: 20 is stored as
// 16, while 0 stores none and the selection returns to its default.
ArticulationRecord withSelectedArticulation(ArticulationRecord record, int articulation)
{
    record.present = true;
    std::erase_if(record.values, [](const SuffixValue& entry) { return entry.suffix == selection; });
    if (articulation > 0)
        record.values.push_back(
            {std::string(selection), static_cast<float>(std::min(articulation, state::kArticulationCount))});
    return record;
}

LaneSnapshot snapshotLaneParams(int lane, LaneParamContext& context)
{
    LaneSnapshot snapshot{{}, captureArticulation(lane, context)};
    for (const auto& spec : laneRows(lane, isSnapshotted))
        snapshot.values.push_back({std::string(spec.suffix()), context.parameters().valueOf(spec.id)});

    auto& articulation = snapshot.articulation.values;
    // A missing switch can count as off here, because captureArticulation omits it only when there
    // are no splits to remove. With the switch on, it goes along with the splits; left alone, it
    // would be carried over to the next set.
    if (isOn(findValue(articulation, fitToSong).value_or(0.0f)))
        std::erase_if(articulation,
                      [](const SuffixValue& entry) { return entry.suffix == fitToSong || isSplitFamily(entry.suffix); });
    return snapshot;
}

void applyLaneSnapshot(int lane, const LaneSnapshot& snapshot, int selectedArticulation, LaneParamContext& context)
{
    for (const auto& spec : laneRows(lane, isSnapshotted)) {
        if (const auto value = findValue(snapshot.values, spec.suffix())) {
            context.set(spec, *value);
            // The panel is updated even when the parameter already had this value.
            mirrorInPanel(context.panelLane(lane), spec.suffix(), *value);
        } else if (isPitchFamily(spec.suffix())) {
            // A pitch value that the snapshot lacks returns to its default, whereas a missing
            // layer level or trim stays as it is.
            context.set(spec, spec.defaultValue);
        }
    }
    context.panelLane(lane).roomMixMode = state::RoomMixMode::Measured;
    applyArticulation(lane, withSelectedArticulation(snapshot.articulation, selectedArticulation), context);
}

void resetLaneForLoad(int lane, int selectedArticulation, LaneParamContext& context)
{
    for (const auto& spec : laneRows(lane, isPitchFamily))
        context.set(spec, spec.defaultValue);
    // The otherwise empty record sends the remaining articulation and split rows to their defaults
    // and clears the panel's routing.
    applyArticulation(lane, withSelectedArticulation({}, selectedArticulation), context);
}

void copyLaneParams(int fromLane, int toLane, const ParamAccess& source, ParamAccess& destination)
{
    if (fromLane == toLane || !core::isLane(fromLane) || !core::isLane(toLane))
        return;

    // Everything is read first, because a write calls listeners that may change the source.
    SuffixValues values;
    for (const auto& spec : laneRows(fromLane, isCopiedBetweenLanes))
        values.push_back({std::string(spec.suffix()), source.valueOf(spec.id)});
    // Each suffix is joined to the target lane here, so source and destination may belong to the
    // same instance.
    for (const auto& [suffix, value] : values)
        destination.write(laneParamId(toLane, suffix), value);
}

} // namespace bt6::params
