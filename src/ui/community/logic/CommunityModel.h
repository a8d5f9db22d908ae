#pragma once

#include "store/community/CatalogAnswers.h"
#include "store/community/CommunityStatus.h"
#include "ui/community/logic/CatalogFilters.h"
#include "ui/community/logic/CollectionFocus.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/community/logic/DetailFocus.h"
#include "ui/community/logic/HomeRails.h"
#include "ui/community/logic/HostFacts.h"
#include "ui/community/logic/LoadState.h"

#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The view model of the community browser: the home view's rails, the paged list, a collection and the detail of
// one set. It plans the requests that are due and takes their answers in; it does no input or output itself. Each
// request carries a counter value, and an answer whose value no longer matches is dropped. A plain value owned by
// the community pane: the host's facts, the list's filters, the home rails, the open collection and the shown detail
// are collaborators with operations of their own; the rest is public fields that the views read. Message thread
// only; no lock.
namespace bt6::ui::community::logic {

using core::store::community::CatalogPage;
using core::store::community::CatalogQuery;
using core::store::community::CollectionPage;
using core::store::community::CollectionSummary;
using core::store::community::CommunityStatus;
using core::store::community::MatchSet;
using core::store::community::QubDetail;

/// The drum the user recorded, supplied by the editor. Kind 0 kick, 1 snare, 2 hi-hat, 3 toms, 4 ride, 5 crash.
struct RecordedDrum {
    std::int32_t kind = 0;
    std::array<double, core::store::community::descriptorValues> descriptor{};
};

/// Absent equals absent; present ones equal by kind and every value (a NaN never equals).
bool sameRecordedDrum(const std::optional<RecordedDrum>& a, const std::optional<RecordedDrum>& b) noexcept;

enum class CommunityPage : std::uint8_t { Browse = 0, Collection = 1, Detail = 2 };
enum class CatalogLayout : std::uint8_t { Grid = 0, List = 1 };

class CommunityModel {
public:
    enum class FetchKind : std::uint8_t { ListPage = 0, TrendingRail = 1, CollectionsRail = 2, MatchSet = 3,
        Detail = 4, Collection = 5, MatchCount = 6, MatchRail = 7 };

    /// One request that is due.
    struct Fetch {
        FetchKind kind = FetchKind::ListPage;
        CatalogQuery query = freshQuery();
        std::string id;
        std::string drum;
        std::uint32_t descriptorVersion = 0;
        std::uint64_t token = 0;
    };

    static constexpr std::uint32_t perPage = 40;
    static constexpr std::size_t bestMatchIdsPerPage = 100;
    static constexpr std::uint32_t trendingRailRows = 8;
    static constexpr std::size_t collectionsRailSize = HomeRails::collectionsSize;
    static constexpr std::size_t matchRailSize = 4;
    static constexpr std::uint32_t matchDescriptorVersion = 2;
    static constexpr std::uint64_t searchDelayMs = CatalogFilters::searchDelayMs;
    static constexpr std::uint64_t refreshIntervalMs = 300000;
    static constexpr std::size_t searchLimit = CatalogFilters::searchLimit; ///< code points
    static constexpr int loadMoreDistancePx = 252;

    static CatalogQuery freshQuery();

    /// Supplied by the host through the pane: the sign-in, the library's sets, the downloads, the user's own sets.
    HostFacts facts;
    /// Supplied by the editor through the pane; set it with `setRecordedDrum`.
    std::optional<RecordedDrum> recordedDrum;

    CatalogLayout layout = CatalogLayout::Grid;
    CommunityPage page = CommunityPage::Browse;
    CommunityPage previousPage = CommunityPage::Browse;
    /// The search, drum, sort and minimums of the list; changed through the browsing operations below.
    const CatalogFilters& filters() const noexcept { return narrowing; }

    std::map<std::string, QubSummary> rows;
    std::map<std::string, QubDetail> details;
    std::set<std::string> detailsInFlight;

    std::uint64_t listToken = 1;
    LoadState listState = LoadState::Idle;
    bool replaceOnAnswer = false;
    std::vector<std::string> loadedIds;
    std::vector<std::string> shownIds;
    std::uint64_t total = 0;
    std::uint64_t received = 0;
    std::int32_t nextPage = 1;
    bool loadMore = false;

    /// The home view's trending sets and collections; changed through the requests and answers below.
    const HomeRails& rails() const noexcept { return homeRails; }

    std::uint64_t matchSetToken = 1;
    LoadState matchSetState = LoadState::Idle;
    std::optional<MatchSet> matchSet;
    std::vector<std::pair<std::string, std::int32_t>> ranked;
    std::map<std::string, std::int32_t> matchPercent;
    std::set<std::string> matchRailMissing;
    std::vector<std::string> matchRailRequested;
    std::uint64_t matchRailToken = 0;
    LoadState matchRailState = LoadState::Idle;
    std::uint64_t rankedCursor = 0;
    std::uint64_t rankedInFlight = 0;
    LoadState countState = LoadState::Idle;
    std::uint64_t countTotal = 0;

    /// The collection of the collection page; changed through `openCollection` and the answers below.
    const CollectionFocus& collection() const noexcept { return openedCollection; }

    /// The set of the detail page.
    DetailFocus detailFocus;

    // Requests and answers.

