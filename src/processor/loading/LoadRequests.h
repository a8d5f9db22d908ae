#pragma once

#include "core/Lane.h"

#include <cstdint>
#include <optional>

namespace bt6 {

enum class QubLoadOrigin : std::uint8_t {
    User,    ///< outside kit mode, the lane becomes the current one; its pitch and articulation start afresh
    Auto,    ///< the editor's own choice for an empty lane
    Restore, ///< a set that belongs to the lane's settings as they are
};

/// Decides which load of a lane counts: the newest. An older one finds out at its next step and ends in silence.
/// Under the state lock; lanes must exist.
class LoadRequests {
public:
    struct Ticket {
        int lane = 0;
        std::uint32_t generation = 0;
    };

    Ticket begin(int lane, QubLoadOrigin origin) noexcept;
    /// Whether it was installed, has failed or was dropped. The ticket stays current.
    void finish(Ticket ticket) noexcept;
    void cancel(int lane) noexcept;
    void cancelAll() noexcept;

    /// That of the lane's last request or cancellation.
    Ticket latest(int lane) const noexcept { return {lane, lanes[lane].generation}; }
    bool isCurrent(Ticket ticket) const noexcept { return lanes[ticket.lane].generation == ticket.generation; }
    bool isUserLoadInFlight(int lane) const noexcept { return lanes[lane].inFlight == QubLoadOrigin::User; }
    /// A set that the user or the editor chose is on its way to the lane.
    bool isChoiceInFlight(int lane) const noexcept
    {
        return isUserLoadInFlight(lane) || lanes[lane].inFlight == QubLoadOrigin::Auto;
    }
    bool isInFlight(int lane) const noexcept { return lanes[lane].inFlight.has_value(); }
    bool isAnyInFlight() const noexcept;

private:
    struct Request {
        std::uint32_t generation = 0;
        std::optional<QubLoadOrigin> inFlight;
    };

    core::PerLane<Request> lanes;
};

} // namespace bt6
