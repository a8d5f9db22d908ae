#pragma once

#include "processor/ProcessorContext.h"

#include <array>
#include <cstdint>
#include <optional>

namespace bt6 {

/// Chooses the sample of each tom zone, while the automatic tom option is on and the routes are the program's own: it
/// fills routes that are all unset, and fills its own again when the splits move, so that each tom plays the drum that
/// its note names. Routes that the user or a saved session set are left as they are. Under the state lock.
class TomRouteFill {
public:
    explicit TomRouteFill(ProcessorContext& shared) noexcept : context(shared) {}

    /// Message thread. Fills the routes for the current splits and the song's tom hits. True when they changed; the
    /// caller publishes the lane's stack.
    bool fill();

    /// Message thread. The routes in the lane panel are taken as set by hand, as after a session restore.
    void keepAsSet() noexcept { filled.reset(); }

private:
    bool isOwn(const std::array<std::uint8_t, 4>& routes) const noexcept;

    ProcessorContext& context;
    /// The routes as this last wrote them.
    std::optional<std::array<std::uint8_t, 4>> filled;
};

} // namespace bt6