    /// The requests that are due, each already moved to loading. Called until it returns none, at most six times.
    std::vector<Fetch> pendingFetches();
    void onListPage(std::uint64_t token, const CommunityStatus& status, const CatalogPage& page);
    void onTrendingPage(std::uint64_t token, const CommunityStatus& status, const CatalogPage& page);
    void onCollectionsRailPage(std::uint64_t token, const CommunityStatus& status, const CatalogPage& page);
    void onCountPage(std::uint64_t token, const CommunityStatus& status, const CatalogPage& page);
    void onMatchRailPage(std::uint64_t token, const CommunityStatus& status, const CatalogPage& page);
    void onMatchSet(std::uint64_t token, const CommunityStatus& status, const MatchSet& set);
    void onCollectionPage(std::uint64_t token, const CommunityStatus& status, const CollectionPage& page);
    void onDetail(const std::string& id, const CommunityStatus& status, const QubDetail& detail);

    void setRecordedDrum(const std::optional<RecordedDrum>& drum);
    /// Restarts the list: a new counter, nothing loaded.
    void resetPage();
    void rankMatches();

    bool isUnfiltered() const noexcept;
    bool hasTextOrMinimums() const noexcept;
    bool hasMore() const noexcept;
    /// The list shows its end: the next page is due, when there is one.
    void askForMore() noexcept { loadMore = true; }
    const QubSummary* findQub(const std::string& id) const;
    /// Applies the change to the set's row and to its detail, wherever they are held.
    void changeEntries(const std::string& id, const std::function<void(QubSummary&)>& change);
    std::int32_t matchPercentOf(const std::string& id) const;

    // Browsing.

    /// Cuts the text to 64 code points; a change becomes the query 350 ms later (`applyDueSearch`).
    void setSearchDraft(const std::string& text, std::uint64_t nowMs);
    /// A tag or handle chosen to search for: at once, every filter cleared.
    void submitSearch(const std::string& text);
    void applyDueSearch(std::uint64_t nowMs);
    /// False when best match was asked without a recorded drum.
    bool setSort(std::uint8_t key);
    void setMinimum(MinimumFilter which, std::uint32_t value);
    /// 0 for any.
    std::uint32_t minimum(MinimumFilter which) const noexcept;
    void selectDrum(std::uint8_t filter);
    void clearFilters();
    void showAllTrending();
    void showAllMatches();
    /// Every failed request becomes due again; a failed further page is asked again.
    void retryFailed();
    /// Every 300000 ms: rails and match set again; a single page list again, replaced only when it arrives.
    void refreshTick();
    void openCollection(const std::string& id);
    void openDetail(const std::string& id);
    void closeCollection();
    void closeDetail();
    void setLayout(CatalogLayout newLayout) noexcept { layout = newLayout; }
    /// The pane's record of a get request that the host accepted: the ids are polled until the editor reports them.
    void noteGetRequested(const std::vector<std::string>& ids);

    // Queries of the views.

    LoadState listLoadState() const noexcept;
    bool isPageEmpty() const noexcept;
    DownloadView downloadStateOf(const std::string& id) const;
    std::vector<std::string> idsToWatch() const;
    std::vector<std::string> matchRailIds() const;
    std::uint8_t actionFor(const std::string& id) const;
    std::string getLabelFor(const std::string& id) const;
    std::uint8_t getAllAction() const;
    std::int32_t getAllProgress() const;
    std::string getAllLabel() const;
    bool isOwn(const std::string& id) const;
    bool canLike(const std::string& id) const;
    bool canRate(const std::string& id) const;

    const QubDetail* currentDetail() const;
    std::vector<DynamicLayer> detailLayers() const;
    /// The previews of one articulation by dynamic group, lowest first; levels that its group count lacks are left out.
    static std::vector<DynamicLayer> layersOf(const core::store::community::ArticulationRow& articulation)
    {
        return DetailFocus::layersOf(articulation);
    }
    std::int32_t selectedLayerIndex() const;
    std::int32_t selectLayerNearest(std::uint32_t group);
    std::string selectedLayerUrl() const;
    enum class Figure : std::uint8_t { DynamicGroups, RoundRobins };
    std::pair<std::uint32_t, std::uint32_t> articulationRange(Figure figure) const;
    /// -1 without articulations, else the articulation of the row's preview, else 0.
    static std::int32_t defaultArticulation(const QubDetail& detail)
    {
        return DetailFocus::defaultArticulation(detail);
    }

    // Texts.

    std::string filtersLabel() const;
    std::string emptyText() const;
    std::string countText() const;
    std::string searchPlaceholder() const;
    std::string detailSubtitle() const;

private:
    // The steps of `pendingFetches`, in its order; each adds its due request and moves it to loading.
    void planListPage(bool bestMatch, std::vector<Fetch>& out);
    void planMatchCount(std::vector<Fetch>& out);
    void planHomeRails(std::vector<Fetch>& out);
    void planMatchSet(std::vector<Fetch>& out);
    void planMatchRail(std::vector<Fetch>& out);
    void planCollection(std::vector<Fetch>& out);
    void planDetail(std::vector<Fetch>& out);

    CatalogQuery queryForPage(std::int32_t pageNumber) const;
    void mergeRow(const QubSummary& row);
    void appendLoaded(const std::string& id);
    std::uint8_t recordedFilter() const;

    CatalogFilters narrowing;
    HomeRails homeRails;
    CollectionFocus openedCollection;
};

} // namespace bt6::ui::community::logic
