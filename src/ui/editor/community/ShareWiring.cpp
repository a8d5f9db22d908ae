/*
 * Connects the share service with the editor in both directions. Inward, the constructor installs
 * the menu callbacks, and the ShareActions methods forward what the community pane asks. Outward,
 * makeEnv builds the callbacks through which the service opens views, plays previews and reads the
 * library's index. Where the editor's lifetime token is tested, a call that comes after the editor
 * has gone does nothing. Sharing through the set chooser runs in a fixed order: the service is
 * ready, the terms are asked, a file is chosen, shareQub gets its path.
 */
#include "ui/editor/community/ShareWiring.h"

#include "library/folders/LibraryFolders.h"
#include "platform/UserFolders.h"
#include "sources/preview/PreviewPlayer.h"
#include "ui/editor/community/StoreSignIn.h"
#include "ui/editor/library/AudioFilePreview.h"
#include "ui/library/LibraryView.h"
#include "ui/qubedit/QubEditOverlay.h"

#include <algorithm>

namespace bt6::ui::editor {
namespace {

namespace cs = core::store::community;

// Indexed by lane in currentLaneSet, so it needs one entry for each lane, in lane order.
constexpr const char* laneNames[] = {"KICK", "SNARE", "HI-HAT", "TOMS", "RIDE", "CRASH"};

} // namespace

// makeEnv runs in the initialiser list, using editor and taking the address of presenter. Members
// initialise in the order of their declaration, so both must stay declared before shares.
ShareWiring::ShareWiring(EditorContext& shared, library::LibraryView& libraryView, HostGetter host,
                         std::string dataFolder, std::function<void(const std::string&)> showCommunityItem,
                         std::function<void()> relayoutPane, std::function<void()> showMyShares)
    : editor(shared), view(libraryView), alive(shared.lifetime.token()), presenter(shared.shell.shareLayer),
      shares(std::make_unique<community::ShareService>(
          makeEnv(std::move(host), std::move(showCommunityItem), std::move(relayoutPane), std::move(showMyShares)),
          std::move(dataFolder)))
{
    const auto shareFile = [this, alive = editor.lifetime.token()](const juce::File& file) {
        if (!alive.expired())
            shares->shareQub(file.getFullPathName().toStdString());
    };
    view.rankedList.onShareQub = shareFile;
    view.fileBrowser.onShareFile = shareFile;
    view.fileBrowser.onShareFolder = [this, alive = editor.lifetime.token()](const juce::File& folder) {
        if (!alive.expired())
            shares->shareFolder(folder.getFullPathName().toStdString());
    };
    editor.shareSetFile = [this, alive = editor.lifetime.token()](const std::string& path) {
        if (!alive.expired())
            shares->shareQub(path);
    };
}

ShareWiring::~ShareWiring()
{
    // The token tells whether the editor lives, not whether this object does, so the callbacks
    // that hold `this` are cleared by hand. That comes before the service goes, so none of them
    // can reach it afterwards.
    view.rankedList.onShareQub = {};
    view.fileBrowser.onShareFile = {};
    view.fileBrowser.onShareFolder = {};
    editor.shareSetFile = {};
    shares.reset();
}

community::ShareService::Env ShareWiring::makeEnv(HostGetter host,
                                                  std::function<void(const std::string&)> showCommunityItem,
                                                  std::function<void()> relayoutPane,
                                                  std::function<void()> showMyShares)
{
    auto alive = editor.lifetime.token();
    community::ShareService::Env env;
    // Copied, not moved, because askSignIn below needs the getter too.
    env.host = host;
    env.layer = &presenter;
    // The card opens from a later turn of the message loop, after the caller has returned. The
    // editor can go in between, so the token is tested inside the posted call.
    env.askSignIn = [this, alive, host] {
        juce::MessageManager::callAsync([this, alive, host] {
            if (!alive.expired())
                askStoreSignIn(editor.shell.shareLayer, host);
        });
    };
    // Shows the library's community page, unless the set editor is open over the library.
    const auto toCommunity = [this] {
        // Makes no token test of its own; both callbacks that use it test theirs first.
        if (editor.shell.currentQubEditor() == nullptr)
            editor.shell.selectView(shell::ViewId::Library);
        view.setCommunityMode(true);
    };
    env.openInCommunity = [alive, toCommunity, show = std::move(showCommunityItem)](const std::string& id) {
        if (alive.expired())
            return;
        // The page comes first, then the item on it. An unset callback leaves just the change of
        // page.
        toCommunity();
        if (show)
            show(id);
    };
    env.currentLaneSet = [this, alive] {
        return alive.expired() ? std::pair<std::string, std::string>{} : currentLaneSet();
    };
    env.openEditor = [this, alive](const std::string& path, const std::vector<std::uint64_t>& uids, bool loadFirst) {
        if (!alive.expired())
            openEditor(path, uids, loadFirst);
    };
    // Auditions the articulation; the lanes keep their sets.
    env.previewSample = [this, alive](const std::string& path, std::int32_t articulation) {
        if (!alive.expired())
            editor.processor.previewPlayer().previewQub(path, articulation);
    };
    // Plays the plain audio file; the lanes keep their sets.
    env.previewFile = [this, alive](const std::string& path) {
        if (!alive.expired())
            previewAudioFile(editor.processor.previewPlayer(), path);
    };
    env.indexRecord = [this, alive](const std::string& path) -> std::optional<lib::IndexRecord> {
        if (alive.expired() || !editor.librarySnapshot)
            return std::nullopt;
        // The snapshot is local and the record found points into it, so the caller gets a copy.
        const auto snapshot = editor.librarySnapshot();
        const auto* record = snapshot.find(path);
        // A second try with the full path as JUCE writes it, for a caller whose spelling differs
        // from the index. fromUTF8 keeps names outside ASCII intact.
        if (record == nullptr)
            record = snapshot.find(juce::File(juce::String::fromUTF8(path.c_str())).getFullPathName().toStdString());
        return record != nullptr ? std::optional(*record) : std::nullopt;
    };
    env.relayoutPane = std::move(relayoutPane);
    env.showMyShares = [alive, toCommunity, show = std::move(showMyShares)] {
        if (alive.expired())
            return;
        toCommunity();
        if (show)
            show();
    };
    env.showTerms = [this, alive](std::function<void()> action) {
        if (!alive.expired())
            editor.shell.askCommunityTerms(std::move(action));
    };
    env.supportAddress = [this] { return editor.shell.viewState.getString("ui.community.supportAddress"); };
    env.choosers = &editor.choosers;
    return env;
}

std::pair<std::string, std::string> ShareWiring::currentLaneSet() const
{
    // Clamped because the value indexes two arrays: a selection of -1 reads lane 0.
    const int lane = std::clamp(editor.shell.laneSelection.current(), 0, core::laneCount - 1);
    // Held until the returned pair has its own copy of the path, so the retained state is not read
    // while another holder of the lock changes it.
    const auto lock = editor.lockState();
    const auto& record = editor.processor.context().retainedState.laneSets[static_cast<std::size_t>(lane)];
    return {record.present ? record.path : std::string(), laneNames[lane]};
}

void ShareWiring::openEditor(const std::string& path, const std::vector<std::uint64_t>& uids, bool loadFirst)
{
    // Takes the uids by value, since with loadFirst it runs after this method has returned. A set
    // editor that is already open is reused.
    auto openOnSamples = [this, uids] {
        auto* overlay = editor.shell.currentQubEditor();
        if (overlay == nullptr)
            overlay = &editor.shell.openQubEditor();
        overlay->selectSamples(uids);
    };
    if (!loadFirst) {
        openOnSamples();
        return;
    }
    // Read once, so the load goes to the lane selected at the time of the request even if the
    // selection changes before the gate lets it through.
    const int lane = editor.shell.laneSelection.current();
    editor.laneLoading.gateLoad(lane, [this, lane, path, openOnSamples, alive = editor.lifetime.token()] {
        if (alive.expired())
            return;
        UserLoad load;
        load.lane = lane;
        load.path = path;
        load.onLoaded = [this, openOnSamples, alive] {
            if (alive.expired())
                return;
            // An editor opened before the load is closed, because openOnSamples would otherwise
            // reuse it instead of opening one after the new set has loaded.
            if (editor.shell.currentQubEditor() != nullptr)
                editor.shell.overlayHost.closeOverlay();
            openOnSamples();
        };
        editor.laneLoading.loadPastGate(load);
    });
}

void ShareWiring::chooseAndShareQub()
{
    if (!shares->ready()) {
        shares->shareQub({}); // asks to sign in
        return;
    }
    // The chooser opens from the callback given to the terms card, so no file is picked before
    // that callback runs. The token is tested again because the card may stay open for long.
    editor.shell.askCommunityTerms([this, alive = editor.lifetime.token()] {
        if (!alive.expired())
            chooseAgreedQub();
    });
}

void ShareWiring::chooseAgreedQub()
{
    widgets::FileRequest request;
    request.kind = widgets::FileRequest::Kind::OpenFile;
    request.title = "Share a QUB to the Community";
    // A new user has no "User Qubs" yet: made here, the chooser opens in it rather than beside it.
    request.start = lib::userQubsFolder();
    request.start.createDirectory();
    request.patterns = "*.qub";
    editor.choosers.choose(request,
                           [this, alive = editor.lifetime.token()](const widgets::FileChoosers::Chosen& chosen) {
                               // A cancelled chooser gives an empty list, so that test must come
                               // before chosen[0] is read.
                               if (alive.expired() || chosen.isEmpty() || !chosen[0].existsAsFile())
                                   return;
                               shares->shareQub(chosen[0].getFullPathName().toStdString());
                           });
}

void ShareWiring::chooseAndShareFolder()
{
    if (!shares->ready()) {
        shares->shareQub({}); // asks to sign in
        return;
    }
    widgets::FileRequest request;
    request.kind = widgets::FileRequest::Kind::OpenFolder;
    request.title = "Share a folder of samples to the Community";
    // Without a music folder, start keeps its default value.
    if (const auto music = platform::musicFolder(); !music.empty())
        request.start = juce::File(juce::String::fromUTF8(music.c_str()));
    editor.choosers.choose(request,
                           [this, alive = editor.lifetime.token()](const widgets::FileChoosers::Chosen& chosen) {
                               if (alive.expired() || chosen.isEmpty() || !chosen[0].isDirectory())
                                   return;
                               shares->shareFolder(chosen[0].getFullPathName().toStdString());
                           });
}

void ShareWiring::shareQub()
{
    // chooseAndShareQub makes no token test before it uses the service, so the pane's way in makes
    // it here.
    if (!alive.expired())
        chooseAndShareQub();
}

void ShareWiring::shareFolder()
{
    if (!alive.expired())
        chooseAndShareFolder();
}

community::logic::ShareStatusPill ShareWiring::shareStatus()
{
    // A value has to be returned even without an editor, hence the default pill.
    return alive.expired() ? community::logic::ShareStatusPill{} : shares->statusPill();
}

void ShareWiring::showShareProgress()
{
    if (!alive.expired())
        shares->showShareProgress();
}

void ShareWiring::shareNewVersion(std::string id, std::string name)
{
    if (!alive.expired())
        shares->shareNewVersion(id, name);
}

void ShareWiring::fixShare(std::string id, std::string name, std::optional<cs::Refusal> refusal)
{
    // An empty refusal is passed on as it is, here and in showShareDetails.
    if (!alive.expired())
        shares->fixShare(id, name, refusal);
}

void ShareWiring::showShareDetails(std::string id, std::string name, cs::ShareState state,
                                   std::optional<cs::Refusal> refusal)
{
    if (!alive.expired())
        shares->showShareDetails(id, name, state, refusal);
}

} // namespace bt6::ui::editor
