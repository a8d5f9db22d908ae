/*
 * Joins the community pane, the community client and the editor's services, and takes the joins
 * apart again when the editor closes. The constructor gives the pane raw pointers into this
 * object; from then on the pane calls in through the hooks, while tick() moves results the other
 * way, from the client to the library page. Availability and the agreed terms version live outside
 * the object and are shared by the editors of the process. Teardown has a fixed order: outside
 * callers are detached, the share service goes, pending requests are given up, and the client
 * shuts down last.
 */
#include "ui/editor/community/CommunityWiring.h"

#include "sources/preview/PreviewPlayer.h"
#include "store/community/CommunityAddresses.h"
#include "store/community/CommunityRecord.h"
#include "store/host/StoreHost.h"
#include "ui/community/LibraryCommunity.h"
#include "ui/editor/community/CommunityAvailability.h"
#include "ui/editor/community/CommunityUpdateRecord.h"
#include "ui/editor/community/InstalledVersions.h"
#include "ui/editor/community/StoreSignIn.h"
#include "ui/editor/library/LibraryServices.h"
#include "ui/shell/pages/LibraryPage.h"
#include "ui/store/StoreAudition.h"
#include "ui/widgets/services/WebAddress.h"

namespace bt6::ui::editor {
namespace {

namespace cs = core::store::community;
using community::CommunityHooks;

library::LibraryView& libraryViewOf(shell::ShellEditor& shell)
{
    return shell.workspace.page<shell::LibraryPage>(shell::ViewId::Library)->libraryView;
}

/// The probe asks for one row of an unfiltered first page.
cs::CatalogQuery probeQuery()
{
    cs::CatalogQuery query;
    query.page = 1;
    query.per_page = 1;
    return query;
}

} // namespace

CommunityWiring::CommunityWiring(EditorContext& shared, LibraryServices& library, core::store::StoreHost& store)
    : editor(shared), services(library), view(libraryViewOf(shared.shell)),
      installed(store.setup().dataFolder + "/" + ledgerName), host(std::make_unique<cs::CommunityHost>(store)),
      requests(*host)
{
    // The raw pointer is taken before the move, because the view owns the object afterwards and
    // side only observes it.
    auto made = std::make_unique<community::LibraryCommunity>();
    side = made.get();
    view.setCommunitySide(std::move(made));
    // The callbacks look up host and side at call time instead of copying them, since
    // editorClosing() sets side to null while the share service may still have work to finish.
    shares = std::make_unique<ShareWiring>(
        shared, view, [this] { return host.get(); }, store.setup().dataFolder,
        [this](const std::string& id) { openInCommunity(id); },
        [this] {
            if (side != nullptr)
                side->communityPane().refresh();
        },
        [this] {
            if (side != nullptr)
                side->communityPane().openMyShares();
        });
    // makeHooks() copies the pointer held by shares, so shares must exist by now; made earlier,
    // the hooks would carry null for sharing.
    side->communityPane().setHooks(makeHooks());
    keeping = std::make_unique<CommunityUpkeep>(view, editor.shell.viewBar.tabs, upkeepEnv());
    // The feed's callback dereferences keeping without a check, so it is set only after keeping
    // exists and is cleared before teardown goes on.
    services.feeds.communityEntries = [this](int lane) { return keeping->mapRowsForLane(lane); };
    // Captures nothing, so it does not depend on this wiring's lifetime. The maximum keeps a later
    // agreement to an older version from lowering the value: 3 followed by 2 stays 3.
    view.onTermsAgreed = [](int version) { agreedTermsVersion() = std::max(agreedTermsVersion(), version); };
    view.setCommunityAvailable(communityAvailability() == CommunityAvailability::available);
    // The page that the last editor left in the community opens there again, now or once the service answers.
    view.setCommunityMode(editor.processor.context().libraryViewModeText == "community");
}

// Repeats the teardown for a wiring that is destroyed without editorClosing(). After
// editorClosing(), shares is already null and no probe is marked as in flight.
CommunityWiring::~CommunityWiring()
{
    services.feeds.communityEntries = {};
    shares.reset();
    dropPendingRequests();
    if (host != nullptr)
        host->shutdown();
}

void CommunityWiring::editorClosing()
{
    // The pages go before this wiring does: the pane keeps no pointer into it.
    if (side != nullptr) {
        side->communityPane().deactivate();
        side->communityPane().setHooks({});
        // From here tick() returns at once, and the callbacks that test side do nothing.
        side = nullptr;
    }
    services.feeds.communityEntries = {};
    // The share service waits for its file jobs and closes its sheet while the shell is there.
    shares.reset();
    dropPendingRequests();
    if (host != nullptr)
        host->shutdown();
}

void CommunityWiring::dropPendingRequests()
{
    // The exchange clears the flag whatever the state is. The state goes back only from probing,
    // so an answer that has already arrived is kept. Left at probing, it would block every later
    // probe, because syncAvailability() starts one only from unknown or unreachable.
    if (std::exchange(probeInFlight, false) && communityAvailability() == CommunityAvailability::probing)
        communityAvailability() = CommunityAvailability::unknown;
    if (keeping != nullptr)
        keeping->dropPendingRequests();
}

// Finished downloads are taken before the upkeep runs, so its passes in the same tick already know
// that the sets on disk changed.
void CommunityWiring::tick(bool)
{
    if (side == nullptr)
        return;
    syncAvailability();
    takeFinishedDownloads();
    persistTerms();
    keeping->tick();
}

void CommunityWiring::syncAvailability()
{
    const bool showing = view.isShowing();
    auto& availability = communityAvailability();
    // Only the change from hidden to showing starts a probe. If the service turns out unreachable
    // while the page stays open, the following ticks find libraryWasShowing true and send nothing;
    // hiding and showing the page asks again. A switched-off service is not asked again.
    if (showing && !libraryWasShowing &&
        (availability == CommunityAvailability::unknown || availability == CommunityAvailability::unreachable)) {
        // Set before the request goes out, so another editor whose page appears meanwhile sees
        // probing and sends no second request.
        availability = CommunityAvailability::probing;
        probeInFlight = true;
        host->fetchCatalog(
            probeQuery(), [this, alive = editor.lifetime.token()](cs::CommunityStatus status, cs::CatalogPage) {
                using Code = cs::CommunityStatus::Code;
                // The result is stored before the lifetime test because it belongs to the process,
                // not to this editor. Members may be touched only after the test.
                communityAvailability() = status.code == Code::Ok            ? CommunityAvailability::available
                                          : status.code == Code::Unavailable ? CommunityAvailability::switchedOff
                                                                             : CommunityAvailability::unreachable;
                if (alive.expired())
                    return;
                probeInFlight = false;
                view.setCommunityAvailable(communityAvailability() == CommunityAvailability::available);
            });
    }
    libraryWasShowing = showing;
    // Applied at each tick, which is how an editor that sent no probe learns the answer to another
    // editor's probe.
    view.setCommunityAvailable(availability == CommunityAvailability::available);
}

void CommunityWiring::takeFinishedDownloads()
{
    const auto finished = host->takeFinishedDownloads();
    for (const auto& done : finished) {
        // The ledger gets the new paths before downloadsInstalled() is called, since the upkeep
        // reads the sets through that ledger.
        installed.setPaths(done.id, done.files);
        if (editor.rescanLibraryFile)
            for (const auto& file : done.files)
                editor.rescanLibraryFile(file);
        communityUpdateRecord().markChecked(done.id);
    }
    // One call covers the whole batch: three downloads finished in one tick cause a single notice.
    if (!finished.empty())
        keeping->downloadsInstalled();
}

void CommunityWiring::persistTerms()
{
    auto& settings = editor.shell.viewState;
    // Writes only when the shared version is higher than the stored one, so ticks without a new
    // agreement leave the settings alone.
    if (agreedTermsVersion() > settings.communityTermsAgreed())
        settings.setCommunityTermsAgreed(agreedTermsVersion());
    view.syncCommunityTerms();
}

// The first listed path that is an existing file wins; a folder or a deleted file is passed over.
// Empty when none is left.
std::string CommunityWiring::installedPath(const std::string& id) const
{
    for (const auto& path : installed.pathsOf(id))
        if (!path.empty() && juce::File(path).existsAsFile())
            return path;
    return {};
}

// No value means that no installed file exists, whereas 0 means that the file is there but holds
// no valid record of this id.
std::optional<std::uint64_t> CommunityWiring::localVersion(const std::string& id)
{
    const auto path = installedPath(id);
    if (path.empty())
        return std::nullopt;
    // To the millisecond: an update that replaces the file within the same second must still be read again.
    const auto written = lastWriteMs(path);
    const auto cached = versionCache.find(path);
    if (cached != versionCache.end() && cached->second.first == written)
        return cached->second.second;
    const auto version = recordedCommunityVersion(path, id);
    // A result of 0 is cached too, so a file without a record is not parsed at each call.
    versionCache[path] = {written, version};
    return version;
}

CommunityUpkeep::Env CommunityWiring::upkeepEnv()
{
    // The functions read host and shares when called. Once shares is reset, takeNotes gives an
    // empty list and openNote does nothing.
    CommunityUpkeep::Env env;
    env.host = [this] { return host.get(); };
    env.installedCommunity = [this] { return &installed; };
    env.matchTarget = [this] { return services.matching.matchTarget(); };
    env.refreshMapRows = [this] { services.feeds.refreshCommunityRows(); };
    env.audition = [this](const std::string& address) { playPreview(address); };
    env.openInCommunity = [this](const std::string& id) { openInCommunity(id); };
    env.takeNotes = [this] {
        return shares != nullptr ? shares->service().takeNotes() : std::vector<community::LiveNote>{};
    };
    env.openNote = [this](const community::LiveNote& note) {
        if (shares != nullptr)
            shares->service().openNote(note);
    };
    return env;
}

void CommunityWiring::openInCommunity(const std::string& id)
{
    view.setCommunityMode(true);
    if (side != nullptr)
        side->openDetail(id);
}

// The hooks hold plain pointers to this object and its members, which is why editorClosing()
// replaces them with empty ones.
CommunityHooks CommunityWiring::makeHooks()
{
    CommunityHooks hooks;
    hooks.catalog = &requests;
    hooks.account = this;
    hooks.myShares = &requests;
    hooks.downloads = this;
    hooks.lanes = this;
    hooks.previews = this;
    hooks.sharing = shares.get();
    hooks.support = this;
    hooks.clock = &core::systemClock();
    return hooks;
}

bool CommunityWiring::isSignedIn()
{
    return host->signedIn();
}

void CommunityWiring::signIn()
{
    askStoreSignIn(
        editor.shell.shareLayer, [this] { return host.get(); },
        [this, alive = editor.lifetime.token()] {
            // Sign-in can finish after the editor is gone, so the token is tested before side is
            // read through this.
            if (!alive.expired() && side != nullptr)
                side->communityPane().accountSignedIn();
        });
}

community::logic::GetAnswer CommunityWiring::getQub(const std::string& id)
{
    return host->get(id);
}

void CommunityWiring::getCollection(std::string collectionId, community::Answered<std::vector<std::string>> done)
{
    host->getCollection(std::move(collectionId), std::move(done));
}

community::logic::DownloadView CommunityWiring::downloadView(const std::string& id)
{
    return communityDownloadView(*host, id);
}

std::set<std::string> CommunityWiring::localQubIds()
{
    return installed.presentIds();
}

std::string CommunityWiring::localPathOf(const std::string& id)
{
    return installedPath(id);
}

int CommunityWiring::loadLane()
{
    return editor.shell.laneSelection.current();
}

void CommunityWiring::loadIntoLane(int lane, const std::string& path)
{
    if (path.empty())
        return;
    // Held until the function returns, so it covers the whole load.
    const auto lock = editor.lockState();
    editor.laneLoading.loadListRow(lane, library::QubEntry::fromFile(juce::String::fromUTF8(path.c_str())));
}

std::optional<community::logic::RecordedDrum> CommunityWiring::recordedDrum()
{
    const auto target = services.matching.matchTarget();
    if (target == nullptr || !target->reference)
        return std::nullopt;
    community::logic::RecordedDrum drum;
    drum.kind = target->lane;
    // The shorter length bounds the copy: with 8 slots and 5 reference values, 5 are copied and
    // neither buffer is overrun.
    std::copy_n(target->reference->begin(), std::min(drum.descriptor.size(), target->reference->size()),
                drum.descriptor.begin());
    return drum;
}

std::string CommunityWiring::playingPreviewKey()
{
    return editor.storeAudition != nullptr ? editor.storeAudition->currentAddress() : std::string();
}

bool CommunityWiring::isPreviewPlaying()
{
    return editor.processor.previewPlayer().isHeard();
}

// The key is the preview address itself. One that fails the address test is dropped before it
// reaches the player, and whatever is playing goes on.
void CommunityWiring::playPreview(const std::string& key)
{
    if (editor.storeAudition != nullptr && cs::isPreviewAddress(previewHosts, key))
        editor.storeAudition->audition(key);
}

void CommunityWiring::stopPreview()
{
    if (editor.storeAudition != nullptr)
        editor.storeAudition->stop();
}

std::string CommunityWiring::supportAddress()
{
    return editor.shell.viewState.getString("ui.community.supportAddress");
}

void CommunityWiring::openLink(const std::string& link)
{
    widgets::openWebAddress(juce::String::fromUTF8(link.c_str()));
}

} // namespace bt6::ui::editor
