// The browsing operations, the views' queries and the texts of the community catalog model.
#include "ui/community/logic/CommunityModel.h"

#include <algorithm>
#include <cstdlib>

namespace bt6::ui::community::logic {
namespace {

// Cuts UTF-8 text after `limit` code points without splitting one. The lead byte gives the length
// of each sequence; a stray or invalid byte counts as one code point, so the loop always moves on.
std::string cutToCodePoints(const std::string& text, std::size_t limit)
{
    std::size_t at = 0, count = 0;
    while (at < text.size() && count < limit) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 1;
        if ((lead & 0xE0u) == 0xC0u)
            length = 2;
        else if ((lead & 0xF0u) == 0xE0u)
            length = 3;
        else if ((lead & 0xF8u) == 0xF0u)
            length = 4;
        // A sequence broken off at the end of the text would step past it, so the position stops
        // at the size.
        at = std::min(text.size(), at + length);
        ++count;
    }
    return text.substr(0, at);
}

std::string trimSpacesAndTabs(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Folds only A to Z and leaves other bytes as they are, so the result does not depend on the
// locale.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Relies on the order of the `DownloadView` states: whatever lies from Queued to Installing counts
// as under way.
bool isDownloading(std::uint8_t state)
{
    return state >= DownloadView::Queued && state <= DownloadView::Installing;
}

// A request that is under way keeps its state, while a loaded or failed part goes back to Idle.
LoadState unlessLoading(LoadState state)
{
    return state == LoadState::Loading ? state : LoadState::Idle;
}

} // namespace

// Gives 0, the value that stands for no drum filter, when nothing is recorded.
std::uint8_t CommunityModel::recordedFilter() const
{
    return recordedDrum ? drumKindFromKey(drumKindName(recordedDrum->kind)) : 0;
}

void CommunityModel::setSearchDraft(const std::string& text, std::uint64_t nowMs)
{
    auto cut = cutToCodePoints(text, searchLimit);
    // The cut text is compared, so typing beyond the limit changes nothing and does not push the
    // due time back.
    if (cut == searchDraft)
        return;
    searchDraft = std::move(cut);
    // Each real change restarts the wait, so `applyDueSearch()` takes the text over only once
    // typing has paused for `searchDelayMs`.
    searchDue = nowMs + searchDelayMs;
    searchPending = true;
}

void CommunityModel::applyDueSearch(std::uint64_t nowMs)
{
    if (!searchPending || nowMs < searchDue)
        return;
    searchPending = false;
    auto trimmed = trimSpacesAndTabs(searchDraft);
    // Typing only spaces around the same words leaves the query equal, and the page is then not
    // reset.
    if (trimmed != query) {
        query = std::move(trimmed);
        resetPage();
    }
}

// Searches at once and over the whole catalog: it drops the pending delayed search, the drum
// filter, the minimums and the best match order, which would otherwise narrow the result.
void CommunityModel::submitSearch(const std::string& text)
{
    searchDraft = cutToCodePoints(text, searchLimit);
    query = trimSpacesAndTabs(searchDraft);
    // Without this, the delayed search would still fall due after the submit.
    searchPending = false;
    drumFilter = 0;
    minDynamicGroups = minRoundRobins = minArticulations = 0;
    showAll = false;
    if (sort == sortKey::bestMatch)
        sort = sortKey::trending;
    page = CommunityPage::Browse;
    resetPage();
}

// Best match ranks against the recorded drum, so it is refused with false and no change when there
// is none; otherwise the drum filter moves to the recorded kind.
bool CommunityModel::setSort(std::uint8_t key)
{
    if (key == sortKey::bestMatch) {
        if (!recordedDrum)
            return false;
        drumFilter = recordedFilter();
    }
    sort = key;
    resetPage();
    return true;
}

void CommunityModel::setMinimum(MinimumFilter which, std::uint32_t value)
{
    auto& minimum = which == MinimumFilter::DynamicGroups ? minDynamicGroups
                    : which == MinimumFilter::RoundRobins ? minRoundRobins
                                                          : minArticulations;
    if (value == minimum)
        return;
    minimum = value;
    resetPage();
}

std::uint32_t CommunityModel::minimum(MinimumFilter which) const noexcept
{
    return which == MinimumFilter::DynamicGroups ? minDynamicGroups
           : which == MinimumFilter::RoundRobins ? minRoundRobins
                                                 : minArticulations;
}

void CommunityModel::selectDrum(std::uint8_t filter)
{
    if (filter == drumFilter)
        return;
    drumFilter = filter;
    // Best match holds only for the recorded drum's own kind, so choosing another kind falls back
    // to trending.
    if (sort == sortKey::bestMatch && recordedDrum && filter != recordedFilter())
        sort = sortKey::trending;
    resetPage();
}

void CommunityModel::clearFilters()
{
    searchDraft.clear();
    query.clear();
    searchPending = false;
    sort = sortKey::trending;
    drumFilter = 0;
    minDynamicGroups = minRoundRobins = minArticulations = 0;
    showAll = false;
    resetPage();
}

void CommunityModel::showAllTrending()
{
    showAll = true;
    resetPage();
}

void CommunityModel::showAllMatches()
{
    if (!recordedDrum)
        return;
    drumFilter = recordedFilter();
    sort = sortKey::bestMatch;
    showAll = true;
    resetPage();
}

// Puts failed parts back to Idle and leaves loaded or loading ones alone. The main list needs more
// care because it may already hold pages.
void CommunityModel::retryFailed()
{
    for (auto* state : {&trendingState, &collectionsRailState, &matchSetState, &collectionState, &detailState,
             &countState, &matchRailState})
        if (isFailure(*state))
            *state = LoadState::Idle;
    if (isFailure(listState)) {
        // Below 2, no first page has arrived and the list starts over. With `nextPage` at 3, pages
        // 1 and 2 stay shown and only page 3 is asked for again.
        if (nextPage < 2) {
            listState = LoadState::Idle;
        } else {
            listState = LoadState::Loaded;
            loadMore = true;
        }
    }
}

// Renews the shown data without disturbing requests under way. The main list is left alone in best
// match order, while it loads, and once more than one page is in, since starting over would cost
// the user the later pages.
void CommunityModel::refreshTick()
{
    trendingState = unlessLoading(trendingState);
    collectionsRailState = unlessLoading(collectionsRailState);
    if (recordedDrum)
        matchSetState = unlessLoading(matchSetState);
    if (sort == sortKey::bestMatch || listState == LoadState::Loading)
        return;
    if (nextPage < 2) {
        listState = LoadState::Idle;
    } else if (nextPage == 2) {
        // Only the first page is in. The token moves on to mark a new request series, and
        // `replaceOnAnswer` lets the old rows stay until the new ones come, so the list does not
        // flash empty.
        ++listToken;
        listState = LoadState::Idle;
        replaceOnAnswer = true;
        nextPage = 1;
        received = 0;
        loadMore = false;
    }
}

void CommunityModel::openCollection(const std::string& id)
{
    page = CommunityPage::Collection;
    // Another collection drops the old one's contents, so they never show under the new id.
    // Opening the same one again keeps what is loaded and retries only if loading had not
    // finished.
    if (id != collectionId) {
        collectionId = id;
        collection = {};
        collectionIds.clear();
        collectionState = LoadState::Idle;
    } else if (collectionState != LoadState::Loaded) {
        collectionState = LoadState::Idle;
    }
    // The rail's row, if there is one, fills in the collection's own facts before its full answer
    // arrives.
    for (const auto& row : collectionsRail)
        if (row.id == id) {
            collection = row;
            break;
        }
}

void CommunityModel::openDetail(const std::string& id)
{
    // Going from one detail page to another keeps the earlier `previousPage`; otherwise
    // `closeDetail()` would lead back to the detail page itself.
    if (page != CommunityPage::Detail)
        previousPage = page;
    page = CommunityPage::Detail;
    if (id != detailId) {
        detailId = id;
        // -1 means not chosen yet: the articulation is picked once the detail is stored, and the
        // layer falls back to the last one in `selectedLayerIndex()`.
        selectedArticulation = -1;
        selectedLayer = -1;
    }
    const auto stored = details.find(id);
    if (stored == details.end()) {
        detailState = LoadState::Idle;
        return;
    }
    detailState = LoadState::Loaded;
    // A reopened set keeps the user's articulation as long as the stored detail still has that
    // many.
    if (selectedArticulation < 0
        || static_cast<std::size_t>(selectedArticulation) >= stored->second.articulations.size())
        selectedArticulation = defaultArticulation(stored->second);
}

void CommunityModel::closeCollection()
{
    if (page == CommunityPage::Collection)
        page = CommunityPage::Browse;
}

void CommunityModel::closeDetail()
{
    page = previousPage;
}

void CommunityModel::noteGetRequested(const std::vector<std::string>& ids)
{
    for (const auto& id : ids) {
        watchIds.insert(id);
        // Marks each set as queued at once, so its button changes before any progress is reported.
        // This also overwrites an earlier Failed state.
        downloads[id] = DownloadView{DownloadView::Queued, 0};
    }
}

// Prefers the articulation the set's preview belongs to, matched by its `index` field and not by
// its position, then the first. -1 means there are none.
std::int32_t CommunityModel::defaultArticulation(const QubDetail& detail)
{
    if (detail.articulations.empty())
        return -1;
    if (detail.preview)
        for (std::size_t i = 0; i < detail.articulations.size(); ++i)
            if (detail.articulations[i].index == detail.preview->art)
                return static_cast<std::int32_t>(i);
    return 0;
}

// Ids already held win over the state, so a reload or a failed refresh keeps showing rows instead
// of a spinner or an error.
LoadState CommunityModel::listLoadState() const noexcept
{
    const bool home = isUnfiltered();
    const auto state = home ? trendingState : listState;
    const bool hasIds = home ? !trendingIds.empty() : !shownIds.empty();
    return hasIds ? LoadState::Loaded : state;
}

// Empty only once loading has succeeded: a page that still loads or has failed is not reported as
// empty.
bool CommunityModel::isPageEmpty() const noexcept
{
    const bool home = isUnfiltered();
    const bool empty = home ? trendingIds.empty() : shownIds.empty();
    return empty && (home ? trendingState : listState) == LoadState::Loaded;
}

DownloadView CommunityModel::downloadStateOf(const std::string& id) const
{
    const auto it = downloads.find(id);
    return it != downloads.end() ? it->second : DownloadView{};
}

// Gathers downloads under way and requested sets with no download entry yet. A set that has ended,
// failed or not, drops out, and no id appears twice because the second loop skips those with an
// entry.
std::vector<std::string> CommunityModel::idsToWatch() const
{
    std::vector<std::string> out;
    for (const auto& [id, view] : downloads)
        if (isDownloading(view.state))
            out.push_back(id);
    for (const auto& id : watchIds)
        if (downloads.count(id) == 0)
            out.push_back(id);
    return out;
}

// Takes the best ranked sets in order. It skips those known to be missing but stops at the first
// whose row has not arrived, so the rail grows from the front. With A, B missing, C, D without a
// row and E, it gives A and C.
std::vector<std::string> CommunityModel::matchRailIds() const
{
    std::vector<std::string> out;
    for (const auto& [id, percent] : ranked) {
        if (out.size() >= matchRailSize)
            break;
        if (matchRailMissing.count(id) != 0)
            continue;
        if (rows.count(id) == 0)
            break;
        out.push_back(id);
    }
    return out;
}

// The order of the checks decides: a running download comes first, then a finished one, then the
// local library. A finished download thus reads as in the library even while the row's
// `got_version` is still the old one.
std::uint8_t CommunityModel::actionFor(const std::string& id) const
{
    const auto view = downloadStateOf(id);
    if (isDownloading(view.state))
        return static_cast<std::uint8_t>(GetAction::Downloading);
    if (view.state == DownloadView::InLibrary)
        return static_cast<std::uint8_t>(GetAction::InLibrary);
    if (localIds.count(id) == 0) {
        if (!signedIn)
            return static_cast<std::uint8_t>(GetAction::SignIn);
        return static_cast<std::uint8_t>(view.state == DownloadView::Failed ? GetAction::TryAgain : GetAction::Get);
    }
    const auto* row = findQub(id);
    // An update needs a version fetched earlier: 2 against the row's 3 offers it, while 0 means
    // never fetched and does not.
    if (signedIn && row != nullptr && row->me && row->me->got_version != 0 && row->me->got_version < row->version)
        return static_cast<std::uint8_t>(GetAction::Update);
    return static_cast<std::uint8_t>(GetAction::InLibrary);
}

std::string CommunityModel::getLabelFor(const std::string& id) const
{
    return getButtonLabel(actionFor(id), downloadStateOf(id).progress);
}

// One running download makes the whole button show progress. In library needs every set to be
// there; a set with an update pending does not count as such, so the button still asks.
std::uint8_t CommunityModel::getAllAction() const
{
    const auto ask = static_cast<std::uint8_t>(signedIn ? GetAction::Get : GetAction::SignIn);
    if (collectionIds.empty())
        return ask;
    bool allInLibrary = true;
    for (const auto& id : collectionIds) {
        const auto action = static_cast<GetAction>(actionFor(id));
        if (action == GetAction::Downloading)
            return static_cast<std::uint8_t>(GetAction::Downloading);
        allInLibrary = allInLibrary && action == GetAction::InLibrary;
    }
    return allInLibrary ? static_cast<std::uint8_t>(GetAction::InLibrary) : ask;
}

// Averages over all sets, with 100 for those in the library and 0 for those not started or
// awaiting an update. One in the library, one at 50 and one untouched give 150 / 3 = 50. The
// division drops the fraction.
std::int32_t CommunityModel::getAllProgress() const
{
    if (collectionIds.empty())
        return 0;
    std::int64_t sum = 0;
    for (const auto& id : collectionIds) {
        const auto view = downloadStateOf(id);
        if (isDownloading(view.state))
            sum += view.progress;
        else if (view.state == DownloadView::InLibrary
                 || (localIds.count(id) != 0 && actionFor(id) == static_cast<std::uint8_t>(GetAction::InLibrary)))
            sum += 100;
    }
    return static_cast<std::int32_t>(sum / static_cast<std::int64_t>(collectionIds.size()));
}

std::string CommunityModel::getAllLabel() const
{
    const auto action = getAllAction();
    if (action == static_cast<std::uint8_t>(GetAction::Get))
        return "GET ALL";
    return getButtonLabel(action, getAllProgress());
}

bool CommunityModel::isOwn(const std::string& id) const
{
    if (myShareIds.count(id) != 0 || ownIds.count(id) != 0)
        return true;
    const auto* row = findQub(id);
    // The check for an empty `ownHandle` keeps a user without a handle from owning rows whose
    // handle is empty too.
    return !ownHandle.empty() && row != nullptr && equalsIgnoringAsciiCase(row->handle, ownHandle);
}

bool CommunityModel::canLike(const std::string& id) const
{
    return signedIn && !isOwn(id);
}

// Rating needs what liking needs, plus a sign that the user has had the set: a local copy, a
// finished download or a fetched version in the row.
bool CommunityModel::canRate(const std::string& id) const
{
    if (!canLike(id))
        return false;
    if (localIds.count(id) != 0 || downloadStateOf(id).state == DownloadView::InLibrary)
        return true;
    const auto* row = findQub(id);
    return row != nullptr && row->me && row->me->got_version != 0;
}

const QubDetail* CommunityModel::currentDetail() const
{
    const auto it = details.find(detailId);
    return it != details.end() ? &it->second : nullptr;
}

// Empty when the detail has not arrived or the selection does not fit it, so callers need no check
// of their own.
std::vector<DynamicLayer> CommunityModel::detailLayers() const
{
    const auto* detail = currentDetail();
    if (detail == nullptr || selectedArticulation < 0
        || static_cast<std::size_t>(selectedArticulation) >= detail->articulations.size())
        return {};
    return layersOf(detail->articulations[static_cast<std::size_t>(selectedArticulation)]);
}

// Places each preview on a dynamic group and sorts them from soft to hard. Four groups give soft
// 1, medium 3 (4 / 2 + 1) and hard 4; two give 1 and 2; one leaves only hard. The thresholds keep
// two levels from sharing a group. Unknown levels and previews without a URL are left out.
std::vector<DynamicLayer> CommunityModel::layersOf(const core::store::community::ArticulationRow& articulation)
{
    std::vector<DynamicLayer> out;
    const auto g = articulation.dynamic_groups;
    if (g == 0)
        return out;
    for (const auto& preview : articulation.previews) {
        if (preview.url.empty())
            continue;
        std::uint32_t group = 0;
        if (preview.level == "soft" && g >= 2)
            group = 1;
        else if (preview.level == "medium" && g >= 3)
            group = g / 2 + 1;
        else if (preview.level == "hard")
            group = g;
        if (group != 0)
            out.push_back({preview.level, group, preview.url});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.group < b.group; });
    return out;
}

