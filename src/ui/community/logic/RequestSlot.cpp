/*
 * Keeps one request in flight: start hands out a new counter while the slot is idle, take accepts
 * the answer that carries the latest counter, and retryFailed and refresh return the slot to idle
 * so start works again.
 */
#include "ui/community/logic/RequestSlot.h"

namespace bt6::ui::community::logic {

std::uint64_t RequestSlot::start() noexcept
{
    if (loadState != LoadState::Idle)
        return 0;
    loadState = LoadState::Loading;
    return ++token;
}

bool RequestSlot::take(std::uint64_t answered, const core::store::community::CommunityStatus& status) noexcept
{
    // After forget and a second start the counter is 2, so a late answer carrying 1 stops here and
    // leaves the newer request loading.
    if (answered != token)
        return false;
    loadState = status.ok() ? LoadState::Loaded : failureStateOf(status);
    return status.ok();
}

void RequestSlot::retryFailed() noexcept
{
    if (isFailure(loadState))
        loadState = LoadState::Idle;
}

void RequestSlot::refresh() noexcept
{
    if (loadState != LoadState::Loading)
        loadState = LoadState::Idle;
}

} // namespace bt6::ui::community::logic
