#pragma once

#include <compare>
#include <cstdint>

namespace bt6::ui::edit {

/// Names a hit by where it was detected or added. Moving the hit does not change its key.
struct HitKey {
    int lane = 0;
    std::int64_t position = 0;

    auto operator<=>(const HitKey&) const = default;
};

} // namespace bt6::ui::edit
