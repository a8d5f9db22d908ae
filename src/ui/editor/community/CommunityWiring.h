#pragma once

#include "store/FileLedger.h"
#include "store/community/CommunityHost.h"
#include "ui/community/CommunityHooks.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/community/CommunityUpkeep.h"
#include "ui/editor/community/HostRequests.h"
#include "ui/editor/community/ShareWiring.h"

#include <map>
#include <memory>

namespace bt6::ui::community {
class LibraryCommunity;
}
namespace bt6::ui::library {
class LibraryView;
}

namespace bt6::ui::editor {

class LibraryServices;

/// Puts the community into the library page: makes the community client over the editor's store client, gives the
/// community pane the sign-in, the downloads, the lanes, the previews and the support address, probes once per
/// appearance of the page whether the service is there, brings finished community downloads into the library and
/// carries the terms agreement between editors. Made only when the editor has a store client, so that without a store
/// address nothing is sent. Message thread.
class CommunityWiring final : public ViewWiring,
                              community::CommunitySignIn,
                              community::CommunityDownloads,
                              community::CommunityLanes,
                              community::CommunityPreviews,
                              community::SupportContact {
public:
    /// The ledger of which files each community download installed, in the data folder.
    static constexpr const char* ledgerName = "installed-community.txt";

    CommunityWiring(EditorContext&, LibraryServices&, core::store::StoreHost&);
    ~CommunityWiring() override;

    void tick(bool sessionRestored) override;
    void editorClosing() override;

    core::store::community::CommunityHost* communityHost() noexcept { return host.get(); }
    core::store::FileLedger& installedCommunity() noexcept { return installed; }
    community::LibraryCommunity* libraryCommunity() noexcept { return side; }
    CommunityUpkeep& upkeep() noexcept { return *keeping; }
    /// Null once the editor closes.
    ShareWiring* sharing() noexcept { return shares.get(); }

    /// The hooks that the pane got.
    community::CommunityHooks makeHooks();

private:
    bool isSignedIn() override;
    void signIn() override;

    community::logic::GetAnswer getQub(const std::string& id) override;
    void getCollection(std::string collectionId, community::Answered<std::vector<std::string>>) override;
    community::logic::DownloadView downloadView(const std::string& id) override;
    std::set<std::string> localQubIds() override;
    std::string localPathOf(const std::string& id) override;
    std::optional<std::uint64_t> localVersion(const std::string& id) override;

    int loadLane() override;
    void loadIntoLane(int lane, const std::string& path) override;
    std::optional<community::logic::RecordedDrum> recordedDrum() override;

    std::string playingPreviewKey() override;
    bool isPreviewPlaying() override;
    void playPreview(const std::string& key) override;
    void stopPreview() override;

    std::string supportAddress() override;
    void openLink(const std::string& link) override;

    void syncAvailability();
    void takeFinishedDownloads();
    void persistTerms();
    /// Before the client shuts down, which then calls nothing back: the probe and update check that this editor
    /// still waits for are given up, so that the next editor of the process asks again.
    void dropPendingRequests();
    std::string installedPath(const std::string& id) const;
    CommunityUpkeep::Env upkeepEnv();
    void openInCommunity(const std::string& id);

    EditorContext& editor;
    LibraryServices& services;
    library::LibraryView& view;
    core::store::FileLedger installed;
    std::unique_ptr<core::store::community::CommunityHost> host;
    HostRequests requests;
    community::LibraryCommunity* side = nullptr;
    std::unique_ptr<ShareWiring> shares;
    std::unique_ptr<CommunityUpkeep> keeping;
    const core::store::community::ObjectHosts previewHosts;
    bool libraryWasShowing = false;
    bool probeInFlight = false;
    std::map<std::string, std::pair<std::int64_t, std::uint64_t>> versionCache;
};

} // namespace bt6::ui::editor
