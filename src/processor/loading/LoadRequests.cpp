/*
 * Numbers the requests of each lane: beginning or cancelling a load raises the lane's generation,
 * which puts earlier tickets out of date.
 */
#include "processor/loading/LoadRequests.h"

#include <algorithm>

namespace bt6 {

LoadRequests::Ticket LoadRequests::begin(int lane, QubLoadOrigin origin) noexcept
{
    lanes[lane] = {lanes[lane].generation + 1, origin};
    return latest(lane);
}

void LoadRequests::finish(Ticket ticket) noexcept
{
    // An overtaken ticket must not clear the mark, which may by now belong to a newer load.
    if (isCurrent(ticket))
        lanes[ticket.lane].inFlight.reset();
}

void LoadRequests::cancel(int lane) noexcept
{
    lanes[lane] = {lanes[lane].generation + 1, std::nullopt};
}

void LoadRequests::cancelAll() noexcept
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        cancel(lane);
}

bool LoadRequests::isAnyInFlight() const noexcept
{
    return std::ranges::any_of(lanes, [](const Request& request) { return request.inFlight.has_value(); });
}

} // namespace bt6
