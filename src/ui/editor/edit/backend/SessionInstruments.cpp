/*
 * Answers questions about the instruments in the lanes and their stack slots: names, layers,
 * articulations, levels and an envelope for preview. Nearly all of it goes through
 * SessionAccess::instrument(), which gives null for a bad place or one without samples, and each
 * query turns that null into an empty or zero result. The selected articulation is the one thing
 * written here, and it has two homes: the retained state of the playing mode, or the parked
 * settings while an undo step works on the other mode.
 */
#include "ui/editor/edit/backend/SessionInstruments.h"

#include "platform/PathText.h"
#include "ui/editor/edit/backend/ArticulationMeasures.h"

namespace bt6::ui::editor {
namespace {

// Links that are not valid count as no rooms, which lets the callers loop over the result without
// a check of their own.
int roomChannelCount(const Instrument& instrument)
{
    return instrument.roomLinks.valid ? instrument.roomLinks.width : 0;
}

// Stops at the first linked sample; an instrument without samples gives false.
bool hasRoomSamples(const Instrument& instrument, int roomChannel)
{
    for (int sample = 1; sample <= instrument.sampleCount; ++sample)
        if (instrument.roomLinks.linked(sample, roomChannel) != 0)
            return true;
    return false;
}

// Clamps while the value is still a long, so a parked value far out of range cannot wrap when
// narrowed to int. The result is at least 1.
int clampArticulation(long articulation)
{
    return static_cast<int>(std::clamp<long>(articulation, 1, engine::maxArticulations));
}

} // namespace

std::string displayNameOf(const Instrument& instrument)
{
    return fs::fileStem(instrument.sourcePath.empty() ? instrument.path : instrument.sourcePath);
}

std::uint64_t SessionInstruments::laneRevisionSum() const
{
    const auto lock = access.lock();
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // The pair of instrument id and detection settings stands for the lane's state at the last
        // call.
        const std::pair now(laneInstrumentWord(lane), access.store.laneDetectSettings[lane]);
        // Adds 1 for each lane that differs from the last call and stores the new state in the
        // same step: two changed lanes raise a sum of 5 to 7. A change that is undone between two
        // calls goes unnoticed.
        laneChanges += std::exchange(seenLanes[lane], now) != now;
    }
    return laneChanges;
}

std::uint64_t SessionInstruments::laneInstrumentWord(int lane) const
{
    // Zero stands for a lane without samples, so unloading a lane also shows as a change in
    // laneRevisionSum().
    const auto instrument = access.instrument(lane);
    return instrument ? instrument->id : 0;
}

std::string SessionInstruments::nameOf(int lane, int slot, const Instrument& instrument) const
{
    // The set editor's working copy is a file named for its series; the lane that plays it goes on naming its set.
    auto& sets = access.loadout.sets;
    // Only the lane's own instrument qualifies, never a stack slot. Testing that the preview path
    // is set keeps an instrument with an empty path from matching it.
    const bool playsWorkingCopy = slot < 0 && !sets.path(lane).empty() && !sets.details(lane).previewPath.empty() &&
                                  instrument.path == sets.details(lane).previewPath;
    return playsWorkingCopy ? fs::fileStem(sets.path(lane)) : displayNameOf(instrument);
}

edit::LaneQubInfo SessionInstruments::laneQubInfo(int lane) const
{
    const auto instrument = access.instrument(lane);
    if (!instrument)
        return {};
    return {true, nameOf(lane, -1, *instrument), std::to_string(instrument->sampleCount) + " samples",
            instrument->legacySource ? "QUB" : "QUB 6"};
}

std::vector<std::string> SessionInstruments::slotChannelNames(int lane, int slot) const
{
    const auto instrument = access.instrument(lane, slot);
    if (!instrument)
        return {};

    std::vector names{nameOf(lane, slot, *instrument) + " — Direct"};
    // Rooms count from 0 here and follow the direct channel, so room 2 is entry 3 and is called
    // "Room C" if it has no name.
    for (int room = 0; room < roomChannelCount(*instrument); ++room) {
        const auto& name = instrument->roomNames[room];
        names.push_back(name.empty() ? std::string("Room ") + static_cast<char>('A' + room) : name);
    }
    return names;
}

