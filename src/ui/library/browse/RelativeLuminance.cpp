/*
 * Reduces a packed colour to one brightness figure by linearising its three channels and weighting
 * them.
 */
#include "ui/library/browse/RelativeLuminance.h"

#include <cmath>

namespace bt6::ui::library::browse {
namespace {

double linearised(std::uint32_t channel) noexcept
{
    // The mask drops the channels that the caller's shift leaves above the low byte.
    const double c = static_cast<double>(channel & 0xffu) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(std::uint32_t argb) noexcept
{
    return 0.2126 * linearised(argb >> 16) + 0.7152 * linearised(argb >> 8) + 0.0722 * linearised(argb);
}

} // namespace bt6::ui::library::browse
