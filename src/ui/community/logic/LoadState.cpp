/*
 * Sorts a request's status into the state a view shows. Call failureStateOf only with a failed
 * status: Ok has no case of its own and would come out as Failed.
 */
#include "ui/community/logic/LoadState.h"

namespace bt6::ui::community::logic {

using core::store::community::CommunityStatus;

LoadState failureStateOf(const CommunityStatus& status) noexcept
{
    using Code = CommunityStatus::Code;
    if (status.code == Code::Offline || status.code == Code::Canceled)
        return LoadState::Offline;
    if (status.code == Code::Unavailable)
        return LoadState::Unavailable;
    return LoadState::Failed;
}

bool isFailure(LoadState state) noexcept
{
    return state == LoadState::Offline || state == LoadState::Unavailable || state == LoadState::Failed;
}

} // namespace bt6::ui::community::logic
