#pragma once

#include "midi/clip/ClipRequest.h"
#include "processor/ProcessorContext.h"

namespace bt6 {

class HostTimeline;
class HostTransport;
class KitSupervisor;

/// Writes the detected hits as a MIDI file for the user to drag out: the whole kit in kit mode, else one lane.
/// Message thread. Under the state lock.
class LaneClips {
public:
    LaneClips(ProcessorContext& shared, const HostTransport& hostTransport, HostTimeline& hostTimeline,
              const KitSupervisor& kitSupervisor)
        : context(shared), transport(hostTransport), timeline(hostTimeline), kit(kitSupervisor)
    {}

    /// Live mode has no timeline, and so no notes.
    midi::ClipRequest buildMidiClipRequest(int lane) const;
    bool hasHits() const;

    /// None when there is nothing to write, or writing failed.
    juce::File exportLaneMidiClip(int lane);

    /// Whether the kit's last clip still says what the map does.
    bool isLaneMidiClipCurrent() const;

    /// Any thread. Under the state lock. For a change that the map does not know of, such as the note map's.
    void forget() { lastClip = juce::File(); }

private:
    /// Changes with the hits, their edits and the instruments.
    std::pair<std::uint64_t, std::uint64_t> revision() const noexcept;

    ProcessorContext& context;
    const HostTransport& transport;
    HostTimeline& timeline;
    const KitSupervisor& kit;

    juce::File lastClip;
    std::pair<std::uint64_t, std::uint64_t> lastRevision;
};

} // namespace bt6
