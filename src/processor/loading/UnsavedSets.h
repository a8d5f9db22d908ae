#pragma once

#include "processor/ProcessorContext.h"

namespace bt6 {

/// Whether `setPath` is the editor's copy, in the "Unsaved" folder, of the set that the cache makes of an audio file.
bool isCachedSetOf(const std::string& audioPath, const std::string& setPath);

/// A snapshot of the set editor's work that a worker has written, as the processor keeps it.
struct WrittenSnapshot {
    int lane = 0;
    std::string path;   ///< empty when the write failed
    std::string source; ///< the set that the work began from
    int kind = 0;
    std::uint64_t editCount = 0;
    std::uint32_t generation = 0; ///< `discardGeneration` when the job was handed over
    std::string laneWorkingFile;  ///< the lane's working file as the editor opened it
};

/// This instance's share of the "Unsaved" folder: the editor's working copies and the sets made of dropped files.
/// The record of them is `retainedState.unsaved`. Under the state lock.
class UnsavedSets {
public:
    explicit UnsavedSets(ProcessorContext& shared) : context(shared) {}

    /// Sixteen hexadecimal digits, which name the instance's folder.
    const std::string& instanceId();

    /// A state that carries this instance's id may be a duplicate's, which must not share the folder.
    void leaveFolderTo(const std::string& restoredId);

    /// Whether the record has a working copy for the lane, be its file still there or not.
    bool hasSnapshotFor(int lane) const;

    /// The working copy that stands for the lane's set; empty when there is none.
    std::string unsavedQubPathForLane(int lane) const;

    /// Deletes the files "<stem>-*.qub" and forgets the lane's working copy. Returns how many files went.
    int discardUnsavedQubs(int lane, const std::string& stem);

    /// The user has put another set into the lane.
    void forgetSnapshotUnless(int lane, const std::string& loadedPath);

    /// Counts every discard, so that a snapshot that was being written meanwhile is known to be stale.
    std::uint32_t discardGeneration() const noexcept { return changeCount; }

    /// Makes a written snapshot the lane's working copy, and deletes the copies that it replaces, but never one that
    /// stands for another lane's work. A stale snapshot is deleted instead. Returns whether the record took it.
    bool recordSnapshot(const WrittenSnapshot&);

    /// The editor's flag that it holds edits of the lane that no snapshot has yet.
    void setLaneDirty(int lane, bool dirty);
    bool isLaneDirty(int lane) const { return core::isLane(lane) && laneDirty[lane]; }

    /// Snapshots of the lane that are being written; they count as unsaved work before they are recorded.
    void snapshotStarted(int lane);
    void snapshotEnded(int lane);
    bool isSnapshotPending(int lane) const { return core::isLane(lane) && pendingSnapshots[lane] > 0; }
    /// The snapshots that are being written will be deleted as they arrive.
    void dropPendingSnapshots() { ++changeCount; }

private:
    /// The first snapshot after the editor reopened a working copy ends that copy's older siblings.
    void dropOlderOfSeries(const WrittenSnapshot&);

    ProcessorContext& context;
    state::UnsavedSetRecord& record = context.retainedState.unsaved;
    std::string id;
    std::uint32_t changeCount = 0;
    core::PerLane<bool> laneDirty{};
    core::PerLane<int> pendingSnapshots{};
};

} // namespace bt6
