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
      installed(store.setup().dataFolder + "/" + ledgerName), host(std::make_unique<cs::CommunityHost>(store))
{
    auto made = std::make_unique<community::LibraryCommunity>();
    side = made.get();
    view.setCommunitySide(std::move(made));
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
    side->communityPane().setHooks(makeHooks());
    keeping = std::make_unique<CommunityUpkeep>(view, editor.shell.viewBar.tabs, upkeepEnv());
    services.feeds.communityEntries = [this](int lane) { return keeping->mapRowsForLane(lane); };
    view.onTermsAgreed = [](int version) { agreedTermsVersion() = std::max(agreedTermsVersion(), version); };
    view.setCommunityAvailable(communityAvailability() == CommunityAvailability::available);
    // The page that the last editor left in the community opens there again, now or once the service answers.
    view.setCommunityMode(editor.processor.context().libraryViewModeText == "community");
}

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
    // The pages go before this wiring does: the pane keeps no hook into it.
    if (side != nullptr) {
        side->communityPane().deactivate();
        side->communityPane().setHooks({});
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
    if (std::exchange(probeInFlight, false) && communityAvailability() == CommunityAvailability::probing)
        communityAvailability() = CommunityAvailability::unknown;
    if (keeping != nullptr)
        keeping->dropPendingRequests();
}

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
    if (showing && !libraryWasShowing &&
        (availability == CommunityAvailability::unknown || availability == CommunityAvailability::unreachable)) {
        availability = CommunityAvailability::probing;
        probeInFlight = true;
        host->fetchCatalog(
            probeQuery(), [this, alive = editor.lifetime.token()](cs::CommunityStatus status, cs::CatalogPage) {
                using Code = cs::CommunityStatus::Code;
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
    view.setCommunityAvailable(availability == CommunityAvailability::available);
}

void CommunityWiring::takeFinishedDownloads()
{
    const auto finished = host->takeFinishedDownloads();
    for (const auto& done : finished) {
        installed.setPaths(done.id, done.files);
        if (editor.rescanLibraryFile)
            for (const auto& file : done.files)
                editor.rescanLibraryFile(file);
        communityUpdateRecord().markChecked(done.id);
    }
    if (!finished.empty())
        keeping->downloadsInstalled();
}

void CommunityWiring::persistTerms()
{
    auto& settings = editor.shell.viewState;
    if (agreedTermsVersion() > settings.communityTermsAgreed())
        settings.setCommunityTermsAgreed(agreedTermsVersion());
    view.syncCommunityTerms();
}

std::string CommunityWiring::installedPath(const std::string& id) const
{
    for (const auto& path : installed.pathsOf(id))
        if (!path.empty() && juce::File(path).existsAsFile())
            return path;
    return {};
}

std::optional<std::uint64_t> CommunityWiring::installedVersion(const std::string& id)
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
    versionCache[path] = {written, version};
    return version;
}

CommunityUpkeep::Env CommunityWiring::upkeepEnv()
{
    CommunityUpkeep::Env env;
    env.host = [this] { return host.get(); };
    env.installedCommunity = [this] { return &installed; };
    env.matchTarget = [this] { return services.matching.matchTarget(); };
    env.refreshMapRows = [this] { services.feeds.refreshCommunityRows(); };
    env.audition = [this](const std::string& address) {
        if (editor.storeAudition != nullptr && cs::isPreviewAddress(previewHosts, address))
            editor.storeAudition->audition(address);
    };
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

CommunityHooks CommunityWiring::makeHooks()
{
    CommunityHooks hooks;
    auto* client = host.get();
    hooks.isSignedIn = [client] { return client->signedIn(); };
    hooks.recordedDrum = [this]() -> std::optional<community::logic::RecordedDrum> {
        const auto target = services.matching.matchTarget();
        if (target == nullptr || !target->reference)
            return std::nullopt;
        community::logic::RecordedDrum drum;
        drum.kind = target->lane;
        std::copy_n(target->reference->begin(), std::min(drum.descriptor.size(), target->reference->size()),
                    drum.descriptor.begin());
        return drum;
    };
    hooks.localQubIds = [this] { return installed.presentIds(); };
    hooks.localPathOf = [this](const std::string& id) { return installedPath(id); };
    hooks.downloadView = [client](const std::string& id) { return communityDownloadView(*client, id); };
    hooks.playingPreviewKey = [this] {
        return editor.storeAudition != nullptr ? editor.storeAudition->currentAddress() : std::string();
    };
    hooks.isPreviewPlaying = [this] { return editor.processor.previewPlayer().isHeard(); };
    hooks.loadLane = [this] { return editor.shell.laneSelection.current(); };
    hooks.fetchCatalog = [client](cs::CatalogQuery query, CommunityHooks::Answered<cs::CatalogPage> done) {
        client->fetchCatalog(std::move(query), std::move(done));
    };
    hooks.fetchQub = [client](std::string id, CommunityHooks::Answered<cs::QubDetail> done) {
        client->fetchQub(std::move(id), std::move(done));
    };
    hooks.fetchCollection = [client](std::string id, CommunityHooks::Answered<cs::CollectionPage> done) {
        client->fetchCollection(std::move(id), std::move(done));
    };
    hooks.fetchMatchSet = [client](std::string drum, unsigned version, CommunityHooks::Answered<cs::MatchSet> done) {
        client->fetchMatchSet(std::move(drum), version, std::move(done));
    };
    hooks.like = [client](std::string id, bool on, CommunityHooks::Answered<cs::LikeAnswer> done) {
        client->like(std::move(id), on, std::move(done));
    };
    hooks.rate = [client](std::string id, int stars, CommunityHooks::Answered<cs::RateAnswer> done) {
        client->rate(std::move(id), stars, std::move(done));
    };
    hooks.report = [client](std::string id, std::string reason, std::string note, CommunityHooks::StatusAnswered done) {
        client->report(std::move(id), std::move(reason), std::move(note), std::move(done));
    };
    hooks.getQub = [client](const std::string& id) { return client->get(id); };
    hooks.signIn = [this] {
        askStoreSignIn(
            editor.shell.shareLayer, [this] { return host.get(); },
            [this, alive = editor.lifetime.token()] {
                if (!alive.expired() && side != nullptr)
                    side->communityPane().accountSignedIn();
            });
    };
    hooks.playPreview = [this](const std::string& key) {
        if (editor.storeAudition != nullptr && cs::isPreviewAddress(previewHosts, key))
            editor.storeAudition->audition(key);
    };
    hooks.stopPreview = [this] {
        if (editor.storeAudition != nullptr)
            editor.storeAudition->stop();
    };
    hooks.getCollection = [client](std::string id, CommunityHooks::Answered<std::vector<std::string>> done) {
        client->getCollection(std::move(id), std::move(done));
    };
    hooks.loadIntoLane = [this](int lane, const std::string& path) {
        if (path.empty())
            return;
        const auto lock = editor.lockState();
        editor.laneLoading.loadListRow(lane, library::QubEntry::fromFile(juce::String::fromUTF8(path.c_str())));
    };
    hooks.fetchMine = [client](CommunityHooks::Answered<cs::MineAnswer> done) { client->fetchMine(std::move(done)); };
    hooks.fetchAccountList = [client](cs::AccountList list, unsigned page,
                                      CommunityHooks::Answered<cs::AccountListPage> done) {
        client->fetchAccountList(list, page, std::move(done));
    };
    hooks.unshare = [client](std::string id, CommunityHooks::StatusAnswered done) {
        client->unshare(std::move(id), std::move(done));
    };
    hooks.unshareCollection = [client](std::string id, CommunityHooks::StatusAnswered done) {
        client->unshareCollection(std::move(id), std::move(done));
    };
    hooks.deleteShare = [client](std::string id, CommunityHooks::StatusAnswered done) {
        client->deleteShare(std::move(id), std::move(done));
    };
    hooks.deleteCollection = [client](std::string id, CommunityHooks::StatusAnswered done) {
        client->deleteCollection(std::move(id), std::move(done));
    };
    hooks.setHandle = [client](std::string handle, CommunityHooks::Answered<std::string> done) {
        client->setHandle(std::move(handle), std::move(done));
    };
    hooks.supportAddress = [this] { return editor.shell.viewState.getString("ui.community.supportAddress"); };
    hooks.localVersion = [this](const std::string& id) { return installedVersion(id); };
    hooks.nowSeconds = [] { return static_cast<std::uint64_t>(juce::Time::currentTimeMillis() / 1000); };
    hooks.openLink = [](const std::string& link) { widgets::openWebAddress(juce::String::fromUTF8(link.c_str())); };
    if (shares != nullptr)
        shares->fillHooks(hooks);
    return hooks;
}

} // namespace bt6::ui::editor