std::int32_t CommunityModel::selectedLayerIndex() const
{
    const auto count = static_cast<std::int32_t>(detailLayers().size());
    if (count == 0)
        return -1;
    // No valid choice means the last layer, which has the highest group.
    return selectedLayer >= 0 && selectedLayer < count ? selectedLayer : count - 1;
}

// Selects the layer closest to `group` and returns its index, or -1 with the selection unchanged
// when there are no layers.
std::int32_t CommunityModel::selectLayerNearest(std::uint32_t group)
{
    const auto layers = detailLayers();
    if (layers.empty())
        return -1;
    std::int32_t best = 0;
    // Widening to a signed type first matters: the groups are unsigned, and 1 - 3 would wrap to a
    // huge distance.
    auto bestDistance = std::llabs(static_cast<long long>(layers[0].group) - group);
    for (std::size_t i = 1; i < layers.size(); ++i) {
        const auto distance = std::llabs(static_cast<long long>(layers[i].group) - group);
        // A tie goes to the later, higher layer: with layers 1, 3 and 4, group 2 is one away from
        // both 1 and 3 and selects 3.
        if (distance <= bestDistance) {
            best = static_cast<std::int32_t>(i);
            bestDistance = distance;
        }
    }
    selectedLayer = best;
    return best;
}

