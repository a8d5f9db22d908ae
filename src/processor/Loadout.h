#pragma once

#include "processor/kit/KitDetectionWatch.h"
#include "processor/lanes/DetectionWatch.h"
#include "processor/modes/ModeSwitch.h"
#include "processor/modes/SlotControls.h"

namespace bt6 {

/// The processor's other units, as far as a change of the lanes concerns them.
struct LoadoutNeighbours {
    HostTransport& transport;
    LatencyReport& latency;
    KitSupervisor& kit;
    KitDetectionWatch& kitDetection;
    TomSplitFitter& tomFitter;
    LaneClips& clips;
    diag::HitLog& hitLog;
};

/// What the lanes play and how it gets there: their sets, stacks and settings, live and parked.
/// The editor calls the parts directly, and holds the state lock as it does.
struct Loadout : LoadoutNeighbours {
    Loadout(ProcessorContext& shared, const LoadoutNeighbours& neighbours);

    /// After each preparation of the engine, ahead of the parameter compiler's and the track map's.
    void prepare();

    /// Every tick.
    void poll();

    ProcessorContext& context;

    // A part refers only to those above it.
    InputModeState modes{context};
    LanePublisher publisher{context};
    MapLink mapLink{context, publisher, transport, latency};
    DetectionWatch detectionWatch{context};
    ParameterSync sync{context, publisher, mapLink, clips, tomFitter};
    LaneSets sets{context, publisher};
    UnsavedSets unsaved{context};
    Stacks stacks{context, publisher, sync};
    WarmStacks warmStacks{context};
    StripEnvironment strips{context, stacks, warmStacks};
    CurrentLane currentLane{context, {modes, mapLink, sync, sets, stacks, kit}};
    LaneInstaller installer{context, {modes, publisher, mapLink, sync, sets, currentLane, unsaved, strips, tomFitter}};
    LaneLoader loader{context, {sets.requests, mapLink, currentLane, unsaved, installer, hitLog}};
    EditorPreview preview{context, sets, unsaved, loader};
    ParkedSets parkedSets{context, modes, sets, installer};
    ParkedSettings parkedSettings{context, modes, publisher, warmStacks};
    SlotControls slotControls{context, publisher, sync, parkedSettings};
    ModeStrips modeStrips{context, {modes, publisher, sync, warmStacks, strips, installer}};
    ModeSwitch modeSwitch{
        context,
        {modes, publisher, mapLink, sync, currentLane, preview, parkedSets, warmStacks, modeStrips, tomFitter}};
};

} // namespace bt6
