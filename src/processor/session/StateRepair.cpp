/*
 * Fills in or corrects what a freshly read session state lacks, working only on the state's own
 * data. Most answers come from searching the parameter list by id, where the two lookups treat
 * duplicates differently: `firstValue` takes the first entry whatever it holds, `lastFiniteValue`
 * the last one that is a finite number. Path repair instead gathers pointers into the state and
 * writes through them.
 */
#include "processor/session/StateRepair.h"

#include "library/cache/AudioFileCache.h"
#include "platform/PathText.h"
#include "processor/lanes/PanelValues.h"

namespace bt6 {
namespace {

using state::LaneStackState;
using state::layerParamId;
using state::SessionState;

// Gathers the non-empty paths of the lane sets, the live stacks, the parked sets and the parked
// stacks. The pointers lead into the state's own containers, so nothing may be added to or removed
// from those while the list is in use.
std::vector<std::string*> setPathsOf(SessionState& state)
{
    std::vector<std::string*> paths;
    const auto addStack = [&](LaneStackState& stack) {
        for (auto& slot : stack)
            paths.push_back(&slot.path);
    };
    for (auto& record : state.laneSets)
        paths.push_back(&record.path);
    std::ranges::for_each(state.stacks.lanes, addStack);
    for (auto& path : state.parkedSets.kitPaths)
        paths.push_back(&path);
    paths.push_back(&state.parkedSets.singlePath);
    std::ranges::for_each(state.parkedStacks.lanes, addStack, &params::LaneStackRecord::slots);
    addStack(state.parkedStacks.shared.slots);

    std::erase_if(paths, [](const std::string* path) { return path->empty(); });
    return paths;
}

std::optional<float> firstValue(const SessionState& state, const std::string& id)
{
    const auto entry = std::ranges::find(state.parameters, id, &params::ParamValue::id);
    return entry != state.parameters.end() ? std::optional(entry->value) : std::nullopt;
}

// Entries of 0.2, NaN, 0.7 and infinity under one id give 0.7. None is returned if no entry is
// finite.
std::optional<float> lastFiniteValue(const SessionState& state, const std::string& id)
{
    std::optional<float> found;
    for (const auto& entry : state.parameters)
        if (entry.id == id && std::isfinite(entry.value))
            found = entry.value;
    return found;
}

// A value that is missing counts as agreement, and so does a level or trim that is not finite. A
// saved level of 79.6 agrees with a panel level of 80, being 0.4 away, while 79.4 does not. The
// saved level is clamped first, so 130 agrees with 100.
bool agreesWithParameters(const SessionState& state, int lane, int index)
{
    constexpr float levelTolerance = 0.5f, trimToleranceDb = 0.001f;
    const auto& layer = state.editPanel.lanes[lane][index];
    const auto saved = [&](std::string_view name) { return firstValue(state, layerParamId(lane, index, name)); };
    const auto level = saved("level"), trim = saved("trim"), mute = saved("mute"), solo = saved("solo");

    if (level && std::isfinite(*level) && std::abs(std::clamp(*level, 0.0f, 100.0f) - layer.level) > levelTolerance)
        return false;
    if (trim && std::isfinite(*trim) && std::abs(*trim - layer.trimDb) > trimToleranceDb)
        return false;
    return (!mute || params::isOn(*mute) == layer.mute) && (!solo || params::isOn(*solo) == layer.solo);
}

} // namespace

void addMissingTomFit(state::SessionState& state)
{
    constexpr float toleranceHz = 0.25f;
    // An entry that exists is left alone, whatever its value.
    if (firstValue(state, "toms.art.fit"))
        return;
    const auto defaults = midi::NoteMap().tomSplits;
    bool untouched = true;
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        // The ids count from one, the array from zero. Without a usable parameter the split in the
        // note map is compared instead. A split 0.2 Hz from its default still counts as untouched,
        // but a single one 0.3 Hz away makes the new parameter 0.
        const auto saved = lastFiniteValue(state, "toms.split" + std::to_string(i + 1));
        untouched &= std::abs(saved.value_or(state.noteMap.map.tomSplits[i]) - defaults[i]) <= toleranceHz;
    }
    state.parameters.push_back({"toms.art.fit", untouched ? 1.0f : 0.0f});
}

std::optional<params::InputMode> savedInputMode(const state::SessionState& state)
{
    const auto value = lastFiniteValue(state, "input.mode");
    return value ? std::optional(params::inputModeFromValue(*value)) : std::nullopt;
}

} // namespace bt6

namespace bt6::state {

void repairRetiredCachePaths(SessionState& state)
{
    const auto paths = setPathsOf(state);
    // These are copies, because the loop below rewrites the very strings they come from, and each
    // lookup needs the list as it was read.
    std::vector<std::string> audioPaths;
    for (const auto* path : paths)
        if (fs::isAudioFileExtension(*path))
            audioPaths.push_back(*path);
    // An empty answer leaves the path as it is.
    for (auto* path : paths)
        if (auto source = core::AudioFileCache::retiredSource(*path, audioPaths); !source.empty())
            *path = std::move(source);
}

RoomMixMode resolveRoomMixMode(const SessionState& state, int lane)
{
    const auto mode = state.editPanel.lanes[lane].roomMixMode;
    // Only a lane that would take its mode from a set, and has a set to load, needs the mode
    // worked out.
    if (const auto& set = state.laneSets[lane]; mode != RoomMixMode::TakeFromSet || !set.present || set.path.empty())
        return mode;

    bool hasLevels = false, agrees = true;
    for (int layer = 0; layer < core::layerCount; ++layer) {
        // One saved level in the lane is enough to decide, but a single disagreeing layer makes
        // the whole lane `Measured`. With no saved levels the mode stays `TakeFromSet`.
        hasLevels |= firstValue(state, layerParamId(lane, layer, "level")).has_value();
        agrees &= agreesWithParameters(state, lane, layer);
    }
    return !hasLevels ? mode : agrees ? RoomMixMode::WholePercent : RoomMixMode::Measured;
}

} // namespace bt6::state
