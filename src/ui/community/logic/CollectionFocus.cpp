#include "ui/community/logic/CollectionFocus.h"

namespace bt6::ui::community::logic {

void CollectionFocus::show(const std::string& id, const CollectionSummary* railRow)
{
    if (id != shownId) {
        shownId = id;
        shown = {};
        members.clear();
        loadState = LoadState::Idle;
    } else if (loadState != LoadState::Loaded) {
        loadState = LoadState::Idle;
    }
    if (railRow != nullptr)
        shown = *railRow;
}

std::uint64_t CollectionFocus::start() noexcept
{
    if (loadState != LoadState::Idle)
        return 0;
    loadState = LoadState::Loading;
    return ++token;
}

bool CollectionFocus::take(std::uint64_t answered, const core::store::community::CommunityStatus& status,
                           const CollectionPage& answer)
{
    if (answered != token)
        return false;
    if (!status.ok()) {
        loadState = failureStateOf(status);
        return false;
    }
    loadState = LoadState::Loaded;
    shown = answer.collection;
    members.clear();
    for (const auto& row : answer.qubs)
        if (!row.id.empty())
            members.push_back(row.id);
    return true;
}

void CollectionFocus::retryFailed() noexcept
{
    if (isFailure(loadState))
        loadState = LoadState::Idle;
}

} // namespace bt6::ui::community::logic
