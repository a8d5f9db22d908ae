/*
 * Turns catalog answers into the rows of the home view's rails. A start call hands out a token,
 * and the matching take call passes it back to the rail's slot, which decides whether the answer
 * counts. Rows change only after the slot accepts, so a declined answer leaves the earlier rows
 * and count on view.
 */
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

bool HomeRails::takeTrending(std::uint64_t token, const CommunityStatus& status, const CatalogPage& answer)
{
    if (!trendingSlot.take(token, status))
        return false;
    trending.clear();
    // The total comes from the answer, not from the rows kept below, so it also counts sets beyond
    // this page.
    count = answer.total;
    countKnown = true;
    for (const auto& item : answer.items)
        if (item.kind == CatalogItem::Kind::Qub && !item.qub.id.empty())
            trending.push_back(item.qub.id);
    return true;
}

void HomeRails::takeCollections(std::uint64_t token, const CommunityStatus& status, const CatalogPage& answer)
{
    if (!collectionsSlot.take(token, status))
        return;
    collectionRows.clear();
    for (const auto& item : answer.items)
        if (item.kind == CatalogItem::Kind::Collection && collectionRows.size() < collectionsSize)
            collectionRows.push_back(item.collection);
}

void HomeRails::retryFailed() noexcept
{
    trendingSlot.retryFailed();
    collectionsSlot.retryFailed();
}

void HomeRails::refresh() noexcept
{
    trendingSlot.refresh();
    collectionsSlot.refresh();
}

} // namespace bt6::ui::community::logic
