#pragma once

#include <cstdint>

namespace bt6::params {

/// The items of "input.mode": one drum played live, one recorded drum, or a whole mixed kit.
enum class InputMode : std::uint8_t { Live, Drum, Kit };

constexpr InputMode inputModeFromValue(float plainValue) noexcept
{
    return plainValue < 0.5f ? InputMode::Live : plainValue < 1.5f ? InputMode::Drum : InputMode::Kit;
}

} // namespace bt6::params
