#pragma once

#include <cstdint>

namespace bt6::ui::edit {

/// What the hit editor shows.
enum class ViewMode : std::uint8_t {
    Kit,  ///< The drums found in a mixed kit.
    Drum, ///< The analysis of one drum's track.
    Live, ///< The input as it arrives; there are no hits to edit.
};

} // namespace bt6::ui::edit
