/*
 * Holds the user's own shares and the paged got and liked lists, and turns service answers into
 * rows, labels, prompts and figures. Requests are made in two steps: methods set a wish such as
 * refreshWanted, and pendingFetches turns the wishes into fetches with a fresh token. Answers come
 * back with that token, and an outdated one is ignored. Unshare and delete answers change the held
 * rows at once and then wish for a refresh, so the service's list has the last word. Row indexes
 * and pointers refer to `mine` and lapse when it changes.
 */
#include "ui/community/logic/MySharesModel.h"

#include "core/text/MessageText.h"
#include "ui/community/logic/CommunityTexts.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::community::logic {

namespace {

using mcs::ShareState;
using Code = mcs::CommunityStatus::Code;

// The page size assumed when an answer gives per_page as 0.
constexpr std::uint64_t defaultPerPage = 40;

void takeListAnswer(AccountListState& list, std::uint64_t token, const mcs::CommunityStatus& status,
                    mcs::AccountListPage page)
{
    // An older token leaves even the loading flag alone, because that flag belongs to the newer
    // request.
    if (token != list.token)
        return;
    list.loading = false;
    if (!status.ok()) {
        // The failure is kept in lastResult for retryTab and askAgainAfterSignIn, while state
        // changes only if nothing was ever loaded, so rows already held stay on view.
        list.lastResult = listStateOf(status);
        if (!list.loaded)
            list.state = list.lastResult;
        return;
    }
    list.state = list.lastResult = ListState::ok;
    list.loaded = true;
    list.total = page.total;
    // Page 1 starts the list afresh; later pages are appended to what is held.
    if (list.requestedPage < 2)
        list.rows.clear();
    // Pages can overlap when the list shifts between two requests, so an id already held is not
    // added again.
    for (auto& row : page.rows)
        if (std::none_of(list.rows.begin(), list.rows.end(), [&](const auto& held) { return held.id == row.id; }))
            list.rows.push_back(std::move(row));
    list.page = list.requestedPage;
    const std::uint64_t perPage = page.per_page == 0 ? defaultPerPage : page.per_page;
    // Moving rows out does not shrink page.rows, so its size is still the number received. With 40
    // per page and a total of 95, pages 1 and 2 are full and leave 80 held, so more remain; page 3
    // brings 15, which ends the list.
    list.atEnd = page.rows.size() < perPage || list.rows.size() >= list.total;
}

void planList(AccountListState& list, std::int32_t& wanted, MySharesModel::FetchKind kind,
              std::vector<MySharesModel::Fetch>& out)
{
    // A wish made while a request is loading is kept, and goes out with the first call after the
    // answer. A page number of 0 means no wish.
    if (wanted == 0 || list.loading)
        return;
    list.loading = true;
    list.requestedPage = static_cast<std::uint32_t>(wanted);
    wanted = 0;
    out.push_back({kind, list.requestedPage, ++list.token});
}

} // namespace

ListState listStateOf(const mcs::CommunityStatus& status) noexcept
{
    switch (status.code) {
    case Code::Ok: return ListState::ok;
    case Code::Offline:
    case Code::Canceled: return ListState::offline;
    case Code::Unavailable: return ListState::unavailable;
    case Code::SignIn: return ListState::signIn;
    default: return ListState::failed;
    }
}

// Hands out each wish once and marks its list as loading, so the caller must send every fetch
// returned and pass its answer back with the token. Until then the list yields no further fetch.
std::vector<MySharesModel::Fetch> MySharesModel::pendingFetches()
{
    std::vector<Fetch> out;
    if (refreshWanted && !mineLoading) {
        refreshWanted = false;
        mineLoading = true;
        out.push_back({FetchKind::MyShares, 1, ++mineToken});
    }
    planList(got, gotPageWanted, FetchKind::Got, out);
    planList(liked, likedPageWanted, FetchKind::Liked, out);
    return out;
}

