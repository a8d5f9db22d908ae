#pragma once

#include <optional>
#include <string_view>

// What the name of an articulation says about its drum. Any thread.
namespace bt6::ui::edit::tomqub {

struct TomNameGuess {
    enum class Kind { None, Floor, Rack, HeightOnly, Numbered };

    std::optional<double> inches;
    Kind kind = Kind::None;
    double pitchKey = 0.0; ///< Rises with the pitch; only its order means anything.
};

TomNameGuess guessTomName(std::string_view name);

/// 0 for the pedal, 1 closed, 2 half open, 3 open; fractions lie between.
std::optional<double> hatPositionOfName(std::string_view name);

} // namespace bt6::ui::edit::tomqub
