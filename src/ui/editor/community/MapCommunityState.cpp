/*
 * Plans the similarity map's community requests one at a time and turns the answers into map rows.
 * The setters record what the editor wants; planRequest then picks a match set to fetch or, once
 * none is due, the catalogue rows of matched ids not yet known, and marks its pick as in flight.
 * The two take methods accept the answer that carries this token and file it by word or by id.
 * rowsForLane joins match sets with catalogue rows, and mapRowsForLane places the result.
 * changeCount goes up with setters that alter rows and with accepted answers that were not
 * cancelled.
 */
#include "ui/editor/community/MapCommunityState.h"

#include "library/similarity/Similarity.h"
#include "ui/library/feed/MapPointRule.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::editor {
namespace {

using Code = core::store::community::CommunityStatus::Code;

bool holdsData(const MapCommunityState::MatchEntry& entry)
{
    return entry.set.has_value();
}

} // namespace

std::string MapCommunityState::wordOfLane(int lane)
{
    // Lanes 4 and 5 share "cymbal", so setInterests keeps just one of them.
    static constexpr const char* words[] = {"kick", "snare", "hh", "tom", "cymbal", "cymbal"};
    return lane >= 0 && lane < 6 ? words[lane] : std::string();
}

void MapCommunityState::setEnabled(bool on)
{
    if (on == enabled)
        return;
    enabled = on;
    updateActive();
    // Counts as a change because rowsForLane returns nothing while enabled is false; setShown
    // alters no row and leaves the count alone.
    ++changeCount;
}

void MapCommunityState::setShown(bool on)
{
    if (on == shown)
        return;
    shown = on;
    updateActive();
}

void MapCommunityState::updateActive()
{
    const bool now = enabled && shown;
    // Just the step from inactive to active asks for a refresh, so the old value of active must be
    // read before it is overwritten below. The refresh itself waits for planRequest.
    if (now && !active)
        refreshDue = true;
    active = now;
}

bool MapCommunityState::setInterests(const std::vector<int>& lanes)
{
    std::vector<Interest> next;
    for (const int lane : lanes) {
        const auto word = wordOfLane(lane);
        if (word.empty())
            continue;
        // Lanes {4, 5, 0} give "cymbal" on lane 4 and "kick" on lane 0; lane 5 is dropped as a
        // repeat.
        if (std::none_of(next.begin(), next.end(), [&word](const Interest& interest) { return interest.word == word; }))
            next.push_back({word, lane});
    }
    if (next == interests)
        return false;
    interests = std::move(next);
    ++changeCount;
    return true;
}

bool MapCommunityState::setPresentIds(std::set<std::string> ids)
{
    if (ids == presentIds)
        return false;
    presentIds = std::move(ids);
    ++changeCount;
    return true;
}

std::optional<MapCommunityState::Request> MapCommunityState::planRequest(CommunityAvailability availability)
{
    // Done before the checks below, so a due refresh is consumed even when no request can go out.
    // A failed word becomes due again, a loaded one keeps its data and is marked stale, and a
    // loading one is left to its answer.
    if (refreshDue) {
        refreshDue = false;
        catalogStopped = false;
        for (auto& [word, entry] : matchSets) {
            if (entry.state == Load::failed)
                entry.state = Load::notLoaded;
            else if (entry.state == Load::loaded)
                entry.stale = true;
        }
    }
    // inFlight is 0 when idle. Tokens come from ++tokenCounter, so the first is 1 and 0 is free
    // for that meaning.
    if (!enabled || !shown || disabled || inFlight != 0 || availability != CommunityAvailability::available)
        return std::nullopt;

    for (const auto& interest : interests) {
        auto& entry = matchSets[interest.word];
        if (entry.state == Load::loading || entry.state == Load::failed || (entry.state == Load::loaded && !entry.stale))
            continue;
        // A refetch keeps the state at loaded, so a failure can fall back on the old set. Clearing
        // stale now, not when the answer comes, lets a refresh in between mark the word once more.
        entry.refetching = entry.state == Load::loaded;
        entry.stale = false;
        if (entry.state == Load::notLoaded)
            entry.state = Load::loading;
        Request request{Request::Kind::matchSet, ++tokenCounter, interest.word, {}};
        inFlight = request.token;
        inFlightKind = Request::Kind::matchSet;
        requestedWord = interest.word;
        return request;
    }

    if (catalogStopped)
        return std::nullopt;
    std::vector<std::string> ids;
    std::set<std::string> collected;
    for (const auto& interest : interests) {
        const auto found = matchSets.find(interest.word);
        if (found == matchSets.end() || !holdsData(found->second))
            continue;
        for (const auto& item : found->second.set->items) {
            // Leaves the inner loop; each later set stops here at once. Ids beyond the limit are
            // not lost: once this batch is in rows or absentIds, the next planning passes over it
            // and reaches them.
            if (ids.size() >= idsPerRequest)
                break;
            if (presentIds.count(item.id) != 0 || rows.count(item.id) != 0 || absentIds.count(item.id) != 0
                || !collected.insert(item.id).second)
                continue;
            ids.push_back(item.id);
        }
    }
    if (ids.empty())
        return std::nullopt;
    Request request{Request::Kind::catalog, ++tokenCounter, {}, ids};
    inFlight = request.token;
    inFlightKind = Request::Kind::catalog;
    requestedIds = std::move(ids);
    return request;
}