void MySharesModel::onMineAnswer(std::uint64_t token, const mcs::CommunityStatus& status, mcs::MineAnswer answer)
{
    if (token != mineToken)
        return;
    mineLoading = false;
    if (!status.ok()) {
        // After one good load the state stays ok through later failures; only mineLastResult tells
        // that the newest attempt failed.
        mineLastResult = listStateOf(status);
        mineState = mineLoaded ? ListState::ok : mineLastResult;
        return;
    }
    mine = std::move(answer);
    mineLoaded = true;
    mineState = mineLastResult = ListState::ok;
    // An open editor keeps its draft; a refresh must not overwrite what the user is typing.
    if (!handleEditorOpen)
        handleField.setKnown(mine.handle);
    // From here on the lookups read the new answer, so these checks must follow the move into
    // `mine`. Ids of collections that are gone are dropped from the expanded set.
    std::erase_if(expandedCollections, [this](const std::string& id) { return collectionIndex(id) < 0; });
    if (unsharePrompt && !promptStillValid(*unsharePrompt))
        unsharePrompt.reset();
    // While a delete is in flight its prompt stays even if the row has vanished, since
    // onDeleteAnswer closes it or sets the error.
    if (deletePrompt && !deleteInFlight) {
        const bool present =
            deletePrompt->isCollection ? collectionIndex(deletePrompt->id) >= 0 : findRow(deletePrompt->id) != nullptr;
        if (!present)
            deletePrompt.reset();
    }
}

void MySharesModel::onAccountListAnswer(mcs::AccountList list, std::uint64_t token, const mcs::CommunityStatus& status,
                                        mcs::AccountListPage page)
{
    takeListAnswer(list == mcs::AccountList::Got ? got : liked, token, status, std::move(page));
}

// Puts a collection where its first member row stands and skips its other members there. For rows
// A, B in c1, C, D in c1 the result is A, c1, C, with c1's members right after it when expanded.
// Each index points into mine.collections for a Collection row and into mine.rows otherwise.
std::vector<MySharesModel::Row> MySharesModel::displayRows() const
{
    std::vector<Row> out;
    std::set<std::int64_t> emitted;
    auto emitCollection = [&](std::int64_t k) {
        emitted.insert(k);
        const auto& collection = mine.collections[static_cast<std::size_t>(k)];
        out.push_back({RowKind::Collection, static_cast<std::uint64_t>(k)});
        if (expandedCollections.count(collection.id) != 0)
            for (std::size_t m : membersOf(collection))
                out.push_back({RowKind::CollectionMember, m});
    };
    for (std::size_t i = 0; i < mine.rows.size(); ++i) {
        const auto& row = mine.rows[i];
        const auto k = row.collection_id.empty() ? -1 : collectionIndex(row.collection_id);
        // A row whose collection id is not among the held collections is shown as a single share,
        // so it does not disappear.
        if (k < 0)
            out.push_back({RowKind::Share, i});
        else if (emitted.count(k) == 0)
            emitCollection(k);
    }
    // Collections that no row led to, such as empty ones, follow at the end.
    for (std::size_t k = 0; k < mine.collections.size(); ++k)
        if (emitted.count(static_cast<std::int64_t>(k)) == 0)
            emitCollection(static_cast<std::int64_t>(k));
    return out;
}

// The pointer leads into mine.rows and is void once rows are erased or a new answer replaces them.
const mcs::MineRow* MySharesModel::findRow(const std::string& id) const
{
    const auto it = std::find_if(mine.rows.begin(), mine.rows.end(), [&](const auto& row) { return row.id == id; });
    return it == mine.rows.end() ? nullptr : &*it;
}

std::int64_t MySharesModel::collectionIndex(const std::string& id) const
{
    for (std::size_t k = 0; k < mine.collections.size(); ++k)
        if (mine.collections[k].id == id)
            return static_cast<std::int64_t>(k);
    return -1;
}

std::set<std::string> MySharesModel::shareIds() const
{
    std::set<std::string> ids;
    for (const auto& row : mine.rows)
        ids.insert(row.id);
    return ids;
}

// Adds the members' figures index by index and grows to the longest series: {1, 2} and {3, 4, 5}
// give {4, 6, 5}. A collection without members gives an empty result.
std::vector<std::uint32_t> MySharesModel::collectionGets30d(const mcs::CollectionSummary& collection) const
{
    std::vector<std::uint32_t> sum;
    for (std::size_t m : membersOf(collection)) {
        const auto& gets = mine.rows[m].gets_30d;
        if (gets.size() > sum.size())
            sum.resize(gets.size(), 0);
        for (std::size_t day = 0; day < gets.size(); ++day)
            sum[day] += gets[day];
    }
    return sum;
}

