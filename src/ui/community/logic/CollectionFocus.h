#pragma once

#include "store/community/CatalogAnswers.h"
#include "store/community/CommunityStatus.h"
#include "ui/community/logic/LoadState.h"
#include "ui/community/logic/RequestSlot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bt6::ui::community::logic {

using core::store::community::CollectionPage;
using core::store::community::CollectionSummary;

/// The collection that the collection page shows: its id, its summary, the ids of its sets in order, and where its
/// request stands. The sets' rows are
/// the catalog's. A plain value. Message thread only.
class CollectionFocus {
public:
    const std::string& id() const noexcept { return shownId; }
    const CollectionSummary& summary() const noexcept { return shown; }
    const std::vector<std::string>& memberIds() const noexcept { return members; }
    LoadState state() const noexcept { return slot.state(); }

    /// Shows the collection: another id forgets what was held, and one not loaded becomes due. `railRow` is the
    /// home rail's row of it, shown until the answer comes; null when the rail lacks it.
    void show(const std::string& id, const CollectionSummary* railRow);
    /// When the collection is due: moves it to loading and returns its request's counter; else 0.
    std::uint64_t start() noexcept { return slot.start(); }
    /// True when the answer was the current one and held sets, which the caller keeps as rows.
    bool take(std::uint64_t token, const core::store::community::CommunityStatus&, const CollectionPage&);
    /// A failed request becomes due again.
    void retryFailed() noexcept { slot.retryFailed(); }

private:
    std::string shownId;
    CollectionSummary shown;
    std::vector<std::string> members;
    RequestSlot slot;
};

} // namespace bt6::ui::community::logic