void MapCommunityState::takeMatchSetAnswer(std::uint64_t token, const core::store::community::CommunityStatus& status,
    const core::store::community::MatchSet& set)
{
    if (token == 0 || token != inFlight || inFlightKind != Request::Kind::matchSet)
        return;
    inFlight = 0;
    auto& entry = matchSets[requestedWord];
    const bool fresh = !entry.refetching;
    entry.refetching = false;
    // Cancelling is no failure. A first fetch goes back to notLoaded and is due again; a refetch
    // returns to the data it had and, unless marked stale meanwhile, waits for the next refresh.
    if (status.code == Code::Canceled) {
        if (fresh)
            entry.state = Load::notLoaded;
        else
            entry.state = Load::loaded;
        return;
    }
    if (status.ok()) {
        entry.state = Load::loaded;
        entry.set = set;
    } else if (fresh) {
        entry.state = Load::failed;
    } else {
        entry.state = Load::loaded;
    }
    // Unavailable stops planning for both kinds of request, while other errors concern this word
    // alone.
    if (status.code == Code::Unavailable)
        disabled = true;
    ++changeCount;
}

void MapCommunityState::takeCatalogAnswer(std::uint64_t token, const core::store::community::CommunityStatus& status,
    const core::store::community::CatalogPage& page)
{
    if (token == 0 || token != inFlight || inFlightKind != Request::Kind::catalog)
        return;
    inFlight = 0;
    const auto asked = std::exchange(requestedIds, {});
    // Nothing is filed, so the same ids are collected again at the next planning.
    if (status.code == Code::Canceled)
        return;
    if (!status.ok()) {
        // Holds until the next refresh. Rows still without catalogue data turn from waiting to
        // stopped.
        catalogStopped = true;
        if (status.code == Code::Unavailable)
            disabled = true;
        ++changeCount;
        return;
    }
    std::set<std::string> returned;
    for (const auto& item : page.items)
        if (item.kind == core::store::community::CatalogItem::Kind::Qub) {
            rows[item.qub.id] = item.qub;
            returned.insert(item.qub.id);
        }
    // With a, b and c asked and a and c returned, b goes into absentIds: it loses its row and is
    // not asked for again. Without this, planRequest would keep asking for b.
    for (const auto& id : asked)
        if (returned.count(id) == 0)
            absentIds.insert(id);
    ++changeCount;
}

std::vector<MapCommunityState::Row> MapCommunityState::rowsForLane(int lane) const
{
    std::vector<Row> out;
    if (!enabled)
        return out;
    std::set<std::string> taken;
    for (const auto& interest : interests) {
        if (interest.lane != lane)
            continue;
        const auto found = matchSets.find(interest.word);
        if (found == matchSets.end() || !holdsData(found->second))
            continue;
        for (const auto& item : found->second.set->items) {
            if (presentIds.count(item.id) != 0 || absentIds.count(item.id) != 0 || !taken.insert(item.id).second)
                continue;
            Row row{item.id, lane, item.descriptor, Row::State::waiting, std::nullopt};
            // Catalogue data already fetched wins, so such a row stays ready even after requests
            // have stopped.
            if (const auto known = rows.find(item.id); known != rows.end()) {
                row.state = Row::State::ready;
                row.row = known->second;
            } else if (catalogStopped || disabled) {
                row.state = Row::State::stopped;
            }
            out.push_back(std::move(row));
        }
    }
    return out;
}

std::vector<library::QubEntry> MapCommunityState::mapRowsForLane(int lane, const lib::Bpsr6* matchTarget) const
{
    std::vector<library::QubEntry> out;
    const bool canPlace = matchTarget != nullptr && matchTarget->reference.has_value();
    for (const auto& row : rowsForLane(lane)) {
        library::QubEntry entry;
        entry.isCommunity = true;
        entry.communityId = row.id;
        entry.communityFlag = row.state == Row::State::waiting;
        if (row.row) {
            entry.name = row.row->name;
            entry.communityText = row.row->handle;
            if (row.row->preview)
                entry.previewUrl = row.row->preview->url;
        }
        // The size is compared first because the copy below fills a FeatureVector of fixed size,
        // and a longer list would write past its end. A row that fails here is still returned,
        // without a map point.
        const bool finite = row.features.size() == lib::FeatureVector{}.size()
            && std::all_of(row.features.begin(), row.features.end(), [](float v) { return std::isfinite(v); });
        if (canPlace && finite) {
            lib::FeatureVector features{};
            std::copy(row.features.begin(), row.features.end(), features.begin());
            const auto projected = lib::projectFeaturesToMap(features);
            if (std::isfinite(projected.x) && std::isfinite(projected.y)) {
                const auto point = library::mapPointFor(projected.x, projected.y);
                entry.mapX = point.x;
                entry.mapY = point.y;
                entry.hasMapPoint = true;
            }
        }
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace bt6::ui::editor
