#pragma once

#include "store/FileLedger.h"
#include "ui/community/cards/LiveNote.h"
#include "ui/community/logic/ShareStatusPill.h"
#include "ui/community/share/EarlierShares.h"
#include "ui/community/share/FolderShares.h"
#include "ui/community/share/ShareDesk.h"
#include "ui/community/share/ShareSessions.h"
#include "ui/community/share/ShownSheet.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::community {

/// Everything the user shares to the community from the editor: one set file, a new version of an earlier share,
/// the fix of a refused share, the details of a refused or removed one, a copy without store samples, and a folder
/// as one collection. A front over the sessions of single files, the flows on earlier shares and the folder share;
/// it owns their pool "bt6-t31" (two threads), on which files are prepared, scanned and copied, and the ledger
/// "shared-community.txt" of which file went up under which id. Results of the pool and the host come back as
/// messages and do nothing once the service or their session is gone. Message thread.
class ShareService : private juce::Timer, private ShareDesk {
public:
    using Env = ShareEnv;
    using Session = ShareSession;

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
    void shareFolder(const std::string& folder) { folders.shareFolder(folder); }
    void shareNewVersion(const std::string& id, const std::string& name) { earlier.shareNewVersion(id, name); }
    void fixShare(const std::string& id, const std::string& name, const std::optional<cs::Refusal>& refusal)
    {
        earlier.fixShare(id, name, refusal);
    }
    void showShareDetails(const std::string& id, const std::string& name, cs::ShareState state,
                          const std::optional<cs::Refusal>& refusal)
    {
        earlier.showShareDetails(id, name, state, refusal);
    }

    void showSession(Session& session) { sessions.show(session); }
    /// Reopens the newest session whose finished outcome was not seen and that has a pill to show.
    void showShareProgress();
    std::optional<StatusLine> statusLine() const;
    logic::ShareStatusPill statusPill() const;
    void openNote(const LiveNote& note);
    /// The notes not handed out yet; the list is empty afterwards.
    std::vector<LiveNote> takeNotes();

    /// Every session of this run, finished ones too. Tests read it; nothing in the product needs it.
    const std::vector<std::unique_ptr<Session>>& allSessions() const noexcept { return sessions.all(); }
    /// The folder share: its run, saved and carried on across restarts.
    FolderShareRun& folderShare() noexcept { return folders.runner(); }
    std::string uploadsFolder() const;

    /// The first tick sweeps the copies that a crash left behind. The service's timer calls it every 250 ms.
    void tick();

private:
    void timerCallback() override { tick(); }
    cs::CommunityHost* host() const override;
    bool passesGate() const override;
    std::uint64_t nowMs() const override;
    void refresh() override;
    void withTerms(std::function<void()> action) override;
    void addNote(LiveNote note) override;
    void sweepOldCopies();

    Env env;
    const std::string dataFolder;
    core::store::FileLedger ledger;
    bool cleanedUp = false;
    std::atomic<bool> closing{false};
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::vector<LiveNote> notes;
    ShownSheet shown;
    juce::ThreadPool pool;
    ShareSessions sessions;
    EarlierShares earlier;
    FolderShares folders;
};

} // namespace bt6::ui::community
