#pragma once

#include "core/Lane.h"
#include "support/gui/NoteOns.h"
#include "support/gui/PluginHost.h"

#include <chrono>
#include <map>

namespace bt6::test {

/// A saved state in Kit mode with the shipped starter set in every lane.
juce::MemoryBlock starterKitState(std::map<std::string, float> parameters = {});

/// Both are in the input's time: the reported latency is taken off.
struct KitBounce {
    core::PerLane<std::vector<std::int64_t>> hits; ///< The General MIDI notes that were sent.
    core::PerLane<Signal> outputs;                 ///< The left channel of each lane's own bus.
};

/// Renders offline as a host does: the audio on a thread of its own, while the message thread runs. A busy host or
/// machine is mimicked by `messageThreadLate`: the message thread only comes round that long after the render began.
KitBounce bounceKit(PluginHost& host, const Signal& input, double sampleRate,
                    std::chrono::milliseconds messageThreadLate = {});

} // namespace bt6::test
