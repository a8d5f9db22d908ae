#pragma once

#include "store/community/CommunityHost.h"
#include "ui/community/logic/FolderListing.h"
#include "ui/community/logic/FolderShareModel.h"

#include "ui/community/share/PoolJobs.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bt6::ui::community {

namespace cs = core::store::community;

/// The lock that lets one folder share send at a time across every process of the program: an advisory lock on a
/// file, tried once and never waited for. Message thread.
class FolderLock {
public:
    explicit FolderLock(std::string path) : path(std::move(path)) {}
    ~FolderLock() { exit(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool tryEnter();
    void exit();
    bool held() const noexcept { return descriptor >= 0; }

private:
    std::string path;
    int descriptor = -1;
};

/// One folder share: its model and where its sending stands.
struct FolderRun {
    logic::FolderShareModel model;
    bool active = false;
    bool collectionRequested = false;
    bool outcomeSeen = true;
    std::int32_t listGeneration = 0;
    std::uint64_t number = 0; ///< unique for the life of its service
};

/// The folder half of the share service: lists and reads a folder into its run, creates the collection, converts
/// and sends the members at most two at a time, saves the run to "folder-share.json" after every change so that
/// the next service carries it on, and holds the lock while it sends. Work on files runs on the service's pool;
/// results come back as messages and do nothing once this object or their run is gone. Message thread.
class FolderShareRun {
public:
    struct Env {
        std::function<cs::CommunityHost*()> host;
        /// The store account is signed in; asks nothing.
        std::function<bool()> signedIn;
        std::function<std::uint64_t()> nowMs;
        /// The shown sheet and the pane read their state again.
        std::function<void()> refresh;
        std::function<void()> relayout;
        /// The share layer shows the folder's sheet.
        std::function<bool()> sheetShown;
        /// The run is about to be replaced: whatever shows its model lets go of it.
        std::function<void()> releaseRun;
        /// A member or the collection got an outcome.
        std::function<void()> noteFolder;
        /// Empty: the system's time in ms since 1970, for member file names and the sweep.
        std::function<std::int64_t()> wallClockMs;
    };

    FolderShareRun(Env environment, std::string dataFolder, juce::ThreadPool& pool, const std::atomic<bool>& closing);
    ~FolderShareRun();
    FolderShareRun(const FolderShareRun&) = delete;
    FolderShareRun& operator=(const FolderShareRun&) = delete;

    FolderRun* run() const noexcept { return current.get(); }

    /// Makes a new run in setup for the folder unless one is sending; false without a folder.
    bool openFolder(const std::string& folder);
    void listFolder(const std::string& folder, bool withSubfolders);
    void startRun();
    void stopRun();
    void advanceRun();
    /// Takes up a saved run; true once there is nothing (more) to do.
    bool resumeRun();
    /// The first call sweeps stale member files; every call resumes until settled, then advances.
    void tick();

    std::string folderSharePath() const;
    std::string memberFolder() const;
    std::string lockPath() const;

private:
    using Weak = std::weak_ptr<int>;

    bool acquireLock();
    void releaseLock();
    void replaceRun(std::unique_ptr<FolderRun> next);
    bool isCurrent(std::uint64_t number) const { return current != nullptr && current->number == number; }
    void scanFolder(std::int32_t generation);
    void createCollection(cs::CommunityHost& host);
    void startMember(std::size_t index);
    void sendMember(std::size_t index, const std::string& path, std::uint32_t descriptorVersion,
                    std::vector<float> descriptor);
    /// What a member's share came to, for the current run.
    void applyOutcome(std::size_t index, cs::ShareOutcome outcome);
    /// Nothing new starts; the members still waiting become stopped, and the run ends once the others have.
    void stopWaitingMembers();
    /// Counts the members whose shares a gone service left on their way as sending, and applies those that ended.
    void takeUpOutlivingShares();
    void saveRun();
    void sweepMemberFiles();
    void changed();
    /// As `changed`, once for all the calls until the messages queued now have run: the reads of a large folder
    /// arrive one message each, and laying the sheet out after every one would keep the message thread busy.
    void changedSoon();
    std::uint64_t now() const;
    std::int64_t wallNow() const;
    /// Runs the job on the pool and hands its result to `done` on the message thread while this object lives.
    template <typename Result>
    void onPool(std::function<Result()> job, std::function<void(Result)> done);

    Env env;
    const std::string dataFolder;
    juce::ThreadPool& pool;
    const std::atomic<bool>& closing;
    FolderLock lock;
    std::unique_ptr<FolderRun> current;
    std::uint64_t lastRunNumber = 0;
    bool resumed = false;
    bool swept = false;
    bool refreshPosted = false;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

/// The service of this process that holds the folder-share lock; null when none does.
std::atomic<const void*>& folderShareOwner();

template <typename Result>
inline void FolderShareRun::onPool(std::function<Result()> job, std::function<void(Result)> done)
{
    runOnPool<Result>(pool, alive, std::move(job), std::move(done));
}

} // namespace bt6::ui::community