DownloadView MySharesModel::downloadOf(const std::string& id) const
{
    const auto it = downloads.find(id);
    return it == downloads.end() ? DownloadView{} : it->second;
}

// A running or finished download decides first, then the version in the library. Failed matters
// only for a set that is not in the library, where it turns Get into TryAgain.
GetAction MySharesModel::listItemAction(const mcs::AccountListRow& row) const
{
    const auto view = downloadOf(row.id);
    if (view.state >= DownloadView::Queued && view.state <= DownloadView::Installing)
        return GetAction::Downloading;
    if (view.state == DownloadView::InLibrary)
        return GetAction::InLibrary;
    const auto local = localVersions.find(row.id);
    if (local == localVersions.end()) {
        if (!signedIn)
            return GetAction::SignIn;
        return view.state == DownloadView::Failed ? GetAction::TryAgain : GetAction::Get;
    }
    // The library's own version wins when known; 0 means the set is there but its version is not
    // known, so the row's figures stand in. Local 2 against row version 3 gives Update when signed
    // in, while local 0 with got_version 3 gives InLibrary.
    std::uint64_t gotVersion = row.got_version != 0 ? row.got_version : (row.me ? row.me->got_version : 0);
    if (local->second != 0)
        gotVersion = local->second;
    return gotVersion != 0 && gotVersion < row.version && signedIn ? GetAction::Update : GetAction::InLibrary;
}

std::string MySharesModel::listItemLabel(MyTab which, const mcs::AccountListRow& row) const
{
    const auto action = listItemAction(row);
    // Only a plain Get is reworded; a failed download keeps its own label on the got tab as well.
    if (which == MyTab::got && action == GetAction::Get)
        return "GET AGAIN";
    return getButtonLabel(static_cast<std::uint8_t>(action), downloadOf(row.id).progress);
}

void MySharesModel::onHandleAnswer(const mcs::CommunityStatus& status, const std::string& storedHandle)
{
    // The field takes the answer in either case; on failure the editor stays open with its draft.
    handleField.applySaveAnswer(status, storedHandle);
    if (!status.ok())
        return;
    mine.handle = storedHandle;
    // Rows and collections carry their own copy of the handle, so they are rewritten here to show
    // the new one without waiting for a refresh.
    for (auto& row : mine.rows)
        row.handle = storedHandle;
    for (auto& collection : mine.collections)
        collection.handle = storedHandle;
    handleField.editing = false;
    handleEditorOpen = false;
    handleValidation.clear();
}

// Only the change from signed out to signed in asks again; repeating the same value does nothing
// more.
void MySharesModel::setSignedIn(bool nowSignedIn)
{
    const bool justSignedIn = nowSignedIn && !signedIn;
    signedIn = nowSignedIn;
    if (justSignedIn)
        askAgainAfterSignIn();
}

void MySharesModel::askAgainAfterSignIn()
{
    // Picks lists that were asked for but never loaded, and those whose last attempt ended in a
    // demand to sign in. A list nobody has asked for yet stays unasked.
    const auto wanted = [](bool loaded, ListState state, ListState last) {
        return (!loaded && state != ListState::notAsked) || last == ListState::signIn;
    };
    if (wanted(mineLoaded, mineState, mineLastResult))
        refreshWanted = true;
    if (wanted(got.loaded, got.state, got.lastResult))
        gotPageWanted = 1;
    if (wanted(liked.loaded, liked.state, liked.lastResult))
        likedPageWanted = 1;
}

// The shared tab always asks anew. The other tabs also ask for the shares if those never loaded,
// then see to their own list.
void MySharesModel::retryTab()
{
    if (tab == MyTab::shared || !mineLoaded) {
        refreshWanted = true;
        if (tab == MyTab::shared)
            return;
    }
    auto& list = tab == MyTab::got ? got : liked;
    auto& wanted = tab == MyTab::got ? gotPageWanted : likedPageWanted;
    // A list that never loaded starts at page 1. One that failed later repeats the page that
    // failed: if page 3 was refused, requestedPage is still 3 and the rows of pages 1 and 2 are
    // kept.
    if (!list.loaded)
        wanted = 1;
    else if (list.lastResult != ListState::ok)
        wanted = static_cast<std::int32_t>(std::max<std::uint32_t>(1, list.requestedPage));
}

