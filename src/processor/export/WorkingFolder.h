#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

namespace bt6::standalone {

enum class WorkspaceCode : std::uint8_t { Ok, NoAudio, NoSpace, NoFolder, NoWorkingFile, WriteFailed, ReadFailed };

/// How work in the working folder went, worded for the user.
struct WorkspaceOutcome {
    WorkspaceCode code = WorkspaceCode::Ok;
    std::string title;
    std::string detail;
    std::int64_t bytesNeeded = 0;
    std::int64_t bytesFree = 0;

    bool ok() const noexcept { return code == WorkspaceCode::Ok; }
};

WorkspaceOutcome workspaceOutcome(WorkspaceCode code);

/// The working space for an export of this many frames (track, latency and tail), with its margin.
std::int64_t workspaceBytesFor(std::int64_t frames) noexcept;

/// A private folder below "Workspace" in the data folder, deleted with the object. Its name and a stamp inside
/// it tell which process owns it, so that what a crash leaves behind can be swept. One thread at a time.
class WorkingFolder {
public:
    WorkingFolder() = default;
    ~WorkingFolder() { release(); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    /// Releases the folder held, then makes a new one if the volume has the room.
    WorkspaceOutcome create(std::int64_t bytesNeeded);
    void release();

    const juce::File& folder() const noexcept { return held; }
    juce::File exportWorkingFile() const { return held.getChildFile("export.f32.wav"); }

private:
    juce::File held;
};

struct SweepCounts {
    int seen = 0;
    int removed = 0;
    int kept = 0;

    bool operator==(const SweepCounts&) const = default;
};

/// Removes the working folders of processes that have ended. Without `isProcessAlive` it asks the system.
SweepCounts sweepStaleWorkFolders(const std::function<bool(std::int64_t processId)>& isProcessAlive = {});

} // namespace bt6::standalone
