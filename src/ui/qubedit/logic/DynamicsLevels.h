#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// A set's dynamics bands, told two ways: as boundaries on the MIDI scale of 0 to 127, where one band ends and the
// next begins, and as one level for each band on the scale of 0 to 1. Pure functions; any thread.
namespace bt6::ui::qubedit::logic {

/// The highest step of the boundary scale.
inline constexpr int boundaryScale = 127;

struct LevelSolution {
    std::vector<double> levels; ///< One for each band, softest first.
    std::vector<std::int32_t> boundaries;
    bool exact = false; ///< false when the boundaries had to move to leave every band a level of its own
};

/// One boundary fewer than levels, strictly ascending in 1 to 126, each at the rounded midpoint of its neighbours
/// where the order allows it.
std::vector<std::int32_t> boundariesFromLevels(std::span<const double> levels);

/// Centres every band so that each boundary lies halfway between the levels beside it.
LevelSolution solveLevels(std::span<const std::int32_t> boundaries);

/// (width, band index) of the widest band; the earlier one of equal widths.
std::pair<std::int32_t, std::int32_t> widestBand(std::span<const std::int32_t> boundaries);

} // namespace bt6::ui::qubedit::logic
