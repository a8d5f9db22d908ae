#pragma once

#include <cstdint>
#include <string>

namespace bt6::ui::community::logic {

/// The state and text of the current share's status pill, as the share service builds them.
struct ShareStatusPill {
    enum State : std::uint8_t { None = 0, Sharing = 1, Live = 2, NotShared = 3 };
    std::uint8_t state = None;
    std::string text;
};

} // namespace bt6::ui::community::logic
