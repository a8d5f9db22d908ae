/*
 * Picks the instance of the same track through which the own previews sound, and links the two
 * preview players. Each choice compares render counters with those of earlier calls, so an
 * instance counts as heard only after its counter has been seen to move. The link is changed only
 * when the wanted port differs from the current peer, and a departing instance is dropped from
 * both the activity map and the link.
 */
#include "ara/instance/PreviewPeer.h"

#include "ara/port/ProcessorPort.h"
#include "core/log/Log.h"
#include "sources/preview/PreviewPlayer.h"

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t { peerTrace = 0x043B };

/// How recently an instance must have rendered its output to count as heard: the own one, a peer's.
constexpr double ownActivityMs = 500.0, peerActivityMs = 1000.0;

} // namespace

// The first sight only stores the counter: one first seen at 7 shows no activity until it reads 8,
// however long it had been rendering before.
void PreviewPeer::RenderActivity::note(std::uint64_t now, double nowMs) noexcept
{
    if (seen && now != counter)
        changedAtMs = nowMs;
    seen = true;
    counter = now;
}

void PreviewPeer::choose(double nowMs, const std::vector<AraInstanceLink*>* instances)
{
    ProcessorPort* wanted = nullptr;
    int candidates = 0, recent = 0;
    if (!instances) {
        peerActivity.clear();
    } else {
        ownActivity.note(self.renderCounter(), nowMs);
        AraInstanceLink* first = nullptr;
        const TrackIdentity identity = self.trackIdentity();
        if (identity != noTrack)
            for (auto* link : *instances) {
                if (!link->isEventEditorRenderer() || link->trackIdentity() != identity)
                    continue;
                ++candidates;
                // The loop runs on after a peer is found, so that every candidate's counter stays
                // up to date for later calls.
                auto& activity = peerActivity[link];
                activity.note(link->renderCounter(), nowMs);
                if (!activity.changedWithin(nowMs, peerActivityMs))
                    continue;
                ++recent;
                if (!first && link != &self)
                    first = link;
            }
        // Outside AAX a host that is processing the own output already hears the previews there.
        const bool ownHeard =
            ownActivity.changedWithin(nowMs, ownActivityMs) && host.wrapper != HostProfile::Wrapper::Aax;
        if (first && !ownHeard)
            wanted = first->port();
    }
    // A refused link leaves peer null, so a later call that wants the same port tries again.
    if (wanted == peer)
        return;
    const bool linked = set(wanted);
    trace(wanted && !linked ? 2 : 0, candidates, recent);
}

bool PreviewPeer::set(ProcessorPort* other)
{
    ProcessorPort* const owner = self.port();
    if (!owner)
        return false;
    // A player must not delegate to itself, so the own port means unlinking.
    if (other == owner)
        other = nullptr;
    auto& own = owner->previewPlayer();
    auto* target = other ? &other->previewPlayer() : nullptr;
    own.setDelegate(target);
    // Reading the delegate back shows whether the player took the target; unlinking counts as
    // success.
    peer = target && own.currentDelegate() == target ? other : nullptr;
    return peer == other;
}

void PreviewPeer::linkDeparted(AraInstanceLink& link)
{
    // The map is keyed by address, so a stale entry could pass its counter on to a new instance at
    // the same place.
    peerActivity.erase(&link);
    if (peer && link.port() == peer) {
        set(nullptr);
        trace(1, 0, 0);
    }
}

void PreviewPeer::trace(int outcome, int candidates, int recent)
{
    const auto number = [](const ProcessorPort* port) { return port ? port->instanceNumber() : 0; };
    log::trace(peerTrace, {number(self.port()), number(peer), self.trackOrderKey(), outcome, candidates, recent});
}

} // namespace bt6::ara