ShareFigures MySharesModel::figures() const
{
    ShareFigures out;
    double weighted = 0.0;
    for (const auto& row : mine.rows) {
        const bool inCommunity = row.state == mcs::ShareState::Processing || row.state == mcs::ShareState::Live ||
                                 row.state == mcs::ShareState::Refused;
        // Only published rows that are still in the community and not under removal count as
        // shared, whereas gets, likes and ratings are summed over every row, unshared ones
        // included.
        if (!row.removal && row.version != 0 && inCommunity)
            ++out.shared;
        out.gets += row.gets;
        out.likes += row.likes;
        out.ratingCount += row.rating.count;
        weighted += row.rating.count * row.rating.avg;
    }
    // The average weighs each row by its number of ratings and is rounded to one decimal: two
    // ratings averaging 4.5 and one of 4.0 make 13 / 3, shown as 4.3. Without ratings the division
    // is skipped.
    if (out.ratingCount > 0)
        out.averageRating = std::round(weighted / static_cast<double>(out.ratingCount) * 10.0) / 10.0;
    return out;
}

// Got and liked are held page by page, so their labels show the service's total and not the number
// of rows held. No number appears before the first good answer.
std::string MySharesModel::tabLabel(MyTab which) const
{
    switch (which) {
    case MyTab::shared: return mineLoaded ? "SHARED · " + formatCount(mine.rows.size()) : "SHARED";
    case MyTab::got: return got.loaded ? "GOT · " + formatCount(got.total) : "GOT";
    case MyTab::liked: return liked.loaded ? "LIKED · " + formatCount(liked.total) : "LIKED";
    }
    return {};
}

// An empty list is reported only after a good answer, so a list still loading or failed does not
// look empty. The shared tab also needs to have no collections, as a collection can exist without
// rows.
bool MySharesModel::showEmpty(MyTab which) const
{
    switch (which) {
    case MyTab::shared:
        return (mineLoaded || mineState == ListState::ok) && mine.rows.empty() && mine.collections.empty();
    case MyTab::got: return (got.loaded || got.state == ListState::ok) && got.rows.empty();
    case MyTab::liked: return (liked.loaded || liked.state == ListState::ok) && liked.rows.empty();
    }
    return false;
}

std::string MySharesModel::handleText() const
{
    return mine.handle.empty() ? "No handle yet" : mine.handle;
}

std::string MySharesModel::handleHeading() const
{
    if (mine.handle.empty())
        return "Choose the name everyone sees on your QUBs.";
    // Finds the earliest creation time among published rows; 0 marks both a row without a time and
    // nothing found yet.
    std::uint64_t first = 0;
    for (const auto& row : mine.rows)
        if (row.version != 0 && row.created != 0 && (first == 0 || row.created < first))
            first = row.created;
    return first == 0 ? "Your handle" : "Your handle · sharing since " + formatMonthYear(first);
}

std::string MySharesModel::collectionSizeText(const mcs::CollectionSummary& collection) const
{
    const auto count = membersOf(collection).size();
    return formatCount(count) + (count == 1 ? " QUB" : " QUBs") + " · a collection";
}

// Meant for the got and liked tabs, as whatever is not the got tab sets the liked list's wish.
void MySharesModel::wantListPage(std::int32_t pageNumber) noexcept
{
    (tab == MyTab::got ? gotPageWanted : likedPageWanted) = pageNumber;
}

void MySharesModel::toggleCollection(const std::string& id)
{
    if (expandedCollections.erase(id) == 0)
        expandedCollections.insert(id);
}

// Once the request is out the prompt can't be cancelled; it stays until the answer settles it.
void MySharesModel::cancelUnshare() noexcept
{
    if (!unshareInFlight)
        unsharePrompt.reset();
}

void MySharesModel::cancelDelete() noexcept
{
    if (!deleteInFlight)
        deletePrompt.reset();
}

void MySharesModel::beginHandleEdit()
{
    handleEditorOpen = true;
    handleField.beginEdit();
    handleValidation.clear();
}

void MySharesModel::cancelHandleEdit()
{
    resetHandleEditor();
    handleValidation.clear();
}

// Returns whether the draft changed. Unchanged text returns early, so the field's setDraft does
// not run for it.
bool MySharesModel::editHandle(const std::string& text)
{
    if (text == handleField.draft)
        return false;
    handleField.setDraft(text);
    return true;
}

