#pragma once

#include "midi/time/HostTempoMapBuilder.h"
#include "processor/transport/HostTransport.h"

namespace bt6 {

/// The host's musical time, for MIDI clips and the piano roll. Message thread.
class HostTimeline {
public:
    HostTimeline(ProcessorContext& shared, HostTransport& hostTransport) : context(shared), transport(hostTransport) {}

    /// Takes in what has been played since the last call. A document's own tempo map goes before what was learned.
    void refreshHostTimeMap()
    {
        transport.tempoTracker().drain([this](const midi::HostBlockSpan& span) { learned.ingest(span); });
        const auto fromDocument = context.isAraBound() ? context.extensions.ara->timeMap(context.sampleRate) : nullptr;
        const auto best = fromDocument ? fromDocument : learned.snapshot();
        published = best && !best->isPlainTempo() ? best : nullptr;
    }

    /// Null where the plain tempo says it all. The same pointer until the map changes.
    const midi::HostTimeMap::Ptr& timeMap() const noexcept { return published; }

private:
    ProcessorContext& context;
    HostTransport& transport;
    midi::HostTempoMapBuilder learned;
    midi::HostTimeMap::Ptr published;
};

} // namespace bt6
