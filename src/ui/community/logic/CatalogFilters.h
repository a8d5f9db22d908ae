#pragma once

#include "store/community/CatalogAnswers.h"
#include "ui/community/logic/CommunityTexts.h"

#include <cstdint>
#include <string>

namespace bt6::ui::community::logic {

using core::store::community::CatalogQuery;
using core::store::community::QubSummary;

/// Codes of the sort keys; their wire keys and labels are `sortWireKey` and `sortLabel`.
namespace sortKey {
inline constexpr std::uint8_t bestMatch = 0, trending = 1, newest = 2, topRated = 3, mostLiked = 4, mostGets = 5,
                              mostDynamic = 6, mostRoundRobins = 7, mostArticulations = 8, mostSamples = 9,
                              smallest = 10, name = 11;
}

/// What the catalog's list is narrowed and ordered by: the search text and the draft that becomes it, the drum, the
/// sort, the minimum figures and the show-all switch. It says nothing of the list; its owner starts the list again
/// after a change. A plain value. Message thread only.
class CatalogFilters {
public:
    static constexpr std::uint64_t searchDelayMs = 350;
    static constexpr std::size_t searchLimit = 64; ///< code points

    const std::string& query() const noexcept { return text; }
    const std::string& searchDraft() const noexcept { return draft; }
    bool searchPending() const noexcept { return pending; }
    std::uint64_t searchDueMs() const noexcept { return dueMs; }
    /// The drum filter's code, 0 for every drum.
    std::uint8_t drum() const noexcept { return drumFilter; }
    std::uint8_t sort() const noexcept { return sortCode; }
    bool showAll() const noexcept { return showingAll; }
    /// 0 for any.
    std::uint32_t minimum(MinimumFilter which) const noexcept;
    bool hasMinimums() const noexcept;
    bool hasTextOrMinimums() const noexcept;
    /// No text, drum, minimum or show-all, sorted by trending.
    bool isDefault() const noexcept;

    /// Cuts the text to 64 code points; a change becomes the query 350 ms later (`applyDueSearch`).
    void setSearchDraft(const std::string& text, std::uint64_t nowMs);
    /// True when the draft came due and changed the query.
    bool applyDueSearch(std::uint64_t nowMs);
    /// A tag or handle chosen to search for: at once, every other filter cleared and best match given up.
    void submitSearch(const std::string& text);
    /// True when the value changed.
    bool setMinimum(MinimumFilter which, std::uint32_t value) noexcept;
    void setDrum(std::uint8_t filter) noexcept { drumFilter = filter; }
    void setSort(std::uint8_t key) noexcept { sortCode = key; }
    void setShowAll() noexcept { showingAll = true; }
    /// Back to the home view's filters, the text and its draft too.
    void clear() noexcept;

    /// The drum, text, sort and minimums of a catalog request.
    void applyTo(CatalogQuery& query) const;
    /// The row meets the minimums and holds each of the query's first five words in its name, handle, collection
    /// or tags, ignoring ASCII case.
    bool matchesLocally(const QubSummary& row) const;

    std::string filtersLabel() const;
    /// What an empty list says.
    std::string emptyText() const;

private:
    std::string draft;
    std::string text;
    std::uint64_t dueMs = 0;
    bool pending = false;
    std::uint8_t drumFilter = 0;
    std::uint8_t sortCode = sortKey::trending;
    std::uint32_t minDynamicGroups = 0, minRoundRobins = 0, minArticulations = 0;
    bool showingAll = false;
};

} // namespace bt6::ui::community::logic
