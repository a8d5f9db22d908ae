#pragma once

#include <cstdint>

namespace bt6::ui::library::browse {

/// The WCAG 2 relative luminance of an ARGB colour, 0 for black to 1 for white; alpha is ignored.
double relativeLuminance(std::uint32_t argb) noexcept;

} // namespace bt6::ui::library::browse
