#pragma once

#include "core/bytes/Crypto.h"

#include <array>
#include <cstddef>

namespace bt6::fmt {

/// A fixed label of the signing scheme. The program holds it only masked, and spells it out just for the moment a
/// message is built. Any thread.
template <std::size_t length>
class SchemeLabel {
public:
    /// The text exists only while compiling.
    consteval explicit SchemeLabel(const char (&text)[length + 1])
    {
        for (std::size_t i = 0; i < length; ++i)
            masked[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^ maskAt(i));
    }

    /// Appends the label to `message`, leaving no other copy behind.
    void appendTo(Bytes& message) const
    {
        // Read as volatile, so that the optimiser cannot fold the label back into plain constants.
        const volatile std::uint8_t* stored = masked.data();
        std::array<std::uint8_t, length> plain{};
        for (std::size_t i = 0; i < length; ++i)
            plain[i] = static_cast<std::uint8_t>(stored[i] ^ maskAt(i));
        message.insert(message.end(), plain.begin(), plain.end());
        wipe(plain.data(), plain.size());
    }

private:
    static constexpr std::uint8_t maskAt(std::size_t index) noexcept
    {
        return static_cast<std::uint8_t>(0xA7u + 0x3Du * index + (index >> 2) * 0x11u);
    }

    std::array<std::uint8_t, length> masked{};
};

template <std::size_t size>
SchemeLabel(const char (&)[size]) -> SchemeLabel<size - 1>;

} // namespace bt6::fmt
