#include "ara/instance/InstanceBinding.h"

#include "ara/controller/AraDocumentController6.h"
#include "core/log/Log.h"
#include "sources/preview/PreviewPlayer.h"

// The preview peer: in a host that gives each region an instance of its own, the previews of the hit editor play
// through the instance of the same track that the host is heard through.

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t { peerTrace = 0x043B };

/// How recently an instance must have rendered its output to count as heard: the own one, a peer's.
constexpr double ownActivityMs = 500.0, peerActivityMs = 1000.0;

} // namespace

std::uint64_t InstanceBinding::renderCounter() const noexcept
{
    return owner ? owner->previewOutputCount() : 0;
}

void InstanceBinding::RenderActivity::note(std::uint64_t now, double nowMs) noexcept
{
    if (seen && now != counter)
        changedAtMs = nowMs;
    seen = true;
    counter = now;
}

void InstanceBinding::choosePeer(double nowMs)
{
    ProcessorPort* wanted = nullptr;
    int candidates = 0, recent = 0;
    if (!controller || !perEventHost || !roles.playbackRenderer || roles.editorView) {
        peerActivity.clear();
    } else {
        ownActivity.note(renderCounter(), nowMs);
        AraInstanceLink* first = nullptr;
        if (identity != noTrack)
            for (auto* link : controller->instances().links()) {
                if (!link->isEventEditorRenderer() || link->trackIdentity() != identity)
                    continue;
                ++candidates;
                auto& activity = peerActivity[link];
                activity.note(link->renderCounter(), nowMs);
                if (!activity.changedWithin(nowMs, peerActivityMs))
                    continue;
                ++recent;
                if (!first && link != this)
                    first = link;
            }
        // Outside AAX a host that is processing the own output already hears the previews there.
        const bool ownHeard =
            ownActivity.changedWithin(nowMs, ownActivityMs) && host.wrapper != HostProfile::Wrapper::Aax;
        if (first && !ownHeard)
            wanted = first->port();
    }
    if (wanted == peer)
        return;
    const bool linked = setPeer(wanted);
    tracePeer(wanted && !linked ? 2 : 0, candidates, recent);
}

bool InstanceBinding::setPeer(ProcessorPort* other)
{
    if (!owner)
        return false;
    if (other == owner)
        other = nullptr;
    auto& own = owner->previewPlayer();
    auto* target = other ? &other->previewPlayer() : nullptr;
    own.setDelegate(target);
    peer = target && own.currentDelegate() == target ? other : nullptr;
    return peer == other;
}

void InstanceBinding::linkDeparted(AraInstanceLink& link)
{
    peerActivity.erase(&link);
    if (peer && link.port() == peer) {
        setPeer(nullptr);
        tracePeer(1, 0, 0);
    }
}

void InstanceBinding::tracePeer(int outcome, int candidates, int recent)
{
    const auto number = [](const ProcessorPort* port) { return port ? port->instanceNumber() : 0; };
    log::trace(peerTrace, {number(owner), number(peer), trackOrderKey(), outcome, candidates, recent});
}

} // namespace bt6::ara
