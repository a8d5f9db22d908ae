/*
 * Feeds four list models from the library index, the lanes and the rankings, through four session
 * feeds that share one builder. Hooks set up in the constructor let the feeds pull their data, so
 * a rebuild only needs a feed and its model. The lists count as ranked once `primeOnce` has
 * succeeded, whereas the maps ask the matching directly. Separately, `syncLibraryToLane` moves the
 * page's selection to the selected lane's set and uses `lastLibrarySync` to skip repeated work.
 */
#include "ui/editor/library/LibraryFeeds.h"

#include "core/log/Log.h"
#include "processor/Loadout.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/library/FavouriteSets.h"
#include "ui/editor/library/LibraryLink.h"
#include "ui/editor/library/LibraryMatching.h"
#include "ui/library/feed/LibrarySessionFeed.h"

namespace bt6::ui::editor {
namespace {

enum TraceCode : std::uint16_t { CountChanged = 1793, FirstCount = 1795 };

// A view that does not exist has a null model, and its feed is left alone.
void rebuildInto(library::LibrarySessionFeed& feed, library::LibraryViewModel* model)
{
    if (model != nullptr)
        feed.rebuild(*model);
}

} // namespace

LibraryFeeds::LibraryFeeds(EditorContext& shared, LibraryLink& libraryLink, LibraryMatching& libraryMatching,
                           FavouriteSets& favouriteSets)
    : editor(shared), link(libraryLink), matching(libraryMatching), favourites(favouriteSets),
      builder(std::make_shared<library::LibraryFeedBuilder>(
          [token = shared.lifetime.token()](std::function<void()> install) {
              // Finished work is posted with the editor's lifetime token, because a build can
              // outlast the editor that asked for it.
              core::postIfAlive(token, std::move(install));
          }))
{
    using Hooks = library::LibrarySessionFeed::Hooks;
    const auto favouriteLookup = [this](const library::SetIdentity& id) { return link.client().favorites().find(id); };
    const auto favouriteIds = [this] { return link.client().favorites().ids(); };

    Hooks lists{
        .snapshot = [this] { return link.client().snapshot(); },
        .rankingsSettled = [this] { return feedsPrimed; },
        .favouriteLookup = favouriteLookup,
        .favouriteIds = favouriteIds,
        .lanePath = [this](int lane) { return lanePath(lane); },
        .laneArticulation = [this](int lane) { return laneArticulation(lane); },
        .batchRanking = [this] { return matching.matchTarget(); },
        .laneRanking = [this](int lane) { return matching.laneMatch(lane).ranking; },
    };
    // The maps get no lane hooks: they rank against the matching's own data and result, not
    // against a lane.
    const Hooks maps{
        .snapshot = [this] { return matching.matchData(); },
        .rankingsSettled = [this] { return matching.matchReady(); },
        .favouriteLookup = favouriteLookup,
        .favouriteIds = favouriteIds,
        .batchRanking = [this] { return matching.matchResult(); },
    };
    // The copy is taken before the community hook is added, so the page's list has those rows and
    // the sample pane's does not.
    auto libraryLists = lists;
    libraryLists.communityRows = [this](int lane) {
        // Checked at every call, since `communityEntries` may be set only after this constructor
        // has run.
        return communityEntries ? communityEntries(lane) : std::vector<library::QubEntry>{};
    };
    libraryFeed = std::make_unique<library::LibrarySessionFeed>(std::move(libraryLists));
    samplePaneFeed = std::make_unique<library::LibrarySessionFeed>(std::move(lists));
    mapFeed = std::make_unique<library::LibrarySessionFeed>(maps);
    mapPaneFeed = std::make_unique<library::LibrarySessionFeed>(maps);
    for (auto* feed : {libraryFeed.get(), samplePaneFeed.get(), mapFeed.get(), mapPaneFeed.get()})
        feed->setBuilder(builder);
    libraryFeed->onInstalled = [this](library::LibraryViewModel& model) { logLibraryCount(model); };
}

LibraryFeeds::~LibraryFeeds() = default;

void LibraryFeeds::refreshCommunityRows()
{
    if (models.page != nullptr)
        libraryFeed->refreshCommunityRows(*models.page);
}

void LibraryFeeds::setModels(const Models& given)
{
    models = given;
    rebuildLists();
    refreshLibraryPanes();
}

void LibraryFeeds::rebuildLists()
{
    rebuildInto(*libraryFeed, models.page);
    rebuildInto(*samplePaneFeed, models.pane);
}

void LibraryFeeds::refreshLibraryPanes()
{
    rebuildInto(*mapFeed, models.pageBrowse);
    rebuildInto(*mapPaneFeed, models.paneBrowse);
    // This follows the two rebuild requests; the builder may install their rows later.
    juce::NullCheckedInvocation::invoke(onPanesFed);
}

void LibraryFeeds::forgetLoadedPath()
{
    if (models.page != nullptr)
        models.page->setLoadedPath({});
}

// Logs the first count once the client is ready, and after that only a different one: 120, 120,
// 125 gives a first count of 120 and a change to 125.
void LibraryFeeds::logLibraryCount(library::LibraryViewModel& model)
{
    model.ensureRows();
    const auto count = model.current.rows.size();
    if (loggedCount) {
        if (*loggedCount != count)
            log::trace(CountChanged, {static_cast<std::int64_t>(*(loggedCount = count))});
    } else if (link.client().isReady()) {
        loggedCount = count;
        log::trace(FirstCount, {static_cast<std::int64_t>(count)});
    }
}

// Can be called repeatedly: it returns without effect until every condition holds, and again after
// it has succeeded once.
void LibraryFeeds::primeOnce(int paneLane)
{
    if (feedsPrimed || link.client().isBusy() || editor.processor.standalone().standaloneFileStatus().busy)
        return;
    const auto snapshot = link.client().snapshot();
    const auto target = matching.matchTarget();
    // A ranking made for another key or for an older index generation would order the lists
    // wrongly, so both have to match.
    if (!matching.rankingKey() || !target || target->key != *matching.rankingKey() ||
        target->indexGeneration != snapshot.generation)
        return;
    // While a user load is in flight the lane's set is about to change, and a match for the
    // present one would soon be out of date.
    if (paneLane < 0 || paneLane >= core::laneCount ||
        editor.processor.loadout().sets.requests.isUserLoadInFlight(paneLane))
        return;
    if (!matching.isLaneMatchCurrent(paneLane))
        return;
    // Set before the rebuild, because the lists' `rankingsSettled` hook reads this flag.
    feedsPrimed = true;
    rebuildLists();
}

std::string LibraryFeeds::lanePath(int lane) const
{
    // A set that a restored session names but that did not load is not the lane's: the list marks nothing as chosen.
    if (lane < 0 || lane >= core::laneCount || !editor.processor.context().engine.laneInstrument(lane))
        return {};
    return editor.processor.loadout().sets.path(lane);
}

std::uint64_t LibraryFeeds::laneArticulation(int lane) const
{
    if (lane < 0 || lane >= core::laneCount)
        return 1;
    return editor.processor.loadout().strips.panelLane(lane).articulation;
}

// A failed read is cached too, as an empty fingerprint, so an unreadable file is not tried again
// until the lane's path or articulation changes.
std::optional<lib::Fingerprint> LibraryFeeds::laneFingerprint(int lane)
{
    const auto path = lanePath(lane);
    if (path.empty())
        return std::nullopt;
    auto& cached = fingerprints[static_cast<std::size_t>(lane)];
    const auto articulation = laneArticulation(lane);
    if (!cached.valid || cached.path != path || cached.articulation != articulation) {
        const auto read = lib::fileFingerprint(path);
        cached = {path, articulation, read ? std::optional(read.value()) : std::nullopt, true};
    }
    return cached.fingerprint;
}

// Records the lane's present state as already followed, so a sync with an empty path does nothing
// until the lane, its set or its articulation changes.
void LibraryFeeds::paneLaneChanged(int lane)
{
    lastLibrarySync = {lane, laneArticulation(lane), lanePath(lane)};
}

void LibraryFeeds::syncLibraryToLane(const std::string& path)
{
    const int lane = editor.shell.laneSelection.current();
    const auto loaded = lanePath(lane);
    const auto articulation = editor.processor.loadout().strips.panelLane(lane).articulation;
    // A path that is not empty only forces the sync; what gets selected is still the lane's own
    // set.
    if (path.empty() && lane == lastLibrarySync.lane && loaded == lastLibrarySync.path &&
        articulation == lastLibrarySync.articulation)
        return;
    lastLibrarySync = {lane, articulation, loaded};
    if (models.page == nullptr)
        return;
    if (loaded.empty())
        return models.page->forgetLoaded(lane);

    auto& model = *models.page;
    const auto id = laneFingerprint(lane);
    // An articulation of 0 is passed on as none.
    model.noteLoaded(lane, loaded, articulation != 0 ? std::optional<std::int64_t>(articulation) : std::nullopt, id);
    const juce::File file(juce::String::fromUTF8(loaded.c_str()));
    // With the favourites filter on, a set that is no favourite would have no row to select. The
    // filter is therefore switched off and the rows rebuilt before `select`.
    if (file.existsAsFile() && model.shared.filters.favouritesOnly && !favourites.favouritePaths().contains(file)) {
        model.shared.filters.favouritesOnly = false;
        model.rebuild(false, false);
    }
    model.select(loaded, articulation != 0 ? std::optional<std::int64_t>(articulation) : std::nullopt, false);
}

} // namespace bt6::ui::editor
