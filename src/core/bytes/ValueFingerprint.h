#pragma once

#include "core/bytes/Fnv1a.h"

#include <cstdint>
#include <string_view>

namespace bt6::core {

/// A 32-bit key of a text and a number, never 0: a host's audio source keyed by its persistent id and its sample
/// rate. Hits and stored tracks carry it, so its seed and its folding are fixed.
inline std::int32_t fingerprintWithValue(std::string_view text, double value) noexcept
{
    using Hash = Fnv1a<std::uint64_t, 0x14650FB0739D0383, 0x100000001B3>;
    const std::uint64_t hash = Hash().addText(text).add(value).value();
    const auto high = static_cast<std::uint32_t>(hash >> 32), low = static_cast<std::uint32_t>(hash);
    return high == low ? 1 : static_cast<std::int32_t>(high ^ low);
}

} // namespace bt6::core
