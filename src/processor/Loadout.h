#pragma once

#include "processor/kit/KitDetectionWatch.h"
#include "processor/modes/ModeSwitch.h"
#include "processor/modes/SlotControls.h"

namespace bt6 {

/// What the lanes play and how it gets there: their sets, stacks and settings, live and parked.
/// The editor calls the parts directly, and holds the state lock as it does.
struct Loadout {
    Loadout(ProcessorContext& shared, LatencyReport& latencyReport, diag::HitLog& log, LaneClips& laneClips,
            TomSplitFitter& fitter, KitDetectionWatch& watch);

    /// After each preparation of the engine, ahead of the parameter compiler's.
    void prepare();

    /// Every tick.
    void poll();

    ProcessorContext& context;
    LatencyReport& latency;
    diag::HitLog& hitLog;
    LaneClips& clips;
    TomSplitFitter& tomFitter;
    KitDetectionWatch& kitDetection;

    // A part refers only to those above it.
    InputModeState modes{context};
    LanePublisher publisher{context};
    ParameterSync sync{context, publisher, clips, tomFitter};
    LaneSets sets{context, publisher};
    UnsavedSets unsaved{context};
    Stacks stacks{context, publisher, sync};
    WarmStacks warmStacks{context};
    StripEnvironment strips{context, stacks, warmStacks};
    CurrentLane currentLane{context, modes, publisher, sync, sets, stacks};
    LaneInstaller installer{context, {modes, publisher, sync, sets, currentLane, unsaved, strips, latency, tomFitter}};
    LaneLoader loader{context, sets, currentLane, unsaved, installer, hitLog};
    EditorPreview preview{context, sets, unsaved, loader};
    ParkedSets parkedSets{context, modes, sets, installer};
    ParkedSettings parkedSettings{context, modes, publisher, warmStacks};
    SlotControls slotControls{context, publisher, sync, parkedSettings};
    ModeStrips modeStrips{context, {modes, publisher, sync, warmStacks, strips, installer}};
    ModeSwitch modeSwitch{context, {modes, publisher, sync, currentLane, preview, parkedSets, warmStacks, modeStrips, tomFitter}};
};

} // namespace bt6
