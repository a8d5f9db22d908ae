#pragma once

#include <cstdint>

namespace bt6::ara {

/// The processor's input mode as the track's analysis carries it; the values are those a job request stores.
enum class InputModeCode : std::uint8_t {
    Drum = 0,
    Live = 1,
    Kit = 2,
};

} // namespace bt6::ara
