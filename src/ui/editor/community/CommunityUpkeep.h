#pragma once

#include "core/threads/Lifetime.h"
#include "store/FileLedger.h"
#include "store/community/CommunityHost.h"
#include "ui/community/cards/LiveNote.h"
#include "ui/community/logic/CommunityModel.h"
#include "ui/editor/community/InstalledVersions.h"
#include "ui/editor/community/MapCommunityState.h"
#include "ui/library/model/LibraryModelHooks.h"

#include <functional>
#include <memory>
#include <vector>

namespace bt6::ui::library {
class LibraryView;
}

namespace bt6::ui::widgets {
class B6ViewTabs;
}

namespace bt6::ui::editor {

/// The host's download of the set as the community views show it: states 1 to 6 with the percent done, else none.
community::logic::DownloadView communityDownloadView(const core::store::community::CommunityHost&,
                                                     const std::string& id);

/// What keeps the library page in step with the community without its community page: the UPDATE labels of
/// downloaded sets and their update downloads, the notes of finished shares with the library tab's mark, and the
/// community rows of the similarity map. Three passes of the editor's tick, after the community's own steps.
/// Message thread.
class CommunityUpkeep final : private library::CommunityRows {
public:
    /// Any function may be empty; each getter may answer null.
    struct Env {
        std::function<core::store::community::CommunityHost*()> host;
        std::function<core::store::FileLedger*()> installedCommunity;
        /// The recording that the library ranks against.
        std::function<std::shared_ptr<const lib::Bpsr6>()> matchTarget;
        /// The library feed reads the map's community rows again, lane by lane.
        std::function<void()> refreshMapRows;
        /// The notes that the share service made since the last call.
        std::function<std::vector<community::LiveNote>()> takeNotes;
        /// The share service shows what the note is about.
        std::function<void(const community::LiveNote&)> openNote;
        /// Plays a community preview address; any other address is ignored.
        std::function<void(const std::string& address)> audition;
        /// The library page shows the community page of the set.
        std::function<void(const std::string& id)> openInCommunity;
    };

    static constexpr int notesKept = 4;
    static constexpr int passesBetweenReads = 3;

    CommunityUpkeep(library::LibraryView&, widgets::B6ViewTabs&, Env);
    ~CommunityUpkeep();

    /// The three passes, in their order.
    void tick();
    void syncCommunityUpdates();
    void syncLiveNotes();
    void syncMapCommunity();

    /// The UPDATE of a library row: downloads the newest version of the downloaded set at the path.
    void startCommunityUpdate(const std::string& path);
    /// A community download finished: the sets on disk are read again at the next passes.
    void downloadsInstalled();
    /// The editor closes and the client will answer nothing more: the update check that this editor still waits
    /// for is given up, so that the process asks again from the next editor.
    void dropPendingRequests();

    /// For the library feed's community rows.
    std::vector<library::QubEntry> mapRowsForLane(int lane) const;

    MapCommunityState mapCommunity;
    InstalledVersions installed;
    std::vector<community::LiveNote> liveNotes;

private:
    void previewCommunityEntry(int lane, const library::QubEntry&) override;
    void openCommunityEntry(int lane, const library::QubEntry&) override;
    void updateCommunityFile(const std::string& path) override;

    void wireLibraryView();
    void checkForUpdates();
    void applyLabels();
    void takeNewNotes(bool communityOn);
    void showFrontNote();
    void markLibraryTab();
    void feedMapCommunity();
    void requestMapCommunity();
    void refreshMapIfChanged();

    library::LibraryView& view;
    widgets::B6ViewTabs& tabs;
    Env env;
    int installedCountdown = 0;
    int mapCountdown = 0;
    std::uint64_t updateCheckToken = 0;
    bool libraryWasShowingForUpdates = false;
    bool libraryWasShowingForNotes = false;
    int lastMapChange = -1;
    std::shared_ptr<const lib::Bpsr6> lastMatchTarget;
    bool tabMarked = false;
    core::Lifetime lifetime;
};

} // namespace bt6::ui::editor