std::string CommunityModel::selectedLayerUrl() const
{
    const auto index = selectedLayerIndex();
    if (index < 0)
        return {};
    return detailLayers()[static_cast<std::size_t>(index)].url;
}

std::pair<std::uint32_t, std::uint32_t> CommunityModel::articulationRange(Figure figure) const
{
    const auto* detail = currentDetail();
    if (detail == nullptr || detail->articulations.empty())
        return {0, 0};
    auto valueOf = [figure](const auto& a) {
        return figure == Figure::DynamicGroups ? a.dynamic_groups : a.round_robins;
    };
    auto low = valueOf(detail->articulations.front()), high = low;
    for (const auto& a : detail->articulations) {
        low = std::min(low, valueOf(a));
        high = std::max(high, valueOf(a));
    }
    return {low, high};
}

std::string CommunityModel::filtersLabel() const
{
    // Each minimum above 0 counts once, whatever its value; the drum filter and the search text
    // are not counted.
    const int n = (minDynamicGroups != 0) + (minRoundRobins != 0) + (minArticulations != 0);
    return n > 0 ? "FILTERS \xc2\xb7 " + std::to_string(n) : "FILTERS";
}

std::string CommunityModel::emptyText() const
{
    if (!query.empty())
        return "No QUBs match \xe2\x80\x9c" + query + "\xe2\x80\x9d";
    // The drum is named only when it alone narrows the list. With a minimum set as well, the
    // general text at the end is used.
    if (minDynamicGroups == 0 && minRoundRobins == 0 && minArticulations == 0) {
        if (drumFilter != 0)
            return "No " + drumWord(drumKeyOfFilter(drumFilter)) + " QUBs yet";
        return "Be the first to share a QUB!";
    }
    return "No QUBs match these filters";
}