std::vector<bool> SessionInstruments::slotLayerMask(int lane, int slot) const
{
    const auto instrument = access.instrument(lane, slot);
    if (!instrument)
        return {};

    std::vector mask{true};
    // Rooms count from 1 here, as linked() is asked for them, and entry 0 is the direct layer,
    // which is always present. Entry n therefore belongs to entry n of slotChannelNames().
    for (int room = 1; room <= roomChannelCount(*instrument); ++room)
        mask.push_back(hasRoomSamples(*instrument, room));
    return mask;
}

std::vector<edit::LayerLevel> SessionInstruments::layerLevels(int lane, int slot) const
{
    std::vector<edit::LayerLevel> levels;
    // The articulation is chosen for the lane, but a slot's instrument may have fewer: with 5
    // selected and 3 layers, the ladder of articulation 3 is used.
    if (const auto instrument = access.instrument(lane, slot))
        for (const auto& rung :
             instrument->layers.ladderOf(std::min(selectedArticulation(lane), instrument->layers.layerCount())))
            levels.push_back({rung.band, rung.impulse});
    return levels;
}

edit::EnvelopePreview SessionInstruments::envelopePreview(int lane, int slot) const
{
    const auto instrument = access.instrument(lane, slot);
    if (!instrument || instrument->overviewBins.empty())
        return {};
    // The length is in seconds: 22050 frames at a rate of 44100 give 0.5.
    return {instrument->overviewBins,
            static_cast<double>(instrument->heads.headInfo[instrument->overviewSample].framesOut) / instrument->rate};
}

std::vector<std::string> SessionInstruments::laneArticulations(int lane) const
{
    std::vector<std::string> names;
    // Just the first layerCount() names are in use. An unnamed one gets its own number, since the
    // list's size is read before the name is added: the third becomes "3".
    if (const auto instrument = access.instrument(lane))
        for (const auto& name : std::span(instrument->articulationNames).first(instrument->layers.layerCount()))
            names.push_back(name.empty() ? std::to_string(names.size() + 1) : name);
    return names;
}

std::vector<bool> SessionInstruments::articulationUse(int lane) const
{
    std::vector<bool> used;
    if (const auto instrument = access.instrument(lane))
        for (int articulation = 1; articulation <= instrument->layers.layerCount(); ++articulation)
            used.push_back(instrument->layers.hasSamples(articulation));
    return used;
}

engine::ArticulationMask SessionInstruments::pedalArticulationMask(int lane) const
{
    const auto instrument = access.instrument(lane);
    return instrument ? instrument->layers.pedalMask : 0;
}

std::vector<float> SessionInstruments::measure(int lane, core::Lane as) const
{
    const auto instrument = access.instrument(lane);
    return instrument ? measureArticulations(*instrument, as) : std::vector<float>();
}

int SessionInstruments::selectedArticulation(int lane) const
{
    const auto lock = access.lock();
    if (!core::isLane(lane))
        return 1;
    // An undo step on the mode that is not playing must see that mode's value. If none is parked,
    // the retained one below is used.
    if (access.parkedTarget)
        if (const auto parked = access.loadout.parkedSettings.getParkedParam(*access.parkedTarget,
                                                                             params::laneParamId(lane, "art.sel")))
            return clampArticulation(std::lrint(*parked));
    return access.context.retainedState.editPanel.lanes[lane].articulation;
}

void SessionInstruments::selectArticulation(int lane, int articulation)
{
    const auto lock = access.lock();
    if (!core::isLane(lane))
        return;

    const auto id = params::laneParamId(lane, "art.sel");
    const auto chosen = static_cast<std::uint8_t>(clampArticulation(articulation));
    // A parked choice is only stored; nothing that sounds now depends on it, so no refresh
    // follows.
    if (access.parkedTarget) {
        access.loadout.parkedSettings.setParkedParam(*access.parkedTarget, id, chosen);
    } else if (std::exchange(access.context.retainedState.editPanel.lanes[lane].articulation, chosen) != chosen) {
        // Reached only when the choice changes. The retained value is already new by now, so
        // whatever the notification and the two refreshes read through selectedArticulation()
        // agrees with the parameter.
        params::setValueNotifying(access.context.parameters, id, chosen);
        access.loadout.publisher.refreshLaneLayerGains(lane);
        access.loadout.mapLink.refreshLaneDetection();
    }
}

engine::StackRouting SessionInstruments::laneDetectSettings(int lane) const
{
    const auto lock = access.lock();
    return core::isLane(lane) ? access.store.laneDetectSettings[lane].splitRecord : engine::StackRouting();
}

} // namespace bt6::ui::editor
