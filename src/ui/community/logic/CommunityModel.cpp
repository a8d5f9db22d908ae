#include "ui/community/logic/CommunityModel.h"

#include "format/model/DrumType.h"
#include "library/similarity/Similarity.h"

#include <algorithm>

namespace bt6::ui::community::logic {
namespace {

using Kind = CommunityModel::FetchKind;
using core::store::community::CatalogItem;

constexpr int maxCheckedWords = 5;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCopy(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

std::vector<std::pair<std::string, std::int32_t>> rankAgainst(const RecordedDrum& recorded, const MatchSet& set)
{
    const auto type = lib::parseDrumType(drumKindName(recorded.kind));
    if (static_cast<int>(type) > static_cast<int>(lib::DrumType::Cymbal) || set.items.empty())
        return {};
    std::vector<lib::FeatureVector> features(set.items.size());
    std::vector<lib::SimilarityCandidate> candidates(set.items.size());
    for (std::size_t i = 0; i < set.items.size(); ++i) {
        const auto& item = set.items[i];
        for (std::size_t v = 0; v < features[i].size() && v < item.descriptor.size(); ++v)
            features[i][v] = static_cast<double>(item.descriptor[v]);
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

} // namespace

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

LoadState failureStateOf(const CommunityStatus& status) noexcept
{
    using Code = CommunityStatus::Code;
    if (status.code == Code::Offline || status.code == Code::Canceled)
        return LoadState::Offline;
    if (status.code == Code::Unavailable)
        return LoadState::Unavailable;
    return LoadState::Failed;
}

bool isFailure(LoadState state) noexcept
{
    return state == LoadState::Offline || state == LoadState::Unavailable || state == LoadState::Failed;
}

CatalogQuery CommunityModel::freshQuery()
{
    CatalogQuery query;
    query.page = 1;
    query.per_page = 0;
    return query;
}

CatalogQuery CommunityModel::queryForPage(std::int32_t pageNumber) const
{
    CatalogQuery q = freshQuery();
    q.drum = drumKeyOfFilter(drumFilter);
    q.q = query;
    q.sort = sortWireKey(sort);
    q.min_dyn = minDynamicGroups;
    q.min_rr = minRoundRobins;
    q.min_art = minArticulations;
    q.page = static_cast<std::uint32_t>(std::max(pageNumber, 0));
    q.per_page = perPage;
    return q;
}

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
    return layout == CatalogLayout::Grid && query.empty() && drumFilter == 0 && sort == sortKey::trending
        && minDynamicGroups == 0 && minRoundRobins == 0 && minArticulations == 0 && !showAll;
}

bool CommunityModel::hasTextOrMinimums() const noexcept
{
    return !query.empty() || minDynamicGroups != 0 || minRoundRobins != 0 || minArticulations != 0;
}

bool CommunityModel::hasMore() const noexcept
{
    if (sort != sortKey::bestMatch)
        return received < total;
    return rankedCursor < ranked.size();
}

const QubSummary* CommunityModel::findQub(const std::string& id) const
{
    const auto it = rows.find(id);
    return it != rows.end() ? &it->second : nullptr;
}

std::int32_t CommunityModel::matchPercentOf(const std::string& id) const
{
    const auto it = matchPercent.find(id);
    return it != matchPercent.end() ? it->second : -1;
}

std::vector<CommunityModel::Fetch> CommunityModel::pendingFetches()
{
    std::vector<Fetch> out;
    if (page == CommunityPage::Browse) {
        const bool home = isUnfiltered();
        const bool bestMatch = sort == sortKey::bestMatch;
        if (!home && bestMatch && listState == LoadState::Idle && isFailure(matchSetState))
            listState = matchSetState;

        if (!home && (!bestMatch || matchSetState == LoadState::Loaded)) {
            const bool due = listState == LoadState::Idle || (listState == LoadState::Loaded && loadMore && hasMore());
            if (due && !bestMatch) {
                Fetch fetch;
                fetch.kind = Kind::ListPage;
                fetch.query = queryForPage(nextPage);
                fetch.token = listToken;
                out.push_back(std::move(fetch));
                listState = LoadState::Loading;
                loadMore = false;
            } else if (due) {
                Fetch fetch;
                fetch.kind = Kind::ListPage;
                for (auto i = rankedCursor; i < ranked.size() && fetch.query.ids.size() < bestMatchIdsPerPage; ++i)
                    fetch.query.ids.push_back(ranked[i].first);
                rankedInFlight = fetch.query.ids.size();
                loadMore = false;
                if (fetch.query.ids.empty()) {
                    listState = LoadState::Loaded;
                } else {
                    fetch.token = listToken;
                    out.push_back(std::move(fetch));
                    listState = LoadState::Loading;
                }
            }
        }

        if (!home && bestMatch && hasTextOrMinimums() && countState == LoadState::Idle) {
            Fetch fetch;
            fetch.kind = Kind::MatchCount;
            fetch.query = queryForPage(1);
            fetch.query.sort = "trending";
            fetch.query.per_page = 1;
            fetch.token = listToken;
            out.push_back(std::move(fetch));
            countState = LoadState::Loading;
        }

        if (layout == CatalogLayout::Grid) {
            if (trendingState == LoadState::Idle) {
                Fetch fetch;
                fetch.kind = Kind::TrendingRail;
                fetch.query.sort = "trending";
                fetch.query.per_page = trendingRailRows;
                fetch.token = ++trendingToken;
                out.push_back(std::move(fetch));
                trendingState = LoadState::Loading;
            }
            if (collectionsRailState == LoadState::Idle) {
                Fetch fetch;
                fetch.kind = Kind::CollectionsRail;
                fetch.query.sort = "trending";
                fetch.query.collections = true;
                fetch.query.per_page = perPage;
                fetch.token = ++collectionsRailToken;
                out.push_back(std::move(fetch));
                collectionsRailState = LoadState::Loading;
            }
        }

        if (recordedDrum && matchSetState == LoadState::Idle && (home || bestMatch)) {
            Fetch fetch;
            fetch.kind = Kind::MatchSet;
            fetch.drum = drumKindName(recordedDrum->kind);
            fetch.descriptorVersion = matchDescriptorVersion;
            fetch.token = matchSetToken;
            out.push_back(std::move(fetch));
            matchSetState = LoadState::Loading;
        }

        if (home && matchSetState == LoadState::Loaded && matchRailState == LoadState::Idle) {
            std::vector<std::string> collected;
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
            if (!collected.empty()) {
                Fetch fetch;
                fetch.kind = Kind::MatchRail;
                fetch.query.ids = collected;
                fetch.token = ++matchRailToken;
                out.push_back(std::move(fetch));
                matchRailRequested = std::move(collected);
                matchRailState = LoadState::Loading;
            }
        }
    } else if (page == CommunityPage::Collection) {
        if (collectionState == LoadState::Idle) {
            Fetch fetch;
            fetch.kind = Kind::Collection;
            fetch.id = collectionId;
            fetch.token = ++collectionToken;
            out.push_back(std::move(fetch));
            collectionState = LoadState::Loading;
        }
    } else if (detailState == LoadState::Idle) {
        if (detailsInFlight.insert(detailId).second) {
            Fetch fetch;
            fetch.kind = Kind::Detail;
            fetch.id = detailId;
            out.push_back(std::move(fetch));
            detailState = LoadState::Loading;
        }
    }
    return out;
}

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

void CommunityModel::appendLoaded(const std::string& id)
{
    if (std::find(loadedIds.begin(), loadedIds.end(), id) == loadedIds.end())
        loadedIds.push_back(id);
}

bool CommunityModel::matchesLocally(const QubSummary& row) const
{
    if (row.stats.dynamic_groups < minDynamicGroups || row.stats.round_robins < minRoundRobins
        || row.stats.articulations < minArticulations)
        return false;
    if (query.empty())
        return true;
    std::string haystack;
    for (const auto* part : {&row.name, &row.handle, &row.collection_name})
        haystack += lowerCopy(*part) + '\n';
    for (const auto& tag : row.tags)
        haystack += lowerCopy(tag) + '\n';
    const std::string needle = lowerCopy(query);
    int checked = 0;
    std::size_t start = 0;
    while (start <= needle.size() && checked < maxCheckedWords) {
        const auto end = std::min(needle.find(' ', start), needle.size());
        if (end > start) {
            ++checked;
            if (haystack.find(needle.substr(start, end - start)) == std::string::npos)
                return false;
        }
        start = end + 1;
    }
    return true;
}

void CommunityModel::onListPage(std::uint64_t token, const CommunityStatus& status, const CatalogPage& answer)
{
    if (token != listToken)
        return;
    if (!status.ok()) {
        listState = failureStateOf(status);
        return;
    }
    listState = LoadState::Loaded;
    if (sort != sortKey::bestMatch) {
        if (replaceOnAnswer) {
            loadedIds.clear();
            replaceOnAnswer = false;
        }
        total = answer.total;
        received += answer.items.size() + answer.skipped;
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
        rankedCursor += rankedInFlight;
        rankedInFlight = 0;
        for (const auto& item : answer.items)
            if (item.kind == CatalogItem::Kind::Qub && matchesLocally(item.qub)) {
                mergeRow(item.qub);
                if (!item.qub.id.empty())
                    appendLoaded(item.qub.id);
            }
        if (loadedIds.size() < perPage && hasMore())
            loadMore = true;
    }
    shownIds = loadedIds;
}

void CommunityModel::onTrendingPage(std::uint64_t token, const CommunityStatus& status, const CatalogPage& answer)
{
    if (token != trendingToken)
        return;
    if (!status.ok()) {
        trendingState = failureStateOf(status);
        return;
    }
    trendingState = LoadState::Loaded;
    trendingIds.clear();
    allCount = answer.total;
    allCountKnown = true;
    for (const auto& item : answer.items)
        if (item.kind == CatalogItem::Kind::Qub && !item.qub.id.empty()) {
            mergeRow(item.qub);
            trendingIds.push_back(item.qub.id);
        }
}

void CommunityModel::onCollectionsRailPage(std::uint64_t token, const CommunityStatus& status,
    const CatalogPage& answer)
{
    if (token != collectionsRailToken)
        return;
    if (!status.ok()) {
        collectionsRailState = failureStateOf(status);
        return;
    }
    collectionsRailState = LoadState::Loaded;
    collectionsRail.clear();
    for (const auto& item : answer.items)
        if (item.kind == CatalogItem::Kind::Collection && collectionsRail.size() < collectionsRailSize)
            collectionsRail.push_back(item.collection);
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
    for (const auto& id : matchRailRequested)
        if (answered.count(id) == 0)
            matchRailMissing.insert(id);
    matchRailRequested.clear();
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
    if (token != collectionToken)
        return;
    if (!status.ok()) {
        collectionState = failureStateOf(status);
        return;
    }
    collectionState = LoadState::Loaded;
    collection = answer.collection;
    collectionIds.clear();
    for (const auto& row : answer.qubs)
        if (!row.id.empty()) {
            mergeRow(row);
            collectionIds.push_back(row.id);
        }
}

void CommunityModel::onDetail(const std::string& id, const CommunityStatus& status, const QubDetail& detail)
{
    detailsInFlight.erase(id);
    const bool open = page == CommunityPage::Detail && id == detailId;
    if (!status.ok()) {
        if (open)
            detailState = failureStateOf(status);
        return;
    }
    mergeRow(detail);
    details[id] = detail;
    if (open) {
        detailState = LoadState::Loaded;
        if (selectedArticulation < 0 || static_cast<std::size_t>(selectedArticulation) >= detail.articulations.size())
            selectedArticulation = defaultArticulation(detail);
        selectedLayer = -1;
    }
}

void CommunityModel::rankMatches()
{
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
    ++matchRailToken;
    matchRailState = LoadState::Idle;

    bool unchanged = before.size() == ranked.size();
    for (std::size_t i = 0; unchanged && i < before.size(); ++i)
        unchanged = before[i] == ranked[i].first;
    if (sort != sortKey::bestMatch || (unchanged && nextPage > 1))
        shownIds = loadedIds;
    else
        resetPage();
}

void CommunityModel::setRecordedDrum(const std::optional<RecordedDrum>& drum)
{
    const std::string oldKey = recordedDrum ? drumKindName(recordedDrum->kind) : std::string{};
    const std::string newKey = drum ? drumKindName(drum->kind) : std::string{};
    const bool descriptorChanged = !sameRecordedDrum(recordedDrum, drum);
    recordedDrum = drum;
    if (oldKey != newKey) {
        matchSet.reset();
        matchSetState = LoadState::Idle;
        ++matchSetToken;
    }
    if (!recordedDrum && sort == sortKey::bestMatch) {
        sort = sortKey::trending;
        resetPage();
    }
    if (descriptorChanged)
        rankMatches();
}

} // namespace bt6::ui::community::logic
