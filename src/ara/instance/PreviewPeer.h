#pragma once

#include "ara/controller/AraInstanceLink.h"
#include "ara/instance/HostProfile.h"

#include <cstdint>
#include <map>
#include <vector>

namespace bt6::ara {

/// In a host that gives each region an instance of its own, the previews of the hit editor play through the instance
/// of the same track that the host is heard through: the peer. This chooses it from how recently each instance
/// rendered its output, and links the own preview player to the peer's.
///
/// Message thread.
class PreviewPeer {
public:
    /// `self` is the instance whose previews this routes.
    PreviewPeer(AraInstanceLink& self, const HostProfile& host) noexcept : self(self), host(host) {}

    /// On every poll. `nowMs` is the high-resolution clock's. `instances` are the document's, or null when the own
    /// instance does not take part (no document, a host that does not bind per event, no playback renderer, or a
    /// bound editor view).
    void choose(double nowMs, const std::vector<AraInstanceLink*>* instances);
    /// Links the own previews to the peer's player, or unlinks them for null. True when the peer asked for is linked.
    bool set(ProcessorPort* other);
    ProcessorPort* current() const noexcept { return peer; }
    /// A departed peer is let go at once.
    void linkDeparted(AraInstanceLink& link);

private:
    /// Whether an instance's render counter was seen, its last value and when it last changed (-1 not yet).
    struct RenderActivity {
        bool seen = false;
        std::uint64_t counter = 0;
        double changedAtMs = -1.0;

        void note(std::uint64_t now, double nowMs) noexcept;
        bool changedWithin(double nowMs, double windowMs) const noexcept
        {
            return changedAtMs >= 0 && nowMs - changedAtMs <= windowMs;
        }
    };

    void trace(int outcome, int candidates, int recent);

    AraInstanceLink& self;
    const HostProfile& host;
    ProcessorPort* peer = nullptr;
    std::map<const AraInstanceLink*, RenderActivity> peerActivity;
    RenderActivity ownActivity;
};

} // namespace bt6::ara
