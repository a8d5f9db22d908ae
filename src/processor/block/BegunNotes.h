#pragma once

#include "midi/ChannelMessage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>

namespace bt6 {

/// Which notes of the output have begun and not yet ended, by channel and key, so that a bypass, which sends no
/// note-on, also sends no note-off for a note it held back, neither in the bypass nor after it.
/// Audio thread.
class BegunNotes {
public:
    /// Follows one message of a block that is sent as it is.
    void sent(std::span<const std::uint8_t> message) noexcept { follow(message, false); }

    /// Follows one message of a block, bypassed or not; whether it is sent: no note-on while bypassed, and never the
    /// note-off of a note held back.
    bool passes(std::span<const std::uint8_t> message, bool bypassed) noexcept { return follow(message, bypassed); }

    /// Whether some note that a bypass held back has not ended yet.
    bool holdsBack() const noexcept { return heldBackCount > 0; }

    void clear() noexcept
    {
        sounding = {};
        heldBack = {};
        heldBackCount = 0;
    }

private:
    static constexpr int channelCount = midi::kChannelCount;
    static constexpr int keyCount = 128;
    static constexpr std::uint8_t allNotesOff = 123;

    bool follow(std::span<const std::uint8_t> message, bool bypassed) noexcept
    {
        if (message.size() < 3)
            return true;
        using Kind = midi::ChannelMessage::Kind;
        const int kind = message[0] & 0xf0, channel = message[0] & 0x0f;
        const std::size_t slot = static_cast<std::size_t>(channel * keyCount + (message[1] & 0x7f));
        if (kind == Kind::NoteOn && message[2] != 0) {
            std::uint8_t& count = bypassed ? heldBack[slot] : sounding[slot];
            if (count < std::numeric_limits<std::uint8_t>::max()) {
                ++count;
                heldBackCount += bypassed ? 1 : 0;
            }
            return !bypassed;
        }
        if (kind == Kind::NoteOff || kind == Kind::NoteOn) {
            // The earlier note-on ends first, and a note that the output never began passes as it did.
            if (sounding[slot] > 0) {
                --sounding[slot];
                return true;
            }
            if (heldBack[slot] == 0)
                return true;
            --heldBack[slot];
            --heldBackCount;
            return false;
        }
        if (kind == Kind::Controller && message[1] == allNotesOff) {
            const auto first = static_cast<std::size_t>(channel * keyCount);
            for (std::size_t key = first; key < first + keyCount; ++key)
                heldBackCount -= heldBack[key];
            std::fill_n(sounding.begin() + first, keyCount, std::uint8_t{0});
            std::fill_n(heldBack.begin() + first, keyCount, std::uint8_t{0});
        }
        return true;
    }

    std::array<std::uint8_t, channelCount * keyCount> sounding{};
    std::array<std::uint8_t, channelCount * keyCount> heldBack{};
    int heldBackCount = 0; ///< the sum of `heldBack`
};

} // namespace bt6
