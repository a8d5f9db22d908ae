/*
 * Drives the community pages: it holds the filters, the rows and the state of each request, and
 * does no fetching itself. The caller takes requests from pendingFetches, which marks them as
 * loading, and hands the answers to the matching on... method, mostly with the request's token.
 * Rows from lists, rails, collections and details meet in one store keyed by id, while the pages
 * hold ordered ids. Changing a filter goes through resetPage, which raises the list token so that
 * late answers are dropped. Best match differs from the other sorts: a match set is fetched,
 * ranked here against the recorded drum, and its rows are then asked for by id.
 */
#include "ui/community/logic/CommunityModel.h"

#include "format/model/DrumType.h"
#include "library/similarity/Similarity.h"

#include <algorithm>
#include <cstdlib>

namespace bt6::ui::community::logic {
namespace {

using Kind = CommunityModel::FetchKind;
using core::store::community::CatalogItem;

// Gives set ids with their match percent in the order of the similarity ranking. A drum type past
// Cymbal in the enum, or an empty match set, gives no ranking.
std::vector<std::pair<std::string, std::int32_t>> rankAgainst(const RecordedDrum& recorded, const MatchSet& set)
{
    const auto type = lib::parseDrumType(drumKindName(recorded.kind));
    if (static_cast<int>(type) > static_cast<int>(lib::DrumType::Cymbal) || set.items.empty())
        return {};
    // Sized once before the loop because each candidate keeps a pointer into this vector; growing
    // it later would leave those pointers dangling.
    std::vector<lib::FeatureVector> features(set.items.size());
    std::vector<lib::SimilarityCandidate> candidates(set.items.size());
    for (std::size_t i = 0; i < set.items.size(); ++i) {
        const auto& item = set.items[i];
        // Bounded by both lengths: a short descriptor leaves the remaining features at their
        // initial value, and surplus values are ignored.
        for (std::size_t v = 0; v < features[i].size() && v < item.descriptor.size(); ++v)
            features[i][v] = static_cast<double>(item.descriptor[v]);
        // The label holds only as many bytes of the id as fit. The results below take the id
        // through the ranked position instead, so a cut label does no harm.
        std::copy_n(item.id.begin(), std::min(item.id.size(), candidates[i].label.size()), candidates[i].label.begin());
        candidates[i].features = &features[i];
    }
    lib::FeatureVector reference{};
    std::copy(recorded.descriptor.begin(), recorded.descriptor.end(), reference.begin());
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (const auto& ranked : lib::rankBySimilarity(reference, type, candidates))
        out.emplace_back(set.items[ranked.position].id, ranked.percent);
    return out;
}

// Makes a state due again, but leaves a request in flight alone so that it isn't sent twice.
LoadState unlessLoading(LoadState state)
{
    return state == LoadState::Loading ? state : LoadState::Idle;
}

} // namespace

// Two absent drums are the same and one absent drum differs from a present one; otherwise the kind
// and each descriptor value must be equal.
bool sameRecordedDrum(const std::optional<RecordedDrum>& a, const std::optional<RecordedDrum>& b) noexcept
{
    if (!a || !b)
        return !a && !b;
    if (a->kind != b->kind)
        return false;
    for (std::size_t i = 0; i < a->descriptor.size(); ++i)
        if (!(a->descriptor[i] == b->descriptor[i]))
            return false;
    return true;
}

CatalogQuery CommunityModel::freshQuery()
{
    CatalogQuery query;
    query.page = 1;
    query.per_page = 0;
    return query;
}

// The filters fill their own fields first, then the page fields are set. A negative page number
// becomes 0 instead of wrapping to a huge unsigned value.
CatalogQuery CommunityModel::queryForPage(std::int32_t pageNumber) const
{
    CatalogQuery q = freshQuery();
    narrowing.applyTo(q);
    q.page = static_cast<std::uint32_t>(std::max(pageNumber, 0));
    q.per_page = perPage;
    return q;
}

// Starts the list again from page 1 under the current filters. The new token makes onListPage and
// onCountPage drop answers to the old filters, and the Idle states let the next pendingFetches ask
// afresh. The stored rows, the ranking and the match set are kept.
void CommunityModel::resetPage()
{
    ++listToken;
    listState = LoadState::Idle;
    replaceOnAnswer = false;
    loadedIds.clear();
    shownIds.clear();
    nextPage = 1;
    total = 0;
    received = 0;
    loadMore = false;
    rankedCursor = 0;
    rankedInFlight = 0;
    countState = LoadState::Idle;
    countTotal = 0;
}

bool CommunityModel::isUnfiltered() const noexcept
{
    return layout == CatalogLayout::Grid && narrowing.isDefault();
}

bool CommunityModel::hasTextOrMinimums() const noexcept
{
    return narrowing.hasTextOrMinimums();
}

// Server-sorted lists compare the items received with the server's total, while best match has
// more as long as its cursor hasn't reached the end of the local ranking.
bool CommunityModel::hasMore() const noexcept
{
    if (narrowing.sort() != sortKey::bestMatch)
        return received < total;
    return rankedCursor < ranked.size();
}

const QubSummary* CommunityModel::findQub(const std::string& id) const
{
    const auto it = rows.find(id);
    return it != rows.end() ? &it->second : nullptr;
}

// A set may be held twice, as a row and as the summary part of its detail. Both copies get the
// change, or the list and the detail page would disagree.
void CommunityModel::changeEntries(const std::string& id, const std::function<void(QubSummary&)>& change)
{
    if (const auto row = rows.find(id); row != rows.end())
        change(row->second);
    if (const auto detail = details.find(id); detail != details.end())
        change(static_cast<QubSummary&>(detail->second));
}

// A set outside the ranking gives -1, which keeps it apart from a ranked one at 0 percent.
std::int32_t CommunityModel::matchPercentOf(const std::string& id) const
{
    const auto it = matchPercent.find(id);
    return it != matchPercent.end() ? it->second : -1;
}

// Planning a request also moves its state to loading, so a second call before the answer doesn't
// repeat it. A caller must therefore send what it gets and report each result, failures included.
// The order matters for best match: the match set is planned in one call, and the list that
// depends on it only in a call after onMatchSet has ranked the set.
std::vector<CommunityModel::Fetch> CommunityModel::pendingFetches()
{
    std::vector<Fetch> out;
    if (page == CommunityPage::Browse) {
        const bool home = isUnfiltered();
        const bool bestMatch = narrowing.sort() == sortKey::bestMatch;
        // Without a match set the best match list can't begin, so the set's failure is shown as
        // the list's own instead of leaving it idle with nothing to wait for.
        if (!home && bestMatch && listState == LoadState::Idle && isFailure(matchSetState))
            listState = matchSetState;
        if (!home && (!bestMatch || matchSetState == LoadState::Loaded))
            planListPage(bestMatch, out);
        if (!home && bestMatch && hasTextOrMinimums() && countState == LoadState::Idle)
            planMatchCount(out);
        // The rails follow the grid layout and not the filters, so they also load while a filtered
        // list is shown.
        if (layout == CatalogLayout::Grid)
            planHomeRails(out);
        if (recordedDrum && matchSetState == LoadState::Idle && (home || bestMatch))
            planMatchSet(out);
        if (home && matchSetState == LoadState::Loaded && matchRailState == LoadState::Idle)
            planMatchRail(out);
    } else if (page == CommunityPage::Collection) {
        planCollection(out);
    } else if (detailFocus.isDue()) {
        planDetail(out);
    }
    return out;
}

// A list is due when idle, or when loaded with more asked for and more to be had. Other sorts ask
// for a numbered page; best match asks for the next ids of the ranking.
void CommunityModel::planListPage(bool bestMatch, std::vector<Fetch>& out)
{
    const bool due = listState == LoadState::Idle || (listState == LoadState::Loaded && loadMore && hasMore());
    if (!due)
        return;
    Fetch fetch;
    fetch.kind = Kind::ListPage;
    if (!bestMatch) {
        fetch.query = queryForPage(nextPage);
        fetch.token = listToken;
        out.push_back(std::move(fetch));
        listState = LoadState::Loading;
        loadMore = false;
        return;
    }
    for (auto i = rankedCursor; i < ranked.size() && fetch.query.ids.size() < bestMatchIdsPerPage; ++i)
        fetch.query.ids.push_back(ranked[i].first);
    // The cursor itself moves only when the answer arrives, so a retry after a failure asks for
    // the same ids again.
    rankedInFlight = fetch.query.ids.size();
    loadMore = false;
    // With no ranked ids left there is nothing to ask for; Loaded lets the page show as empty
    // instead of waiting.
    if (fetch.query.ids.empty()) {
        listState = LoadState::Loaded;
        return;
    }
    fetch.token = listToken;
    out.push_back(std::move(fetch));
    listState = LoadState::Loading;
}

// The best match list is fetched by id, so its answers don't tell how many sets meet the filters.
// This asks for one row under the same filters, just for the total, whose value doesn't depend on
// the order. It carries the list's token, so resetPage outdates it too.
void CommunityModel::planMatchCount(std::vector<Fetch>& out)
{
    Fetch fetch;
    fetch.kind = Kind::MatchCount;
    fetch.query = queryForPage(1);
    fetch.query.sort = "trending";
    fetch.query.per_page = 1;
    fetch.token = listToken;
    out.push_back(std::move(fetch));
    countState = LoadState::Loading;
}

// A token of 0 means that the rail has nothing to ask for now.
void CommunityModel::planHomeRails(std::vector<Fetch>& out)
{
    if (const auto token = homeRails.startTrending()) {
        Fetch fetch;
        fetch.kind = Kind::TrendingRail;
        fetch.query.sort = "trending";
        fetch.query.per_page = trendingRailRows;
        fetch.token = token;
        out.push_back(std::move(fetch));
    }
    if (const auto token = homeRails.startCollections()) {
        Fetch fetch;
        fetch.kind = Kind::CollectionsRail;
        fetch.query.sort = "trending";
        fetch.query.collections = true;
        fetch.query.per_page = perPage;
        fetch.token = token;
        out.push_back(std::move(fetch));
    }
}

// Reads the recorded drum unchecked, so the caller must have made sure that there is one. Only its
// kind goes into the request; the descriptor is compared locally in rankAgainst.
void CommunityModel::planMatchSet(std::vector<Fetch>& out)
{
    Fetch fetch;
    fetch.kind = Kind::MatchSet;
    fetch.drum = drumKindName(recordedDrum->kind);
    fetch.descriptorVersion = matchDescriptorVersion;
    fetch.token = matchSetToken;
    out.push_back(std::move(fetch));
    matchSetState = LoadState::Loading;
}

void CommunityModel::planMatchRail(std::vector<Fetch>& out)
{
    // The rail shows the best ranked sets; only those without a row yet are asked for.
    std::vector<std::string> collected;
    // Walks the ranking until stored and collected sets fill the rail. For a rail of 4 and the
    // ranking a, b, c, d, e, f, with rows for a and c and b known as missing, a and c count as
    // shown, b is passed over, and d and e are asked for.
    std::size_t shown = 0;
    for (const auto& [id, percent] : ranked) {
        if (shown + collected.size() >= matchRailSize)
            break;
        if (matchRailMissing.count(id) != 0)
            continue;
        if (rows.count(id) != 0)
            ++shown;
        else
            collected.push_back(id);
    }
    // The state stays Idle here, so later calls look again and notice when the ranking or the
    // missing ids have changed.
    if (collected.empty())
        return;
    Fetch fetch;
    fetch.kind = Kind::MatchRail;
    fetch.query.ids = collected;
    fetch.token = ++matchRailToken;
    out.push_back(std::move(fetch));
    matchRailRequested = std::move(collected);
    matchRailState = LoadState::Loading;
}

void CommunityModel::planCollection(std::vector<Fetch>& out)
{
    if (const auto token = openedCollection.start()) {
        Fetch fetch;
        fetch.kind = Kind::Collection;
        fetch.id = openedCollection.id();
        fetch.token = token;
        out.push_back(std::move(fetch));
    }
}

// Detail answers are matched by id, not by token, so at most one request per id may be in flight.
// If a page is closed and reopened meanwhile, the insert fails, no second request goes out, and
// the first answer serves the reopened page.
void CommunityModel::planDetail(std::vector<Fetch>& out)
{
    if (!detailsInFlight.insert(detailFocus.id()).second)
        return;
    Fetch fetch;
    fetch.kind = Kind::Detail;
    fetch.id = detailFocus.id();
    out.push_back(std::move(fetch));
    detailFocus.markLoading();
}

// Takes the newer row whole, except that a row without the `me` part doesn't erase one already
// held. If a stored row has `me` and a list answer brings the same id without it, the other
// figures are updated and `me` stays.
void CommunityModel::mergeRow(const QubSummary& row)
{
    if (row.id.empty())
        return;
    auto& stored = rows[row.id];
    std::optional<QubSummary::Me> keptMe;
    if (!row.me && stored.me)
        keptMe = stored.me;
    stored = row;
    if (keptMe)
        stored.me = keptMe;
}

// Keeps the first position of a set that comes again, as can happen when the catalog's order
// shifts between two page requests.
void CommunityModel::appendLoaded(const std::string& id)
{
    if (std::find(loadedIds.begin(), loadedIds.end(), id) == loadedIds.end())
        loadedIds.push_back(id);
}

void CommunityModel::onListPage(std::uint64_t token, const CommunityStatus& status, const CatalogPage& answer)
{
    // The filters have changed, or a refresh has begun, since this request was made.
    if (token != listToken)
        return;
    if (!status.ok()) {
        listState = failureStateOf(status);
        return;
    }
    listState = LoadState::Loaded;
    if (narrowing.sort() != sortKey::bestMatch) {
        // After a refresh the old ids stay on screen until this point, so the list doesn't go
        // blank while loading.
        if (replaceOnAnswer) {
            loadedIds.clear();
            replaceOnAnswer = false;
        }
        total = answer.total;
        // Skipped items count too, and so do items that aren't sets, because the total is compared
        // with what the server sent and not with what is shown.
        received += answer.items.size() + answer.skipped;
        // A wholly empty page ends the list. Without this, a total larger than what the server
        // delivers would keep hasMore true and pages would be asked for without end.
        if (answer.items.empty() && answer.skipped == 0)
            received = std::max(received, total);
        ++nextPage;
        for (const auto& item : answer.items)
            if (item.kind == CatalogItem::Kind::Qub) {
                mergeRow(item.qub);
                if (!item.qub.id.empty())
                    appendLoaded(item.qub.id);
            }
    } else {
        ++nextPage;
        // Moves by the number of ids asked for, not of rows returned, so ids that the server
        // didn't answer are passed over instead of asked for again.
        rankedCursor += rankedInFlight;
        rankedInFlight = 0;
        // The request carried ids alone, so the text and the minimums are tested here.
        for (const auto& item : answer.items)
            if (item.kind == CatalogItem::Kind::Qub && narrowing.matchesLocally(item.qub)) {
                mergeRow(item.qub);
                if (!item.qub.id.empty())
                    appendLoaded(item.qub.id);
            }
        // The local test may reject much of a page. More is asked for until perPage rows have
        // passed or the ranking is used up, without waiting for the user to scroll.
        if (loadedIds.size() < perPage && hasMore())
            loadMore = true;
    }
    shownIds = loadedIds;
}

void CommunityModel::onTrendingPage(std::uint64_t token, const CommunityStatus& status, const CatalogPage& answer)
{
    if (!homeRails.takeTrending(token, status, answer))
        return;
    for (const auto& item : answer.items)
        if (item.kind == CatalogItem::Kind::Qub)
            mergeRow(item.qub);
}

void CommunityModel::onCollectionsRailPage(std::uint64_t token, const CommunityStatus& status,
    const CatalogPage& answer)
{
    homeRails.takeCollections(token, status, answer);
}

void CommunityModel::onCountPage(std::uint64_t token, const CommunityStatus& status, const CatalogPage& answer)
{
    if (token != listToken)
        return;
    if (!status.ok()) {
        countState = failureStateOf(status);
        return;
    }
    countState = LoadState::Loaded;
    countTotal = answer.total;
}

// Merges the rail's rows and notes which of the requested ids got no answer. A failure leaves the
// rows and missing ids as they are until retryFailed makes the rail due again.
void CommunityModel::onMatchRailPage(std::uint64_t token, const CommunityStatus& status, const CatalogPage& answer)
{
    if (token != matchRailToken)
        return;
    if (!status.ok()) {
        matchRailState = failureStateOf(status);
        return;
    }
    std::set<std::string> answered;
    for (const auto& item : answer.items)
        if (item.kind == CatalogItem::Kind::Qub) {
            mergeRow(item.qub);
            answered.insert(item.qub.id);
        }
    // An id without an answer is set aside; otherwise it would be asked for again and again, and
    // matchRailIds would stop at it.
    for (const auto& id : matchRailRequested)
        if (answered.count(id) == 0)
            matchRailMissing.insert(id);
    matchRailRequested.clear();
    // Idle and not Loaded, so that planMatchRail runs once more and fills places left by missing
    // ids from further down the ranking.
    matchRailState = LoadState::Idle;
}

void CommunityModel::onMatchSet(std::uint64_t token, const CommunityStatus& status, const MatchSet& set)
{
    if (token != matchSetToken)
        return;
    if (!status.ok()) {
        matchSetState = failureStateOf(status);
        return;
    }
    matchSetState = LoadState::Loaded;
    matchSet = set;
    rankMatches();
}

void CommunityModel::onCollectionPage(std::uint64_t token, const CommunityStatus& status,
    const CollectionPage& answer)
{
    if (!openedCollection.take(token, status, answer))
        return;
    for (const auto& row : answer.qubs)
        mergeRow(row);
}

// The id is released on failure too, or it could not be asked for again. A good answer is stored
// even when its page has been closed, so reopening finds it, but only the page now open is told of
// it.
void CommunityModel::onDetail(const std::string& id, const CommunityStatus& status, const QubDetail& detail)
{
    detailsInFlight.erase(id);
    const bool open = page == CommunityPage::Detail && id == detailFocus.id();
    if (status.ok()) {
        mergeRow(detail);
        details[id] = detail;
    }
    if (open)
        detailFocus.take(status, detail);
}

// Ranks the held match set against the recorded drum and starts the match rail again. With no drum
// or no set the ranking becomes empty.
void CommunityModel::rankMatches()
{
    // The old order is kept to decide below whether the best match list can stay.
    std::vector<std::string> before;
    before.reserve(ranked.size());
    for (const auto& entry : ranked)
        before.push_back(entry.first);
    ranked.clear();
    matchPercent.clear();
    if (recordedDrum && matchSet)
        ranked = rankAgainst(*recordedDrum, *matchSet);
    for (const auto& [id, percent] : ranked)
        matchPercent[id] = percent;
    matchRailMissing.clear();
    matchRailRequested.clear();
    // A rail answer still on its way belongs to the old ranking and must not mark ids of the new
    // one as missing.
    ++matchRailToken;
    matchRailState = LoadState::Idle;

    bool unchanged = before.size() == ranked.size();
    for (std::size_t i = 0; unchanged && i < before.size(); ++i)
        unchanged = before[i] == ranked[i].first;
    // The list's cursor is a position in the ranking, so it holds only while the order does. If a
    // was loaded from a, b and the order turns to b, a, a cursor of 1 would ask for a again and
    // never for b. A list of another sort doesn't depend on the ranking, and an unchanged order
    // keeps the pages already received.
    if (narrowing.sort() != sortKey::bestMatch || (unchanged && nextPage > 1))
        shownIds = loadedIds;
    else
        resetPage();
}

// A new kind discards the match set and outdates its request, since a set is fetched per kind. A
// new descriptor of the same kind needs no request: the held set is just ranked again.
void CommunityModel::setRecordedDrum(const std::optional<RecordedDrum>& drum)
{
    const std::string oldKey = recordedDrum ? drumKindName(recordedDrum->kind) : std::string{};
    const std::string newKey = drum ? drumKindName(drum->kind) : std::string{};
    // Compared before the assignment below overwrites the old drum.
    const bool descriptorChanged = !sameRecordedDrum(recordedDrum, drum);
    recordedDrum = drum;
    if (oldKey != newKey) {
        matchSet.reset();
        matchSetState = LoadState::Idle;
        ++matchSetToken;
    }
    // Best match can't go on without a drum to compare with.
    if (!recordedDrum && narrowing.sort() == sortKey::bestMatch) {
        narrowing.setSort(sortKey::trending);
        resetPage();
    }
    if (descriptorChanged)
        rankMatches();
}


std::uint8_t CommunityModel::recordedFilter() const
{
    return recordedDrum ? drumKindFromKey(drumKindName(recordedDrum->kind)) : 0;
}

void CommunityModel::setSearchDraft(const std::string& text, std::uint64_t nowMs)
{
    narrowing.setSearchDraft(text, nowMs);
}

void CommunityModel::applyDueSearch(std::uint64_t nowMs)
{
    if (narrowing.applyDueSearch(nowMs))
        resetPage();
}

void CommunityModel::submitSearch(const std::string& text)
{
    narrowing.submitSearch(text);
    page = CommunityPage::Browse;
    resetPage();
}

// Best match is refused without a recorded drum, and it moves the drum filter to the recorded kind
// because the match set holds that kind only. An accepted key starts the list again even when it
// is already the current one.
bool CommunityModel::setSort(std::uint8_t key)
{
    if (key == sortKey::bestMatch) {
        if (!recordedDrum)
            return false;
        narrowing.setDrum(recordedFilter());
    }
    narrowing.setSort(key);
    resetPage();
    return true;
}

void CommunityModel::setMinimum(MinimumFilter which, std::uint32_t value)
{
    if (narrowing.setMinimum(which, value))
        resetPage();
}

std::uint32_t CommunityModel::minimum(MinimumFilter which) const noexcept
{
    return narrowing.minimum(which);
}

void CommunityModel::selectDrum(std::uint8_t filter)
{
    if (filter == narrowing.drum())
        return;
    narrowing.setDrum(filter);
    // The ranking covers only the recorded drum's kind, so choosing another drum gives up best
    // match.
    if (narrowing.sort() == sortKey::bestMatch && recordedDrum && filter != recordedFilter())
        narrowing.setSort(sortKey::trending);
    resetPage();
}

void CommunityModel::clearFilters()
{
    narrowing.clear();
    resetPage();
}

// The show-all switch alone makes the filters differ from the default, so isUnfiltered turns false
// and the full trending list replaces the home view.
void CommunityModel::showAllTrending()
{
    narrowing.setShowAll();
    resetPage();
}

void CommunityModel::showAllMatches()
{
    if (!recordedDrum)
        return;
    narrowing.setDrum(recordedFilter());
    narrowing.setSort(sortKey::bestMatch);
    narrowing.setShowAll();
    resetPage();
}

// Makes failed requests due again and leaves the others alone; the next pendingFetches sends them.
void CommunityModel::retryFailed()
{
    for (auto* state : {&matchSetState, &countState, &matchRailState})
        if (isFailure(*state))
            *state = LoadState::Idle;
    homeRails.retryFailed();
    openedCollection.retryFailed();
    detailFocus.retryFailed();
    if (isFailure(listState)) {
        // Before the first answer the list simply starts over. Later the loaded rows stay, and
        // loadMore asks again for the page that failed, since nextPage and the ranking's cursor
        // move only on success.
        if (nextPage < 2) {
            listState = LoadState::Idle;
        } else {
            listState = LoadState::Loaded;
            loadMore = true;
        }
    }
}

// Makes the rails, the match set and, where possible, the list due again while their present
// contents stay visible.
void CommunityModel::refreshTick()
{
    homeRails.refresh();
    if (recordedDrum)
        matchSetState = unlessLoading(matchSetState);
    // A best match list is renewed through the match set instead: onMatchSet ranks again and
    // resets the list if the order has changed.
    if (narrowing.sort() == sortKey::bestMatch || listState == LoadState::Loading)
        return;
    if (nextPage < 2) {
        // No page has been received yet, so this is a plain first request, also after a failure.
        listState = LoadState::Idle;
    } else if (nextPage == 2) {
        // Just one page is loaded, so it can be swapped for a fresh page 1 when the answer comes.
        // With more pages loaded the list is left alone, as the swap would shrink it to a single
        // page.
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
    openedCollection.show(id, homeRails.findCollection(id));
}

void CommunityModel::openDetail(const std::string& id)
{
    // Opening one detail from another keeps the page before the first, so closing doesn't lead
    // back to the detail page itself.
    if (page != CommunityPage::Detail)
        previousPage = page;
    page = CommunityPage::Detail;
    const auto stored = details.find(id);
    detailFocus.show(id, stored != details.end() ? &stored->second : nullptr);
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
    facts.noteGetRequested(ids);
}

// With ids to show, the list counts as loaded even while it is refreshed or after a later page has
// failed. The home view reports on the trending rail instead of the list.
LoadState CommunityModel::listLoadState() const noexcept
{
    const bool home = isUnfiltered();
    const auto state = home ? homeRails.trendingState() : listState;
    const bool hasIds = home ? !homeRails.trendingIds().empty() : !shownIds.empty();
    return hasIds ? LoadState::Loaded : state;
}

// Empty only after an answer: a list that is idle, loading or failed doesn't count, so the empty
// text doesn't appear too early.
bool CommunityModel::isPageEmpty() const noexcept
{
    const bool home = isUnfiltered();
    const bool empty = home ? homeRails.trendingIds().empty() : shownIds.empty();
    return empty && (home ? homeRails.trendingState() : listState) == LoadState::Loaded;
}

DownloadView CommunityModel::downloadStateOf(const std::string& id) const
{
    return facts.downloadOf(id);
}

std::vector<std::string> CommunityModel::idsToWatch() const
{
    return facts.idsToWatch();
}

// Passes over missing sets but stops at the first one whose row is still to come, so sets don't
// jump in between others later. For a, b, c, d, e with b missing and no row for d, it gives a and
// c, although e has a row.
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

std::uint8_t CommunityModel::actionFor(const std::string& id) const
{
    return facts.actionFor(id, findQub(id));
}

std::string CommunityModel::getLabelFor(const std::string& id) const
{
    return getButtonLabel(actionFor(id), downloadStateOf(id).progress);
}

// One member being downloaded decides the whole button at once; In Library needs all members
// there; anything else asks to get the sets, or to sign in first.
std::uint8_t CommunityModel::getAllAction() const
{
    const auto ask = static_cast<std::uint8_t>(facts.signedIn() ? GetAction::Get : GetAction::SignIn);
    // An empty collection must return here, because allInLibrary below would stay true with no
    // member to disprove it.
    if (openedCollection.memberIds().empty())
        return ask;
    bool allInLibrary = true;
    for (const auto& id : openedCollection.memberIds()) {
        const auto action = static_cast<GetAction>(actionFor(id));
        if (action == GetAction::Downloading)
            return static_cast<std::uint8_t>(GetAction::Downloading);
        allInLibrary = allInLibrary && action == GetAction::InLibrary;
    }
    return allInLibrary ? static_cast<std::uint8_t>(GetAction::InLibrary) : ask;
}

// The average over the members, where one in the library counts 100 and one not begun counts 0.
// With three members, one in the library, one at 50 and one not begun, 150 / 3 gives 50. The check
// for no members also avoids a division by zero.
std::int32_t CommunityModel::getAllProgress() const
{
    if (openedCollection.memberIds().empty())
        return 0;
    std::int64_t sum = 0;
    for (const auto& id : openedCollection.memberIds()) {
        const auto view = downloadStateOf(id);
        if (isDownloading(view.state))
            sum += view.progress;
        else if (view.state == DownloadView::InLibrary ||
                 (facts.localIds().count(id) != 0 && actionFor(id) == static_cast<std::uint8_t>(GetAction::InLibrary)))
            sum += 100;
    }
    return static_cast<std::int32_t>(sum / static_cast<std::int64_t>(openedCollection.memberIds().size()));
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
    return facts.isOwn(id, findQub(id));
}

bool CommunityModel::canLike(const std::string& id) const
{
    return facts.canLike(id, findQub(id));
}

bool CommunityModel::canRate(const std::string& id) const
{
    return facts.canRate(id, findQub(id));
}

// Null until the opened set's detail has been received at least once.
const QubDetail* CommunityModel::currentDetail() const
{
    const auto it = details.find(detailFocus.id());
    return it != details.end() ? &it->second : nullptr;
}

std::vector<DynamicLayer> CommunityModel::detailLayers() const
{
    return detailFocus.layers(currentDetail());
}

std::int32_t CommunityModel::selectedLayerIndex() const
{
    return detailFocus.layerIndex(currentDetail());
}

std::int32_t CommunityModel::selectLayerNearest(std::uint32_t group)
{
    return detailFocus.selectLayerNearest(currentDetail(), group);
}

std::string CommunityModel::selectedLayerUrl() const
{
    return detailFocus.layerUrl(currentDetail());
}

// The lowest and highest figure over the articulations, starting from the first so that no made-up
// bound gets in: 4, 7 and 5 give 4 to 7. With no detail or no articulations both are 0.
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
    return narrowing.filtersLabel();
}

std::string CommunityModel::emptyText() const
{
    return narrowing.emptyText();
}

std::string CommunityModel::countText() const
{
    std::uint64_t count = 0;
    // The total is filled in by the other sorts only. Best match with text or minimums uses the
    // separate count once it is loaded and the rows shown until then; without them, the whole
    // ranking counts.
    if (narrowing.sort() != sortKey::bestMatch)
        count = total;
    else if (hasTextOrMinimums())
        count = countState == LoadState::Loaded ? countTotal : shownIds.size();
    else
        count = ranked.size();
    std::string out = formatCount(count);
    const auto word = drumWord(drumKeyOfFilter(narrowing.drum()));
    if (!word.empty())
        out += " " + word;
    out += count == 1 ? " QUB" : " QUBs";
    return out;
}

std::string CommunityModel::searchPlaceholder() const
{
    if (!homeRails.allCountKnown())
        return "Search community QUBs, creators or tags";
    const auto allCount = homeRails.allCount();
    return "Search " + formatCount(allCount) + (allCount == 1 ? " community QUB" : " community QUBs")
        + ", creators or tags";
}

// Describes the first articulation at its highest dynamic group, which is why the number appears
// twice: with 5 groups it reads "DYNAMIC GROUP 5 OF 5". It doesn't follow the selected layer.
std::string CommunityModel::detailSubtitle() const
{
    const auto* detail = currentDetail();
    if (detail == nullptr || detail->articulations.empty())
        return {};
    const auto& first = detail->articulations.front();
    const auto g = std::to_string(first.dynamic_groups);
    return upperAscii(first.name) + " \xc2\xb7 DYNAMIC GROUP " + g + " OF " + g + " \xc2\xb7 ROUND ROBIN 1";
}

} // namespace bt6::ui::community::logic
