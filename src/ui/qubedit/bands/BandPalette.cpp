/*
 * Picks a band's colour from a fixed table of sixteen opaque colours.
 */
#include "ui/qubedit/bands/BandPalette.h"

#include <array>

namespace bt6::ui::qubedit {

namespace {

constexpr std::array<juce::uint32, 16> paletteArgb{
    0xFF006C60, 0xFFDC9A27, 0xFF3660AC, 0xFFCB5327, 0xFF77287C, 0xFF821517, 0xFFBB2025, 0xFF059EC1,
    0xFF232C63, 0xFF754C28, 0xFF679042, 0xFFB21F5F, 0xFFBD8549, 0xFF36673A, 0xFFFEE292, 0xFF6B747B,
};

} // namespace

juce::Colour bandPalette(int bandIndex) noexcept
{
    const int size = static_cast<int>(paletteArgb.size());
    // C++ keeps the sign of a negative index in the remainder, so the size is added and the
    // remainder taken again: -1 gives 15, 16 gives 0.
    const int wrapped = ((bandIndex % size) + size) % size;
    return juce::Colour(paletteArgb[static_cast<std::size_t>(wrapped)]);
}

} // namespace bt6::ui::qubedit