// Returns the handle to send, or nothing when the draft is invalid or a save is already running.
// The text becomes the draft in every case, and after a returned handle the caller owes an
// onHandleAnswer.
std::optional<std::string> MySharesModel::submitHandle(const std::string& text)
{
    editHandle(text);
    if (handleField.saving)
        return std::nullopt;
    auto handle = handleField.validatedDraft();
    if (!handle) {
        handleValidation = handleField.draftError();
        return std::nullopt;
    }
    handleValidation.clear();
    handleField.saving = true;
    return handle;
}

// Sets wishes only; nothing is requested until pendingFetches is called.
void MySharesModel::askForAll() noexcept
{
    refreshWanted = true;
    gotPageWanted = 1;
    likedPageWanted = 1;
}

// Works once per model: after a failed prefetch this method does not ask again, and a retry has to
// come from elsewhere.
void MySharesModel::prefetchShares() noexcept
{
    if (mineLoaded || mineLoading || prefetched)
        return;
    prefetched = true;
    refreshWanted = true;
}

bool MySharesModel::setNow(std::uint64_t seconds) noexcept
{
    // Compares whole minutes, so texts need redrawing at most once a minute. From 60 to 119
    // nothing changes and 60 stays stored; 120 starts a new minute and returns true.
    if (seconds / 60 == nowSeconds / 60)
        return false;
    nowSeconds = seconds;
    return true;
}

bool MySharesModel::noteDownload(const std::string& id, const DownloadView& view)
{
    const auto held = downloadOf(id);
    if (view.state == held.state && view.progress == held.progress)
        return false;
    // None is stored as no entry, which downloadOf reads back as None, so the map holds only ids
    // with something to tell.
    if (view.state == DownloadView::None)
        downloads.erase(id);
    else
        downloads[id] = view;
    return true;
}

// No version means the set is not in the library and removes its entry. A version of 0 is still an
// entry: in the library, version unknown. Returns true only on a change.
bool MySharesModel::noteLocalVersion(const std::string& id, std::optional<std::uint64_t> version)
{
    const auto held = localVersions.find(id);
    if (!version && held != localVersions.end()) {
        localVersions.erase(held);
        return true;
    }
    if (version && (held == localVersions.end() || held->second != *version)) {
        localVersions[id] = *version;
        return true;
    }
    return false;
}

void MySharesModel::resetHandleEditor()
{
    handleEditorOpen = false;
    // Editing ends only when a handle is known; otherwise the field stays editable so that a first
    // handle can be entered.
    if (handleField.state == HandleState::known)
        handleField.editing = false;
    handleField.error.clear();
    if (!mine.handle.empty())
        handleField.setKnown(mine.handle);
}

// Scales values to the largest one, with y growing downwards. {0, 5, 10} in 104 by 24 with margin
// 2 gives (2, 22), (52, 12) and (102, 2).
std::vector<std::pair<float, float>> sparklinePoints(const std::vector<std::uint32_t>& values, float width,
                                                     float height, float margin)
{
    std::vector<std::pair<float, float>> points;
    // Fewer than two values would make n - 1 zero or negative, and margins that fill the box leave
    // no room to draw.
    if (values.size() < 2 || width <= 2 * margin || height <= 2 * margin)
        return points;
    const float top = static_cast<float>(*std::max_element(values.begin(), values.end()));
    const float n = static_cast<float>(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // An all-zero series has no maximum to divide by and becomes a flat line at the bottom.
        const float ratio = top == 0.0f ? 0.0f : static_cast<float>(values[i]) / top;
        points.emplace_back(static_cast<float>(i) * (width - 2 * margin) / (n - 1) + margin,
                            (1.0f - ratio) * (height - 2 * margin) + margin);
    }
    return points;
}

void MySharesModel::askUnshare(const std::string& id, bool isCollection)
{
    // Only one question is open at a time, and a running unshare must be answered before another
    // is asked.
    if (unshareInFlight || deletePrompt)
        return;
    UnsharePrompt prompt{isCollection, id, {}, 0};
    if (isCollection) {
        const auto k = collectionIndex(id);
        if (k < 0)
            return;
        const auto& collection = mine.collections[static_cast<std::size_t>(k)];
        if (!rowIsOpen(collection).canUnshare)
            return;
        prompt.name = collection.name;
        // Counts only the members that will actually leave, so the prompt's number can be smaller
        // than the collection's size.
        for (std::size_t m : membersOf(collection))
            if (mine.rows[m].state != ShareState::Unshared && mine.rows[m].state != ShareState::Removed)
                ++prompt.count;
    } else {
        const auto* row = findRow(id);
        if (row == nullptr || !rowCanUnshare(*row).canUnshare)
            return;
        prompt.name = row->name;
    }
    unsharePrompt = std::move(prompt);
    unshareError.clear();
}

