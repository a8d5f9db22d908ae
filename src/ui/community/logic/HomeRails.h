#pragma once

#include "store/community/CatalogAnswers.h"
#include "store/community/CommunityStatus.h"
#include "ui/community/logic/LoadState.h"
#include "ui/community/logic/RequestSlot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bt6::ui::community::logic {

using core::store::community::CatalogPage;
using core::store::community::CollectionSummary;

/// The home view's two rails: the trending sets, whose answer also counts every set of the community, and the
/// trending collections. Each request carries its rail's counter, and an answer with an older one is dropped. The
/// sets' rows are the catalog's. A plain value. Message thread only.
class HomeRails {
public:
    static constexpr std::size_t collectionsSize = 4;

    const std::vector<std::string>& trendingIds() const noexcept { return trending; }
    LoadState trendingState() const noexcept { return trendingSlot.state(); }
    const std::vector<CollectionSummary>& collections() const noexcept { return collectionRows; }
    LoadState collectionsState() const noexcept { return collectionsSlot.state(); }
    /// The number of every set of the community, once the trending rail's answer told it.
    bool allCountKnown() const noexcept { return countKnown; }
    std::uint64_t allCount() const noexcept { return count; }
    /// The rail's row of the collection; null when the rail lacks it.
    const CollectionSummary* findCollection(const std::string& id) const;

    /// When the trending rail is due: moves it to loading and returns its request's counter; else 0.
    std::uint64_t startTrending() noexcept { return trendingSlot.start(); }
    /// When the collections rail is due: moves it to loading and returns its request's counter; else 0.
    std::uint64_t startCollections() noexcept { return collectionsSlot.start(); }
    /// True when the answer was the current one and held sets, which the caller keeps as rows.
    bool takeTrending(std::uint64_t token, const core::store::community::CommunityStatus&, const CatalogPage&);
    void takeCollections(std::uint64_t token, const core::store::community::CommunityStatus&, const CatalogPage&);
    /// A failed rail becomes due again.
    void retryFailed() noexcept;
    /// Every rail that is not loading becomes due again.
    void refresh() noexcept;

private:
    RequestSlot trendingSlot;
    std::vector<std::string> trending;
    std::uint64_t count = 0;
    bool countKnown = false;

    RequestSlot collectionsSlot;
    std::vector<CollectionSummary> collectionRows;
};

} // namespace bt6::ui::community::logic
