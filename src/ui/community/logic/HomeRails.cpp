#include "ui/community/logic/HomeRails.h"

namespace bt6::ui::community::logic {

using core::store::community::CatalogItem;
using core::store::community::CommunityStatus;

const CollectionSummary* HomeRails::findCollection(const std::string& id) const
{
    for (const auto& row : collectionRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

std::uint64_t HomeRails::startTrending() noexcept
{
    if (trendingLoad != LoadState::Idle)
        return 0;
    trendingLoad = LoadState::Loading;
    return ++trendingToken;
}

std::uint64_t HomeRails::startCollections() noexcept
{
    if (collectionsLoad != LoadState::Idle)
        return 0;
    collectionsLoad = LoadState::Loading;
    return ++collectionsToken;
}

bool HomeRails::takeTrending(std::uint64_t token, const CommunityStatus& status, const CatalogPage& answer)
{
    if (token != trendingToken)
        return false;
    if (!status.ok()) {
        trendingLoad = failureStateOf(status);
        return false;
    }
    trendingLoad = LoadState::Loaded;
    trending.clear();
    count = answer.total;
    countKnown = true;
    for (const auto& item : answer.items)
        if (item.kind == CatalogItem::Kind::Qub && !item.qub.id.empty())
            trending.push_back(item.qub.id);
    return true;
}

void HomeRails::takeCollections(std::uint64_t token, const CommunityStatus& status, const CatalogPage& answer)
{
    if (token != collectionsToken)
        return;
    if (!status.ok()) {
        collectionsLoad = failureStateOf(status);
        return;
    }
    collectionsLoad = LoadState::Loaded;
    collectionRows.clear();
    for (const auto& item : answer.items)
        if (item.kind == CatalogItem::Kind::Collection && collectionRows.size() < collectionsSize)
            collectionRows.push_back(item.collection);
}

void HomeRails::retryFailed() noexcept
{
    for (auto* state : {&trendingLoad, &collectionsLoad})
        if (isFailure(*state))
            *state = LoadState::Idle;
}

void HomeRails::refresh() noexcept
{
    for (auto* state : {&trendingLoad, &collectionsLoad})
        if (*state != LoadState::Loading)
            *state = LoadState::Idle;
}

} // namespace bt6::ui::community::logic
