#pragma once

#include "library/index/IndexRecord.h"
#include "store/FileLedger.h"
#include "store/community/CommunityHost.h"
#include "ui/community/cards/LiveNote.h"
#include "ui/community/logic/ShareSheetModel.h"
#include "ui/community/share/FolderShareRun.h"
#include "ui/community/share/SharePresenter.h"
#include "ui/widgets/services/FileChoosers.h"

#include "ui/community/share/PoolJobs.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bt6::ui::community {

namespace cs = core::store::community;

/// Everything the user shares to the community from the editor: one set file, a new version of an earlier share,
/// the fix of a refused share, the details of a refused or removed one, and a copy without store samples. It owns
/// one session per file, shows each session's sheet through its presenter, prepares, scans and copies files on its
/// pool "bt6-t31" (two threads), sends through the community host and keeps which file went up under which id in
/// "shared-community.txt". Results of the pool and the host come back as messages and do nothing once the service
/// or their session is gone. Message thread.
class ShareService : private juce::Timer {
public:
    struct Env {
        std::function<cs::CommunityHost*()> host;
        SharePresenter* layer = nullptr;
        std::function<void()> askSignIn;
        std::function<void(const std::string& id)> openInCommunity;
        /// The file on the selected lane and the lane's name in capitals.
        std::function<std::pair<std::string, std::string>()> currentLaneSet;
        /// Opens the set editor on the file with those samples marked; `loadFirst` loads it on the lane first.
        std::function<void(const std::string& path, const std::vector<std::uint64_t>& sampleUids, bool loadFirst)>
            openEditor;
        /// Auditions one articulation of the file; no lane changes.
        std::function<void(const std::string& path, std::int32_t articulation)> previewSample;
        std::function<void(const std::string& path)> previewFile;
        std::function<std::optional<lib::IndexRecord>(const std::string& path)> indexRecord;
        std::function<void()> relayoutPane;
        /// Empty: the system's millisecond counter.
        std::function<std::uint64_t()> clock;
        std::function<void()> showMyShares;
        /// Runs the action once the user has agreed to the community terms; empty: such actions never run.
        std::function<void(std::function<void()> action)> showTerms;
        /// The address that disputes reach by mail; empty hides the contact actions.
        std::function<std::string()> supportAddress;
        /// Opens a mailto address; empty: the desktop's handler.
        std::function<void(const std::string& address)> openLink;
        /// Asks for the file of an earlier share that the ledger no longer knows.
        widgets::FileChoosers* choosers = nullptr;
    };

    /// One file being shared.
    struct Session {
        logic::ShareSheetModel model;
        bool outcomeSeen = true;
        std::string copyPath; ///< the copy without store samples that is sent in place of the file
        std::vector<std::uint64_t> removedSamples;
        bool startedWithoutId = true;
        std::optional<cs::ShareOutcome> pendingOutcome; ///< applied once the preparation is done
        std::uint64_t number = 0;                       ///< unique for the life of the service
        bool copying = false;                           ///< a copy without store samples is being written
    };

    /// Kind 0 is none.
    struct StatusLine {
        std::uint8_t kind = 0;
        std::string text;
    };

    explicit ShareService(Env environment, std::string dataFolder = {});
    ~ShareService() override;
    ShareService(const ShareService&) = delete;
    ShareService& operator=(const ShareService&) = delete;

    /// A host is there and its store account is signed in.
    bool ready() const;
    void shareQub(const std::string& path);
    /// Shares every audio file of the folder as its own set in one new collection; while a folder share is
    /// sending, shows that one instead.
    void shareFolder(const std::string& folder);
    void shareNewVersion(const std::string& id, const std::string& name);
    void fixShare(const std::string& id, const std::string& name, const std::optional<cs::Refusal>& refusal);
    void showShareDetails(const std::string& id, const std::string& name, cs::ShareState state,
                          const std::optional<cs::Refusal>& refusal);

    void showSession(Session& session);
    /// Reopens the newest session whose finished outcome was not seen and that has a pill to show.
    void showShareProgress();
    std::optional<StatusLine> statusLine() const;
    logic::ShareStatusPill statusPill() const;
    void openNote(const LiveNote& note);
    /// The notes not handed out yet; the list is empty afterwards.
    std::vector<LiveNote> takeNotes();

    /// Every session of this run, finished ones too. Tests read it; nothing in the product needs it.
    const std::vector<std::unique_ptr<Session>>& allSessions() const noexcept { return sessions; }
    /// The folder share: its run, saved and carried on across restarts.
    FolderShareRun& folderShare() noexcept { return *folders; }
    std::string uploadsFolder() const;

    /// The first tick sweeps the copies that a crash left behind. The service's timer calls it every 250 ms.
    void tick();

private:
    using Weak = std::weak_ptr<int>;

    void timerCallback() override { tick(); }
    cs::CommunityHost* host() const;
    bool passesGate() const;
    bool isKnown(const Session* session) const;
    Session* openShare(const std::string& path, const std::string& id);
    void withTerms(std::function<void()> action);
    void learnHandle(Session* session);
    void adoptLedgerId(Session& session, const cs::MineAnswer& mine);
    void saveHandle(Session* session, const std::string& handle);
    ShareSheetHooks hooksFor(Session& session);
    void send(Session& session);
    void finish(Session& session, cs::ShareOutcome outcome);
    void scanForStoreMatch(Session& session, const cs::Refusal& refusal, std::string copy);
    void refresh();
    std::uint64_t nowMs() const;
    void sweepOldCopies();

    void withSharedFile(const std::string& id, const std::string& name, std::function<void(std::string)> action);
    void openEditorAsked(const std::string& path, const std::string& name, std::vector<std::uint64_t> sampleUids);
    void openEditorFromSheet(Session& session);
    void openEditorFor(Session& session, bool loadFirst);
    void shareWithout(Session& session);

    void noteSession(Session& session);
    void noteFolder();
    FolderShareRun::Env folderEnv();
    void openFolder(const std::string& folder);
    void showFolder();
    FolderShareHooks folderHooks();
    void learnFolderHandle();
    void saveFolderHandle(const std::string& handle);
    static std::string shareNoteKey(const Session& session);

    /// Runs the job on the pool and hands its result to `done` on the message thread while the service lives.
    template <typename Result>
    void onPool(std::function<Result()> job, std::function<void(Result)> done);

    Env env;
    const std::string dataFolder;
    core::store::FileLedger ledger;
    std::vector<std::unique_ptr<Session>> sessions;
    Session* shownSession = nullptr;
    bool cleanedUp = false;
    std::uint64_t lastSessionNumber = 0;
    std::atomic<bool> closing{false};
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::vector<LiveNote> notes;
    bool folderShown = false; ///< the share layer's card is the folder's sheet
    juce::ThreadPool pool;
    std::unique_ptr<FolderShareRun> folders; ///< uses the pool
};

template <typename Result>
inline void ShareService::onPool(std::function<Result()> job, std::function<void(Result)> done)
{
    runOnPool<Result>(pool, alive, std::move(job), std::move(done));
}

} // namespace bt6::ui::community
