/*
 * Keeps the library view's community features current: community rows on the map, update offers
 * for downloaded sets and the queue of live notes. Each tick pulls from the callbacks in env,
 * which are tested for being empty, and pushes the results into the view. Catalogue answers arrive
 * later, go into the process's update record or this object's mapCommunity, and run the same sync
 * again, which may send the next request. Reads of the installed sets are spaced out by countdowns
 * that a finished download resets.
 */
#include "ui/editor/community/CommunityUpkeep.h"

#include "core/Lane.h"
#include "ui/community/cards/LiveNoteCard.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/editor/community/CommunityUpdateRecord.h"
#include "ui/library/LibraryView.h"
#include "ui/library/browse/RowTag.h"
#include "ui/widgets/choices/B6ViewTabs.h"

namespace bt6::ui::editor {
namespace {

namespace cs = core::store::community;
constexpr int libraryTab = 3;

/// A catalogue request for exactly these ids.
cs::CatalogQuery queryForIds(std::vector<std::string> ids)
{
    cs::CatalogQuery query;
    query.ids = std::move(ids);
    query.page = 1;
    return query;
}

} // namespace

// Translates the host's download entry for the labels. A state outside 1 to 6 gives a default
// view. An unknown total counts as 0 percent, 50 of 200 bytes as 25, and a count beyond the total
// is held at 100.
community::logic::DownloadView communityDownloadView(const cs::CommunityHost& host, const std::string& id)
{
    const auto entry = host.downloadState(id);
    const auto state = static_cast<std::uint8_t>(entry.state);
    if (state < 1 || state > 6)
        return {};
    const auto& progress = entry.progress;
    const auto percent = progress.bytesTotal == 0 ? 0 : progress.bytesDone * 100 / progress.bytesTotal;
    return {state, static_cast<std::int32_t>(std::min<std::uint64_t>(percent, 100))};
}

CommunityUpkeep::CommunityUpkeep(library::LibraryView& libraryView, widgets::B6ViewTabs& viewTabs, Env environment)
    : view(libraryView), tabs(viewTabs), env(std::move(environment))
{
    wireLibraryView();
}

CommunityUpkeep::~CommunityUpkeep()
{
    // Expires the tokens held by requests still under way, so their answers do not touch this
    // object after it is gone.
    lifetime.end();
}

void CommunityUpkeep::previewCommunityEntry(int, const library::QubEntry& entry)
{
    if (env.audition && !entry.previewUrl.empty())
        env.audition(entry.previewUrl);
}

void CommunityUpkeep::openCommunityEntry(int, const library::QubEntry& entry)
{
    // An entry without an id, or a click while the community is not available, does nothing.
    if (!entry.communityId.empty() && view.isCommunityAvailable() && env.openInCommunity)
        env.openInCommunity(entry.communityId);
}

void CommunityUpkeep::updateCommunityFile(const std::string& path)
{
    startCommunityUpdate(path);
}

void CommunityUpkeep::wireLibraryView()
{
    view.matchModel.hooks.community = this;
    view.fileBrowser.onUpdateClicked = lifetime.guard([this](const std::string& path) { startCommunityUpdate(path); });
    view.onMapCommunityChanged = lifetime.guard([this](bool) { syncMapCommunity(); });
    // Viewing and dismissing both take the front note off the queue; syncing at once brings up the
    // next note and corrects the tab's dot without waiting for a tick.
    view.onLiveNoteView = lifetime.guard([this] {
        const auto note = community::takeFirstNote(liveNotes);
        if (note && env.openNote)
            env.openNote(*note);
        syncLiveNotes();
    });
    view.onLiveNoteDismiss = lifetime.guard([this] {
        community::takeFirstNote(liveNotes);
        syncLiveNotes();
    });
}

void CommunityUpkeep::tick()
{
    syncMapCommunity();
    syncCommunityUpdates();
    syncLiveNotes();
}

// At 0 the next decrement goes below zero, so the next pass with a ledger reads the installed sets
// again.
void CommunityUpkeep::downloadsInstalled()
{
    installedCountdown = 0;
    mapCountdown = 0;
}

// The exchange makes a second call harmless. If the real answer still arrives, its token matches
// neither the record's probe nor its request in flight, and it is dropped.
void CommunityUpkeep::dropPendingRequests()
{
    // A request given up counts as cancelled: its ids stay to be asked, and the probe it stood for is owed again.
    if (const auto token = std::exchange(updateCheckToken, 0))
        communityUpdateRecord().takeAnswer(token, cs::CommunityStatus::make(cs::CommunityStatus::Code::Canceled, 0), {},
                                           communityAvailability());
}

// Update offers.

void CommunityUpkeep::syncCommunityUpdates()
{
    auto* host = env.host ? env.host() : nullptr;
    auto* ledger = env.installedCommunity ? env.installedCommunity() : nullptr;
    // The countdown moves only when both host and ledger exist. With a spacing of 5, the next read
    // comes on the sixth pass after this one; answers and started updates count as passes too.
    if (host != nullptr && ledger != nullptr && --installedCountdown < 0) {
        installedCountdown = passesBetweenReads;
        installed.rebuild(*ledger);
    }
    checkForUpdates();
    applyLabels();
}

void CommunityUpkeep::checkForUpdates()
{
    const bool showing = view.isShowing();
    // True for one pass per showing, which is what lets the record end a pause.
    const bool justShown = showing && !libraryWasShowingForUpdates;
    libraryWasShowingForUpdates = showing;
    auto* host = env.host ? env.host() : nullptr;
    if (host == nullptr)
        return;
    auto request = communityUpdateRecord().plan(installed.versionedIds(), showing, justShown, communityAvailability());
    if (!request)
        return;
    // Set before the fetch, so an answer delivered from within the call still finds the token to
    // clear.
    updateCheckToken = request->token;
    host->fetchCatalog(queryForIds(std::move(request->ids)), [token = request->token, alive = lifetime.token(),
                                                              this](cs::CommunityStatus status, cs::CatalogPage page) {
        // The record outlives this object, so it takes the answer before the lifetime test.
        // Skipping that would leave its request in flight and block the checks of every editor.
        communityUpdateRecord().takeAnswer(token, status, page, communityAvailability());
        if (alive.expired())
            return;
        if (updateCheckToken == token)
            updateCheckToken = 0;
        // Shows the new labels and asks for the next batch if ids remain unchecked.
        syncCommunityUpdates();
    });
}

// Rebuilds the labels from scratch on each pass and gives them to both the match model and the
// file browser. A path missing from the new maps thereby loses its old label.
void CommunityUpkeep::applyLabels()
{
    auto* host = env.host ? env.host() : nullptr;
    std::vector<InstalledCommunitySet> sets;
    for (const auto& [id, copy] : installed.copies)
        sets.push_back({id, copy.path, copy.version});
    // Without a host each set gets a default view, so update offers already known can still be
    // shown.
    const auto labels = updateLabels(sets, communityUpdateRecord(), [host](const std::string& id) {
        return host != nullptr ? communityDownloadView(*host, id) : community::logic::DownloadView{};
    });

    std::map<std::string, library::CommunityUpdate> updates;
    std::map<std::string, library::browse::UpdateTag> tags;
    for (const auto& [path, label] : labels) {
        // Busy marks a running download, whose text carries the percent; otherwise the row offers
        // the update.
        const bool busy = label.kind == CommunityLabel::Kind::progress;
        const auto text = busy ? community::logic::getButtonLabel(
                                     static_cast<std::uint8_t>(community::logic::GetAction::Downloading), label.percent)
                               : std::string("UPDATE");
        updates[path] = {text, busy, installed.idOfPath(path)};
        tags[path] = {juce::String(text), busy};
    }
    if (view.matchModel.setCommunityUpdates(std::move(updates)))
        view.repaint();
    view.fileBrowser.setUpdatePaths(std::move(tags));
}

void CommunityUpkeep::startCommunityUpdate(const std::string& path)
{
    auto* host = env.host ? env.host() : nullptr;
    if (host == nullptr || path.empty())
        return;
    // A path that belongs to no installed community copy has no id, so it starts no download.
    const auto id = installed.idOfPath(path);
    if (id.empty())
        return;
    host->get(id);
    // Lets the row change to its progress text now and not at the next tick.
    syncCommunityUpdates();
}

// Live notes.

void CommunityUpkeep::syncLiveNotes()
{
    const bool showing = view.isShowing();
    takeNewNotes(showing && view.communityActive());
    // Seen notes go when the library changes from showing to hidden, so a note stays readable for
    // the whole visit. This runs before the card and the dot are updated, so both reflect the
    // shortened queue.
    if (libraryWasShowingForNotes && !showing)
        std::erase_if(liveNotes, [](const community::LiveNote& note) { return note.seen; });
    libraryWasShowingForNotes = showing;
    showFrontNote();
    markLibraryTab();
}

void CommunityUpkeep::takeNewNotes(bool communityOn)
{
    if (!env.takeNotes)
        return;
    for (auto& note : env.takeNotes()) {
        // The notes have already been taken from the source, so those that arrive while the
        // community side is active are discarded, not kept for later.
        if (note.id.empty() || communityOn)
            continue;
        note.seen = false;
        // A repeated id replaces its queued note and moves to the front as unseen. The newest come
        // first, so trimming to notesKept drops the oldest.
        std::erase_if(liveNotes, [&note](const community::LiveNote& queued) { return queued.id == note.id; });
        liveNotes.insert(liveNotes.begin(), std::move(note));
        if (liveNotes.size() > static_cast<std::size_t>(notesKept))
            liveNotes.resize(notesKept);
    }
}

void CommunityUpkeep::showFrontNote()
{
    auto* side = view.communitySide();
    auto* card = side != nullptr ? dynamic_cast<community::LiveNoteCard*>(&side->liveNote()) : nullptr;
    if (card == nullptr)
        return;
    std::optional<community::LiveNote> front;
    if (!liveNotes.empty()) {
        front = liveNotes.front();
        // Cleared on the card's copy only. The queued note turns seen below, and without this the
        // card would be given a different note on the next pass.
        front->seen = false;
    }
    if (card->setNote(std::move(front)))
        view.resized();
    // A note counts as seen only when its card is really on screen; until then it keeps the tab's
    // dot lit.
    if (view.isShowing() && card->isVisible() && card->hasNote() && !liveNotes.empty())
        liveNotes.front().seen = true;
}

void CommunityUpkeep::markLibraryTab()
{
    // With three tabs or fewer there is no index 3 to mark.
    if (tabs.labels.size() <= libraryTab)
        return;
    const bool unseen =
        std::any_of(liveNotes.begin(), liveNotes.end(), [](const community::LiveNote& note) { return !note.seen; });
    if (unseen == tabMarked)
        return;
    tabMarked = unseen;
    tabs.setDot(libraryTab, unseen);
    tabs.repaint();
}

// Map community.

void CommunityUpkeep::syncMapCommunity()
{
    // The order below matters: the state must hold the current switches and lanes before a request
    // is planned from it, and the refresh comes last to pick up changes made by either.
    if (env.host == nullptr || env.host() == nullptr)
        return;
    feedMapCommunity();
    requestMapCommunity();
    refreshMapIfChanged();
}

void CommunityUpkeep::feedMapCommunity()
{
    const bool toggle = view.matchMap.communityShown;
    const bool agreed = view.communityTermsAgreed();
    // Enabled does not depend on the library being on screen, while shown does. Both need the
    // map's toggle and the agreed terms.
    mapCommunity.setEnabled(toggle && agreed && communityAvailability() == CommunityAvailability::available);
    mapCommunity.setShown(view.isCommunityAvailable() && toggle && view.isShowing() && agreed);

    std::vector<int> lanes;
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (view.matchModel.isLaneInShownGroup(lane))
            lanes.push_back(lane);
    // Only lanes in the group on display are passed on as interests.
    mapCommunity.setInterests(lanes);

    auto* ledger = env.installedCommunity ? env.installedCommunity() : nullptr;
    if (ledger != nullptr && --mapCountdown < 0) {
        mapCountdown = passesBetweenReads;
        mapCommunity.setPresentIds(ledger->presentIds());
    }
}

void CommunityUpkeep::requestMapCommunity()
{
    auto* host = env.host();
    const auto request = mapCommunity.planRequest(communityAvailability());
    if (!request)
        return;
    // Copied so that each answer can be matched to its request. The answers are guarded as a
    // whole, unlike the update check's, because mapCommunity belongs to this object.
    const auto token = request->token;
    if (request->kind == MapCommunityState::Request::Kind::matchSet) {
        host->fetchMatchSet(request->word, MapCommunityState::descriptorVersion,
                            lifetime.guard([this, token](cs::CommunityStatus status, cs::MatchSet set) {
                                mapCommunity.takeMatchSetAnswer(token, status, set);
                                // Plans the next request straight away, so a series of fetches
                                // does not wait for ticks in between.
                                syncMapCommunity();
                            }));
        return;
    }
    host->fetchCatalog(queryForIds(request->ids),
                       lifetime.guard([this, token](cs::CommunityStatus status, cs::CatalogPage page) {
                           mapCommunity.takeCatalogAnswer(token, status, page);
                           syncMapCommunity();
                       }));
}

void CommunityUpkeep::refreshMapIfChanged()
{
    auto target = env.matchTarget ? env.matchTarget() : nullptr;
    // Rows depend on both the community state and the match target, so a change in either rebuilds
    // them; without this test every tick would repaint the view.
    if (mapCommunity.changeCount == lastMapChange && target == lastMatchTarget)
        return;
    lastMapChange = mapCommunity.changeCount;
    lastMatchTarget = std::move(target);
    if (env.refreshMapRows)
        env.refreshMapRows();
    view.repaint();
}

// Computes the rows on demand against the current target; with no target the state is given a null
// pointer.
std::vector<library::QubEntry> CommunityUpkeep::mapRowsForLane(int lane) const
{
    const auto target = env.matchTarget ? env.matchTarget() : nullptr;
    return mapCommunity.mapRowsForLane(lane, target.get());
}

} // namespace bt6::ui::editor
