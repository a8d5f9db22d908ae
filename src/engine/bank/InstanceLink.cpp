/*
 * Exchanges hits with the bus, segment by segment. `receive` sets the track position and gathers
 * the group's events, so it must run before `isBleed` and `publish`, which count from that
 * position. Bleed is judged against a single remembered source position, not against the events
 * themselves.
 */
#include "engine/bank/InstanceLink.h"

#include "dsp/detect/CrossLaneState.h"

#include <cmath>

namespace bt6::engine {
namespace {

constexpr double bleedSeconds = 0.04;

} // namespace

void InstanceLink::attach(EventBus* newBus, std::uint32_t id) noexcept
{
    bus = newBus;
    instanceId = id;
    if (bus != nullptr)
        bus->skipToEnd(cursor);
}

void InstanceLink::prepare(double sampleRate) noexcept
{
    bleedFrames = std::llround(bleedSeconds * sampleRate);
    expectedTrackPos = latestBleedPos = -1;
    // Attaching again skips what was published before.
    attach(bus, instanceId);
}

void InstanceLink::receive(const GlobalParams& params, std::int64_t segmentTrackPos, int frames) noexcept
{
    trackPos = segmentTrackPos;
    // A jump on the track makes the remembered source meaningless.
    if (trackPos != expectedTrackPos || !params.receiveBleed)
        latestBleedPos = -1;
    expectedTrackPos = trackPos < 0 ? -1 : trackPos + frames;

    events.clear();
    if (bus == nullptr)
        return;
    // Keeps the cursor moving, so that switching an option on later brings in no old hits.
    if (!params.receiveDuck && !params.receiveBleed)
        return bus->skipToEnd(cursor);

    bus->read(cursor, instanceId, events);
    events.eraseIf([&](const BusEvent& event) { return event.group != params.duckGroup; });
    if (params.receiveBleed)
        followBleedSource(trackPos + frames);
}

void InstanceLink::followBleedSource(std::int64_t segmentEnd) noexcept
{
    // A sender that renders after this instance delivers the last hit of a loop once the loop has wrapped here.
    // Such a position lies ahead, and must give way to the hits that follow it.
    for (const auto& event : events)
        if (event.position > latestBleedPos || latestBleedPos >= segmentEnd)
            latestBleedPos = event.position;
}

bool InstanceLink::isBleed(const HitRecord& hit) const noexcept
{
    // At 48 kHz `bleedFrames` is 1920: with the source at 10000, a quiet hit at 11920 counts as
    // bleed, one at 11921 or 9999 does not.
    const auto sinceSource = trackPos + hit.blockOffset - latestBleedPos;
    return hit.velocity < CrossLaneState::bleedVelocityLimit && latestBleedPos >= 0 && trackPos >= 0 &&
           sinceSource >= 0 && sinceSource <= bleedFrames;
}

void InstanceLink::publish(const GlobalParams& params, std::size_t lane, std::span<const HitRecord> hits) const noexcept
{
    if (bus == nullptr || !params.publishHits)
        return;
    // Without a track position the event carries -1, which `forEachReceived` places at offset 0.
    for (const auto& hit : hits)
        bus->publish({instanceId, static_cast<std::uint8_t>(lane), params.duckGroup, hit.level,
                      trackPos < 0 ? -1 : trackPos + hit.blockOffset});
}

} // namespace bt6::engine
