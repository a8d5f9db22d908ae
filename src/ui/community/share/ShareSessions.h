#pragma once

#include "store/FileLedger.h"
#include "ui/community/logic/ShareSheetModel.h"
#include "ui/community/logic/ShareStatusPill.h"
#include "ui/community/share/ShareDesk.h"
#include "ui/community/share/ShownSheet.h"

#include "ui/community/share/PoolJobs.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::community {

/// One file being shared.
struct ShareSession {
    logic::ShareSheetModel model;
    bool outcomeSeen = true;
    std::string copyPath; ///< the copy without store samples that is sent in place of the file
    std::vector<std::uint64_t> removedSamples;
    bool startedWithoutId = true;
    std::optional<cs::ShareOutcome> pendingOutcome; ///< applied once the preparation is done
    std::uint64_t number = 0;                       ///< unique for the life of the service
    bool copying = false;                           ///< a copy without store samples is being written
};

/// The share service's sessions, one per file shared: each prepares its file on the pool, learns the user's handle,
/// sends through the host, keeps which file went up under which id in the ledger, and offers its sheet's editor and
/// store-sample actions. Answers do nothing once their session or this object is gone. Message thread.
class ShareSessions {
public:
    /// Everything given is the service's and outlives this; `uploadsFolder` holds the copies without store samples.
    ShareSessions(const ShareEnv&, ShareDesk&, ShownSheet&, core::store::FileLedger&, juce::ThreadPool&,
                  const std::atomic<bool>& closing, std::string uploadsFolder);

    /// A new session on the file, shown at once; a community id makes it a new version of that share. Null without a
    /// host, a layer, a file or a sign-in.
    ShareSession* open(const std::string& path, const std::string& id);
    void show(ShareSession&);
    bool isKnown(const ShareSession*) const;
    const std::vector<std::unique_ptr<ShareSession>>& all() const noexcept { return sessions; }

    /// When the layer shows a session's sheet, marks a finished one seen and has the sheet read it again; false
    /// when no session's sheet is shown.
    bool refreshShown();
    /// The pill of the newest session whose finished outcome was not seen; none when no such session has one.
    std::optional<logic::ShareStatusPill> unseenPill() const;
    /// Reopens the newest session with an unseen outcome and a pill; false when there is none.
    bool showNewestUnseen();
    /// Reopens the session that made the note with that id, if it is still there.
    void showNoted(const std::string& noteId);

private:
    using Weak = std::weak_ptr<int>;

    void learnHandle(ShareSession*);
    void adoptLedgerId(ShareSession&, const cs::MineAnswer& mine);
    void saveHandle(ShareSession*, const std::string& handle);
    ShareSheetHooks hooksFor(ShareSession&);
    void send(ShareSession&);
    void finish(ShareSession&, cs::ShareOutcome outcome);
    void scanForStoreMatch(ShareSession&, const cs::Refusal& refusal, std::string copy);
    void noteFinished(ShareSession&);
    static std::string noteKey(const ShareSession&);

    void openEditorFromSheet(ShareSession&);
    void openEditorFor(ShareSession&, bool loadFirst);
    void shareWithout(ShareSession&);

    /// Runs the job on the pool and hands its result to `done` on the message thread while this object lives.
    template <typename Result>
    void onPool(std::function<Result()> job, std::function<void(Result)> done);

    const ShareEnv& env;
    ShareDesk& desk;
    ShownSheet& shown;
    core::store::FileLedger& ledger;
    juce::ThreadPool& pool;
    const std::atomic<bool>& closing;
    const std::string uploadsFolder;
    std::vector<std::unique_ptr<ShareSession>> sessions;
    std::uint64_t lastSessionNumber = 0;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

template <typename Result>
inline void ShareSessions::onPool(std::function<Result()> job, std::function<void(Result)> done)
{
    runOnPool<Result>(pool, alive, std::move(job), std::move(done));
}

} // namespace bt6::ui::community
