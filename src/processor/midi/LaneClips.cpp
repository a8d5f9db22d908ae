/*
 * Gathers settings and mapped notes into a clip request, has it stored as a file, and remembers
 * the kit's clip together with the map revision at that time. Both the export and the test for
 * hits go through buildMidiClipRequest, so they agree on what counts as a note.
 * isLaneMidiClipCurrent then compares the remembered revision with the present one.
 */
#include "processor/midi/LaneClips.h"

#include "core/Utf8.h"
#include "map/session/ClipNotes.h"
#include "processor/kit/KitSupervisor.h"
#include "processor/midi/ClipFolder.h"
#include "processor/transport/HostTimeline.h"

namespace bt6 {

midi::ClipRequest LaneClips::buildMidiClipRequest(int lane) const
{
    const auto& notes = context.retainedState.noteMap;
    midi::ClipRequest request{.sampleRate = context.usableSampleRate(),
                              .allLanes = context.isKitInputMode(),
                              .oneTrack = notes.clipOneTrack,
                              .lane = lane,
                              .noteMap = notes.map,
                              .conductorName = context.plugin.getName().toStdString(),
                              .timeMap = timeline.timeMap(),
                              .bpm = transport.currentTempoBpm(),
                              .numerator = transport.meter().numerator,
                              .denominator = transport.meter().denominator};

    core::PerLane<float> tracking{};
    for (int each = 0; each < core::laneCount; ++each) {
        request.velocityOffset[each] = context.laneValue(each, "midi.veloff");
        // The parameter is a percentage: 50 becomes a factor of 0.5.
        tracking[each] = context.laneValue(each, "tracking") / 100.0f;
    }

    // When this is skipped, the request still carries its settings but no notes, which storeClip
    // answers with no file.
    if (context.inputMode() != params::InputMode::Live && !(request.allLanes && kit.kitMapStatus().workerFailed))
        midi::collectMappedNotes(request, tracking, context.map.store, context.engine.currentMapSnapshot().get());
    return request;
}

bool LaneClips::hasHits() const
{
    return !std::ranges::all_of(buildMidiClipRequest(core::Lane::Kick).notes, &std::vector<midi::ClipNote>::empty);
}

juce::File LaneClips::exportLaneMidiClip(int lane)
{
    // Must come before the request is built, as that copies the time map into it.
    timeline.refreshHostTimeMap();
    const auto request = buildMidiClipRequest(lane);
    // The clamp protects the lookup of the name; the request keeps the lane as it was given.
    const auto name = request.allLanes ? "Kit" : core::laneNames[std::clamp(lane, 0, core::laneCount - 1)];
    const auto file = storeClip(request, core::utf8(name) + ".mid");

    // A single lane's clip is not remembered, and a failed write leaves an empty file here. Either
    // way isLaneMidiClipCurrent then says false, and the next kit drag has to export again.
    lastClip = request.allLanes ? file : juce::File();
    lastRevision = revision();
    return file;
}

bool LaneClips::isLaneMidiClipCurrent() const
{
    return context.isKitInputMode() && !kit.kitMapStatus().workerFailed && lastRevision == revision() &&
           lastClip.existsAsFile();
}

std::pair<std::uint64_t, std::uint64_t> LaneClips::revision() const noexcept
{
    return {context.map.plans.planGeneration(), context.map.store.liveGeneration};
}

} // namespace bt6
