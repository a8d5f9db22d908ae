#pragma once

#include "processor/ProcessorContext.h"

namespace bt6 {

/// Whether `setPath` is the editor's copy, in the "Unsaved" folder, of the set that the cache makes of an audio file.
bool isCachedSetOf(const std::string& audioPath, const std::string& setPath);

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

private:
    ProcessorContext& context;
    state::UnsavedSetRecord& record = context.retainedState.unsaved;
    std::string id;
    std::uint32_t changeCount = 0;
};

} // namespace bt6
