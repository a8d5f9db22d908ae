#pragma once

namespace bt6::lib {

/// How every knob follows the mouse.
enum class KnobMode {
    Circular = 1, ///< Around its centre.
    Linear = 2,   ///< Up and down.
};

} // namespace bt6::lib
