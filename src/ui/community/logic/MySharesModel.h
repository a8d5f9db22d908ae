#pragma once

#include "store/community/CommunityStatus.h"
#include "store/community/ShareAnswers.h"
#include "ui/community/logic/ShareFieldRules.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The state of the my-shares page: the user's shared sets and collections with their server states, the handle,
// and the lists of sets the user got and liked. It plans the requests and takes their answers; the page sends
// them. Message thread only.
namespace bt6::ui::community::logic {

namespace mcs = core::store::community;

enum class MyTab : std::uint8_t { shared = 0, got = 1, liked = 2 };

/// How a list's last answer went.
enum class ListState : std::uint8_t { notAsked = 0, ok = 1, offline = 2, unavailable = 3, signIn = 4, failed = 6 };

ListState listStateOf(const mcs::CommunityStatus& status) noexcept;

struct AccountListState {
    std::vector<mcs::AccountListRow> rows;
    std::uint64_t total = 0;
    std::uint64_t token = 0;
    std::uint32_t page = 0;
    std::uint32_t requestedPage = 0;
    bool loaded = false;
    bool loading = false;
    bool atEnd = false;
    ListState state = ListState::notAsked;
    ListState lastResult = ListState::notAsked;
};

struct MySharesModel {
    /// One due request: the my-shares list (0), the got list (1) or the liked list (2).
    struct Fetch {
        std::uint8_t kind = 0;
        std::uint32_t page = 0;
        std::uint64_t token = 0;
    };
    /// One line of the list: a share (0), a collection (1) or a share inside an expanded collection (2), by its
    /// index into the answer's rows or collections.
    struct Row {
        std::uint8_t kind = 0;
        std::uint64_t index = 0;
        bool operator==(const Row&) const = default;
    };

    bool signedIn = false;
    std::uint64_t nowSeconds = 0;
    std::map<std::string, std::uint64_t> localVersions;
    MyTab tab = MyTab::shared;
    mcs::MineAnswer mine;
    bool mineLoaded = false;
    bool refreshWanted = false;
    bool mineLoading = false;
    std::uint64_t mineToken = 0;
    ListState mineState = ListState::notAsked;
    ListState mineLastResult = ListState::notAsked;
    AccountListState got;
    AccountListState liked;
    std::int32_t gotPageWanted = 0;
    std::int32_t likedPageWanted = 0;
    std::set<std::string> expandedCollections;
    HandleField handleField;
    bool handleEditorOpen = false;

    /// The requests that are due now; each is marked as out.
    std::vector<Fetch> pendingFetches();
    void onMineAnswer(std::uint64_t token, const mcs::CommunityStatus& status, mcs::MineAnswer answer);
    void onAccountListAnswer(mcs::AccountList list, std::uint64_t token, const mcs::CommunityStatus& status,
                             mcs::AccountListPage page);

    /// Collections first where their shares stand, their members under them when expanded.
    std::vector<Row> displayRows() const;
    std::vector<std::size_t> membersOf(const mcs::CollectionSummary& collection) const;
    const mcs::MineRow* findRow(const std::string& id) const;
    std::int64_t collectionIndex(const std::string& id) const;
    std::set<std::string> shareIds() const;

    std::string tabLabel(MyTab which) const;
    bool showEmpty(MyTab which) const;
    std::string handleText() const;
    std::string handleHeading() const;
    std::string collectionSizeText(const mcs::CollectionSummary& collection) const;
    /// The page's cancel of the handle editor: the known handle comes back.
    void resetHandleEditor();
};

/// The points of a spark line of the values in a width × height box with a margin; empty for fewer than two.
std::vector<std::pair<float, float>> sparklinePoints(const std::vector<std::uint32_t>& values, float width,
                                                     float height, float margin);

} // namespace bt6::ui::community::logic
