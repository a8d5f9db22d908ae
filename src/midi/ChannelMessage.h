#pragma once

#include "midi/NoteMap.h"

#include <cmath>

namespace bt6::midi {

inline constexpr std::uint8_t kLargestDataByte = 127;
inline constexpr int kChannelCount = 16;

/// How long a note lasts when its hit has no length of its own.
inline constexpr double kDefaultNoteSeconds = 0.02;

/// A whole number within `lowest`..127; NaN gives `lowest`.
inline std::uint8_t dataByte(float value, float lowest = 0.0f) noexcept
{
    return static_cast<std::uint8_t>(std::fmin(std::fmax(value, lowest), kLargestDataByte));
}

/// 0..15; a channel that does not exist counts as the first.
constexpr int channelIndex(LaneNote target) noexcept
{
    return target.channel >= 1 && target.channel <= kChannelCount ? target.channel - 1 : 0;
}

/// The three bytes of a note or controller message.
struct ChannelMessage {
    enum Kind : std::uint8_t { NoteOff = 0x80, NoteOn = 0x90, Controller = 0xB0 };

    std::uint8_t status = 0, data1 = 0, data2 = 0;

    /// From a hit's velocity, 0..1, and its lane's offset in steps. Never 0, which would end the note.
    static ChannelMessage noteOn(LaneNote target, float velocity, float offset) noexcept
    {
        return make(NoteOn, target, target.note,
                    dataByte(std::round(offset) + std::round(velocity * kLargestDataByte), 1.0f));
    }

    static ChannelMessage noteOff(LaneNote target) noexcept { return make(NoteOff, target, target.note, 0); }

    static ChannelMessage controller(LaneNote target, std::uint8_t number, std::uint8_t value) noexcept
    {
        return make(Controller, target, number, value);
    }

    bool operator==(const ChannelMessage&) const = default;

private:
    // A saved note above 127 would read as a status byte and corrupt the stream.
    static ChannelMessage make(Kind kind, LaneNote target, std::uint8_t first, std::uint8_t second) noexcept
    {
        return {static_cast<std::uint8_t>(kind | channelIndex(target)),
                static_cast<std::uint8_t>(first & kLargestDataByte), second};
    }
};

} // namespace bt6::midi
