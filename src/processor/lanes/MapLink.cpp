/*
 * Passes the lanes' detection settings, the play head and changes of sets on to the map session,
 * and decides whether a rebuild happens now, at a later tick or once the host has stopped.
 * Settings are stored before each rebuild started here, so the plan is made from current ones.
 */
#include "processor/lanes/MapLink.h"

#include "processor/host/LatencyReport.h"
#include "processor/transport/HostTransport.h"

namespace bt6 {

MapLink::MapLink(ProcessorContext& shared, const LanePublisher& lanePublisher, HostTransport& hostTransport,
                 LatencyReport& latencyReport)
    : context(shared), publisher(lanePublisher), transport(hostTransport), latency(latencyReport)
{}

map::Playhead MapLink::playhead() const
{
    return {std::max<std::int64_t>(transport.position(), 0), transport.readLoopRange()};
}

bool MapLink::storeLaneSettings()
{
    bool changed = false;
    // The |= has every lane stored even after one has changed. An unprepared map keeps the
    // settings too, but reports no change.
    for (int lane = 0; lane < core::laneCount; ++lane)
        changed |= session.setLaneDetectSettings(lane, publisher.readLaneSettings(lane));
    return changed && session.store.prepared;
}

void MapLink::refreshLaneDetection()
{
    if (storeLaneSettings())
        session.plans.rebuildAround(playhead());
}

void MapLink::pushLaneSettings()
{
    if (storeLaneSettings())
        session.plans.requestRebuildAround(playhead());
}

void MapLink::applyEnvelopeSettings()
{
    // This is a copy, so sanitizing it leaves the track's own profile alone.
    auto profile = session.store.trackMap.profile();
    profile.sanitize();
    const engine::DetectionDefaults defaults{
        .floor = context.engine.laneBank().usesEnvelopeTrigger() ? profile.threshold2 : profile.threshold,
        .retriggerMs = profile.minGapMs,
        .detail = engine::scaledDetail(profile.auxLevel)};
    for (int lane = 0; lane < core::laneCount; ++lane)
        context.compiler.setDetectionDefaults(lane, defaults);
}

void MapLink::rebuild(map::RebuildOptions options)
{
    if (!session.store.prepared)
        return;
    // The result does not matter here, because the rebuild follows in either case.
    storeLaneSettings();
    session.rebuildMap(options);
}

void MapLink::rebuildWhenQuiet()
{
    // Several calls during playback set the same flag, and so ask for one rebuild.
    if (context.engine.hostPlaying())
        session.store.requests.rebuildAfterStop = true;
    else
        rebuild();
}

void MapLink::planForNewSets()
{
    rebuild({.commitNow = false});
}

void MapLink::startMeasuring()
{
    if (!session.store.prepared)
        return;
    session.syncFromProcessor();
    session.plans.commitParked();
    latency.refresh();
}

} // namespace bt6
