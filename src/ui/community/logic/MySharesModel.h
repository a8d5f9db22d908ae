#pragma once

#include "store/community/CommunityStatus.h"
#include "store/community/ShareAnswers.h"
#include "ui/community/logic/CommunityModel.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/community/logic/ShareFieldRules.h"
#include "ui/community/logic/ShareRowRules.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

/// The unshare confirmation: `count` is the collection's sets that are still shared, 0 for a single set.
struct UnsharePrompt {
    bool isCollection = false;
    std::string id, name;
    std::uint64_t count = 0;
    bool operator==(const UnsharePrompt&) const = default;
};

/// The delete confirmation: `count` is the collection's sets, 0 for a single set; `alsoCommunity` says that
/// deleting also takes it out of the Community.
struct DeletePrompt {
    bool isCollection = false;
    std::string id, name;
    std::uint64_t count = 0;
    bool alsoCommunity = false;
    bool operator==(const DeletePrompt&) const = default;
};

/// The figures of the profile card over the shared rows.
struct ShareFigures {
    std::uint64_t shared = 0; ///< rows still in the Community with a live version
    std::uint64_t gets = 0, likes = 0, ratingCount = 0;
    /// Rounded to one decimal; 0 without ratings.
    double averageRating = 0.0;
};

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
    /// Which list a due request asks for.
    enum class FetchKind : std::uint8_t { MyShares = 0, Got = 1, Liked = 2 };
    /// One due request.
    struct Fetch {
        FetchKind kind = FetchKind::MyShares;
        std::uint32_t page = 0;
        std::uint64_t token = 0;
    };
    /// What a line of the list shows.
    enum class RowKind : std::uint8_t { Share = 0, Collection = 1, CollectionMember = 2 };
    /// One line of the list: a share, a collection or a share inside an expanded collection, by its index into the
    /// answer's rows or collections.
    struct Row {
        RowKind kind = RowKind::Share;
        std::uint64_t index = 0;
        bool operator==(const Row&) const = default;
    };

    bool signedIn = false;
    std::uint64_t nowSeconds = 0;
    std::map<std::string, std::uint64_t> localVersions;
    std::map<std::string, DownloadView> downloads;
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
    /// The validation text of the last save that was not sent; shown before the service's error.
    std::string handleValidation;
    std::optional<UnsharePrompt> unsharePrompt;
    bool unshareInFlight = false;
    std::string unshareError;
    std::optional<DeletePrompt> deletePrompt;
    bool deleteInFlight = false;
    std::string deleteError;
    /// The pane asked for the list once since it was last shown.
    bool prefetched = false;

    /// The requests that are due now; each is marked as out.
    std::vector<Fetch> pendingFetches();
    void onMineAnswer(std::uint64_t token, const mcs::CommunityStatus& status, mcs::MineAnswer answer);
    void onAccountListAnswer(mcs::AccountList list, std::uint64_t token, const mcs::CommunityStatus& status,
                             mcs::AccountListPage page);

    /// Collections first where their shares stand, their members under them when expanded.
    std::vector<Row> displayRows() const;
    std::vector<std::size_t> membersOf(const mcs::CollectionSummary& collection) const
    {
        return rules().membersOf(collection);
    }
    const mcs::MineRow* findRow(const std::string& id) const;
    std::int64_t collectionIndex(const std::string& id) const;
    std::set<std::string> shareIds() const;

    /// The members' daily gets summed day by day, as long as the longest list.
    std::vector<std::uint32_t> collectionGets30d(const mcs::CollectionSummary& collection) const;
    GetAction listItemAction(const mcs::AccountListRow& row) const;
    /// "GET AGAIN" for a plain get on the GOT tab, else the get button's label.
    std::string listItemLabel(MyTab which, const mcs::AccountListRow& row) const;
    DownloadView downloadOf(const std::string& id) const;

    // What the rows show and offer; see `ShareRowRules`.
    ShareRowRules rules() const noexcept { return ShareRowRules{mine}; }
    RowStatus rowStatusKind(const mcs::MineRow& row) const { return rules().rowStatusKind(row); }
    RowStatus collectionStatusKind(const mcs::CollectionSummary& c) const { return rules().collectionStatusKind(c); }
    RowAction rowAction(const mcs::MineRow& row) const { return rules().rowAction(row); }
    RowPermissions rowCanUnshare(const mcs::MineRow& row) const { return rules().rowCanUnshare(row); }
    RowPermissions rowIsOpen(const mcs::CollectionSummary& c) const { return rules().rowIsOpen(c); }
    bool collectionCanDelete(const mcs::CollectionSummary& c) const { return rules().collectionCanDelete(c); }
    bool rowCanDelete(const mcs::MineRow& row) const { return rules().rowCanDelete(row); }
    bool hasStoreSamplesRemoval(const mcs::MineRow& row) const { return rules().hasStoreSamplesRemoval(row); }
    bool canFix(const mcs::MineRow& row) const { return rules().canFix(row); }
    std::optional<mcs::Refusal> refusalForDetails(const mcs::MineRow& row) const
    {
        return rules().refusalForDetails(row);
    }
    std::optional<ShareNotice> shareNotice(const mcs::MineRow& row) const { return rules().shareNotice(row); }
    std::optional<ShareNotice> firstNotice() const { return rules().firstNotice(); }
    static std::string supportMailLink(const std::string& supportAddress, const std::string& name,
                                       const mcs::MineRow& row)
    {
        return ShareRowRules::supportMailLink(supportAddress, name, row);
    }

    void askUnshare(const std::string& id, bool isCollection);
    void askDelete(const std::string& id, bool isCollection);
    std::string unshareTitle() const;
    std::string unshareText() const;
    std::string deleteTitle() const;
    std::string deleteText() const;
    void onUnshareAnswer(const UnsharePrompt& request, const mcs::CommunityStatus& status);
    void onDeleteAnswer(const DeletePrompt& request, const mcs::CommunityStatus& status);
    void applyUnshared(const UnsharePrompt& request, mcs::ShareState state);
    void applyDeleted(const DeletePrompt& request);
    bool promptStillValid(const UnsharePrompt& prompt) const;

    /// The service's answer to a new handle: every share and collection takes the stored one.
    void onHandleAnswer(const mcs::CommunityStatus& status, const std::string& storedHandle);
    /// Stores the sign-in; a user who just signed in gets the lists that wanted one asked for again.
    void setSignedIn(bool nowSignedIn);
    /// Asks again for the lists that never loaded or whose last answer wanted a sign-in.
    void askAgainAfterSignIn();
    /// TRY AGAIN on a tab's state panel.
    void retryTab();

    ShareFigures figures() const;
    std::string tabLabel(MyTab which) const;
    bool showEmpty(MyTab which) const;
    std::string handleText() const;
    std::string handleHeading() const;
    std::string collectionSizeText(const mcs::CollectionSummary& collection) const;
    /// The page's cancel of the handle editor: the known handle comes back.
    void resetHandleEditor();

    // The page's changes.

    void selectTab(MyTab which) noexcept { tab = which; }
    /// The list of the shown GOT or LIKED tab wants this page next.
    void wantListPage(std::int32_t pageNumber) noexcept;
    /// Opens a closed collection's members, closes an open one's.
    void toggleCollection(const std::string& id);
    /// The confirmation is dismissed, unless its request is out.
    void cancelUnshare() noexcept;
    void cancelDelete() noexcept;
    /// Opens the handle editor on the known handle, with no validation text.
    void beginHandleEdit();
    void cancelHandleEdit();
    /// The editor's text; true when it changed the draft.
    bool editHandle(const std::string& text);
    /// The SAVE of the handle editor with its text: the handle to send, moving the field to saving; none while
    /// one is out, or when the draft is invalid, whose text is then kept to show.
    std::optional<std::string> submitHandle(const std::string& text);

    // The pane's asks.

    /// The page opens: every list is asked for again from its first page.
    void askForAll() noexcept;
    /// The shared list is asked for again.
    void askForShares() noexcept { refreshWanted = true; }
    /// The pane is shown again: the shared list may be asked for ahead once more.
    void allowPrefetch() noexcept { prefetched = false; }
    /// Asks for the shared list ahead of the page, once a showing, while it never loaded and is not out.
    void prefetchShares() noexcept;

    // The host's facts, each true when it changed what the page shows.

    /// The wall clock in seconds; the page shows minutes, so only a new minute counts as a change.
    bool setNow(std::uint64_t seconds) noexcept;
    bool noteDownload(const std::string& id, const DownloadView& view);
    bool noteLocalVersion(const std::string& id, std::optional<std::uint64_t> version);
};

/// The points of a spark line of the values in a width × height box with a margin; empty for fewer than two.
std::vector<std::pair<float, float>> sparklinePoints(const std::vector<std::uint32_t>& values, float width,
                                                     float height, float margin);

} // namespace bt6::ui::community::logic