void MySharesModel::askDelete(const std::string& id, bool isCollection)
{
    if (deleteInFlight || unshareInFlight || unsharePrompt)
        return;
    DeletePrompt prompt{isCollection, id, {}, 0, false};
    if (isCollection) {
        const auto k = collectionIndex(id);
        if (k < 0)
            return;
        const auto& collection = mine.collections[static_cast<std::size_t>(k)];
        if (!collectionCanDelete(collection))
            return;
        const auto members = membersOf(collection);
        prompt.name = collection.name;
        // Unlike the unshare count this takes every member, because deleting also removes those
        // already unshared.
        prompt.count = members.size();
        // An open collection counts as being in the community if it reports live sets or if a held
        // member is still there; either is enough.
        prompt.alsoCommunity =
            collection.status == "open" &&
            (collection.live_count != 0 || std::any_of(members.begin(), members.end(), [this](std::size_t m) {
                 return ShareRowRules::stillInCommunity(mine.rows[m]);
             }));
    } else {
        const auto* row = findRow(id);
        if (row == nullptr || !rowCanDelete(*row))
            return;
        prompt.name = row->name;
        prompt.alsoCommunity = ShareRowRules::stillInCommunity(*row);
    }
    deletePrompt = std::move(prompt);
    deleteError.clear();
}

std::string MySharesModel::unshareTitle() const
{
    if (!unsharePrompt)
        return {};
    return (unsharePrompt->isCollection ? "Unshare the collection “" : "Unshare “") + unsharePrompt->name + "”?";
}

std::string MySharesModel::unshareText() const
{
    if (!unsharePrompt)
        return {};
    if (!unsharePrompt->isCollection)
        return "Nobody can find or get it in the Community after this. Copies people already got keep working, and "
               "sharing a new version shares it again.";
    const auto count = unsharePrompt->count;
    return "Its " + formatCount(count) + (count == 1 ? " QUB leaves" : " QUBs leave") +
           " the Community. Copies people already got keep working.";
}

std::string MySharesModel::deleteTitle() const
{
    if (!deletePrompt)
        return {};
    return (deletePrompt->isCollection ? "Delete the collection “" : "Delete “") + deletePrompt->name + "”?";
}

std::string MySharesModel::deleteText() const
{
    if (!deletePrompt)
        return {};
    const std::string where = deletePrompt->alsoCommunity ? "the Community and your shares" : "your shares";
    if (!deletePrompt->isCollection)
        return "It leaves " + where + " for good. The QUB file on your computer isn’t touched.";
    const auto count = deletePrompt->count;
    // An empty collection has no QUBs or files to speak of, so the sentence about files is left
    // out.
    if (count == 0)
        return "It leaves your shares for good.";
    return "Its " + formatCount(count) + (count == 1 ? " QUB leaves " : " QUBs leave ") + where + " for good. " +
           (count == 1 ? "The file on your computer isn’t touched." : "The files on your computer aren’t touched.");
}

// Ok, Removed and NotFound leave the switch to close the prompt and refresh. The other codes set
// an error and return, which keeps the prompt open for another try.
void MySharesModel::onUnshareAnswer(const UnsharePrompt& request, const mcs::CommunityStatus& status)
{
    unshareInFlight = false;
    switch (status.code) {
    case Code::Ok: applyUnshared(request, ShareState::Unshared); break;
    case Code::Removed: applyUnshared(request, ShareState::Removed); break;
    // The held rows are left as they are here; the refresh below brings the service's view of
    // them.
    case Code::NotFound: break;
    case Code::Offline:
    case Code::Canceled:
        unshareError = "You’re offline. Nothing was unshared. Try again when you’re connected.";
        return;
    case Code::Unavailable: unshareError = "The Community isn’t available right now. Nothing was unshared."; return;
    case Code::SignIn: unshareError = "Sign in to the Brontal store to unshare."; return;
    default:
        unshareError = withErrorNumber("The Community didn’t unshare it. Try again later, or write to support.", 451);
        return;
    }
    // Closes only the prompt this answer belongs to, not another one opened since.
    if (unsharePrompt && *unsharePrompt == request)
        unsharePrompt.reset();
    refreshWanted = true;
}