std::string CommunityModel::countText() const
{
    std::uint64_t count = 0;
    if (sort != sortKey::bestMatch)
        count = total;
    else if (hasTextOrMinimums())
        count = countState == LoadState::Loaded ? countTotal : shownIds.size();
    else
        count = ranked.size();
    std::string out = formatCount(count);
    const auto word = drumWord(drumKeyOfFilter(drumFilter));
    if (!word.empty())
        out += " " + word;
    out += count == 1 ? " QUB" : " QUBs";
    return out;
}

std::string CommunityModel::searchPlaceholder() const
{
    if (!allCountKnown)
        return "Search community QUBs, creators or tags";
    return "Search " + formatCount(allCount) + (allCount == 1 ? " community QUB" : " community QUBs")
        + ", creators or tags";
}

std::string CommunityModel::detailSubtitle() const
{
    const auto* detail = currentDetail();
    if (detail == nullptr || detail->articulations.empty())
        return {};
    // Always describes the first articulation at its top group, whatever is selected, so six
    // groups read as 6 OF 6.
    const auto& first = detail->articulations.front();
    const auto g = std::to_string(first.dynamic_groups);
    return upperAscii(first.name) + " \xc2\xb7 DYNAMIC GROUP " + g + " OF " + g + " \xc2\xb7 ROUND ROBIN 1";
}

} // namespace bt6::ui::community::logic
