#pragma once

#include "midi/ChannelMessage.h"
#include "midi/clip/ClipRequest.h"

/// A clip's events with their ticks, in the order in which they are written.
namespace bt6::midi {

struct ClipEvent {
    /// The order of the events that share a tick.
    enum class Order { Controller, NoteOn, NoteOff };

    std::int64_t tick = 0;
    Order order = Order::NoteOn;
    ChannelMessage message;

    bool operator==(const ClipEvent&) const = default;
};

struct ConductorEvent {
    enum class Type : std::uint8_t { TimeSignature = 0x58, Tempo = 0x51 };

    std::int64_t tick = 0;
    Type type = Type::Tempo;
    std::vector<std::uint8_t> data;

    bool operator==(const ConductorEvent&) const = default;
};

/// Notes before the clip's start fall on tick 0.
std::vector<ClipEvent> laneClipEvents(const ClipRequest& request, int lane);

/// The tempo and the time signature at tick 0, and every change of either.
std::vector<ConductorEvent> conductorEvents(const ClipRequest& request);

} // namespace bt6::midi