void MySharesModel::onDeleteAnswer(const DeletePrompt& request, const mcs::CommunityStatus& status)
{
    deleteInFlight = false;
    // A set the service no longer knows is treated as deleted, but only with these exact messages.
    // Any other NotFound goes on to the general error.
    const bool gone =
        status.code == Code::NotFound && (status.message == "unknown qub" || status.message == "unknown collection");
    if (status.ok() || gone) {
        applyDeleted(request);
        if (deletePrompt && *deletePrompt == request)
            deletePrompt.reset();
        refreshWanted = true;
        return;
    }
    switch (status.code) {
    case Code::Processing:
        deleteError = request.isCollection ? "A QUB in it is still being shared. Try again when it’s done."
                                           : "It’s still being shared. Try again when it’s done.";
        // The held rows did not show that sharing is still going on, so they are fetched again,
        // and the prompt stays with its error.
        refreshWanted = true;
        return;
    case Code::Offline:
    case Code::Canceled: deleteError = "You’re offline. Nothing was deleted. Try again when you’re connected."; return;
    case Code::Unavailable: deleteError = "The Community isn’t available right now. Nothing was deleted."; return;
    case Code::SignIn: deleteError = "Sign in to the Brontal store to delete it."; return;
    default:
        deleteError = withErrorNumber("The Community didn’t delete it. Try again later, or write to support.", 452);
        return;
    }
}

void MySharesModel::applyUnshared(const UnsharePrompt& request, mcs::ShareState state)
{
    // A refusal belongs to the state the row had before and must not outlive it.
    const auto take = [state](mcs::MineRow& row) {
        row.state = state;
        row.refusal.reset();
    };
    if (!request.isCollection) {
        for (auto& row : mine.rows)
            if (row.id == request.id)
                take(row);
        return;
    }
    for (auto& collection : mine.collections)
        if (collection.id == request.id)
            collection.status = state == ShareState::Removed ? "removed" : "unshared";
    // Members already Removed keep that state, so unsharing the collection does not turn them into
    // merely Unshared ones.
    for (auto& row : mine.rows)
        if (row.collection_id == request.id && row.state != ShareState::Removed)
            take(row);
}

void MySharesModel::applyDeleted(const DeletePrompt& request)
{
    // The collection id must be read before the erase below, which destroys the row it comes from.
    std::string collectionId;
    if (request.isCollection)
        collectionId = request.id;
    else if (const auto* row = findRow(request.id))
        collectionId = row->collection_id;
    std::erase_if(mine.rows, [&](const mcs::MineRow& row) {
        return request.isCollection ? row.collection_id == request.id : row.id == request.id;
    });
    // Deleting the last member takes the collection with it: with two members the first delete
    // leaves the collection, the second removes it and its expanded mark.
    const bool collectionEmptied =
        !collectionId.empty() && std::none_of(mine.rows.begin(), mine.rows.end(), [&](const mcs::MineRow& row) {
            return row.collection_id == collectionId;
        });
    if (request.isCollection || collectionEmptied) {
        std::erase_if(mine.collections, [&](const auto& collection) { return collection.id == collectionId; });
        expandedCollections.erase(collectionId);
    }
    // An unshare prompt may name a row or collection that has just been erased.
    if (unsharePrompt && !promptStillValid(*unsharePrompt))
        unsharePrompt.reset();
}

// Repeats the checks askUnshare made on opening, against the rows held now; a target that has
// vanished or can no longer be unshared makes the prompt invalid.
bool MySharesModel::promptStillValid(const UnsharePrompt& prompt) const
{
    if (prompt.isCollection) {
        const auto k = collectionIndex(prompt.id);
        return k >= 0 && rowIsOpen(mine.collections[static_cast<std::size_t>(k)]).canUnshare;
    }
    const auto* row = findRow(prompt.id);
    return row != nullptr && rowCanUnshare(*row).canUnshare;
}

} // namespace bt6::ui::community::logic
