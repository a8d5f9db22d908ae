#pragma once

#include "core/Lane.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace bt6::ui::shell {

/// The lane that all pages show. Any page may pick another; the shell tells the rest.
class LaneSelection {
public:
    explicit LaneSelection(std::function<void()> onChange) : changed(std::move(onChange)) {}

    int current() const noexcept { return lane; }

    /// Takes the nearest lane. Picking the current one does nothing, so pages may echo a change.
    void select(int wanted)
    {
        wanted = std::clamp(wanted, 0, core::laneCount - 1);
        if (std::exchange(lane, wanted) != wanted)
            changed();
    }

private:
    const std::function<void()> changed;
    int lane = core::Lane::Snare;
};

} // namespace bt6::ui::shell
