#pragma once

#include "ui/qubedit/logic/UnsavedSnapshots.h"

namespace bt6 {
class Brontal6AudioProcessor;
}

namespace bt6::ui::editor {

/// What the editor on a lane knew of it when it opened.
struct SnapshotLane {
    int lane = 0;
    std::string audioPath; ///< the audio file that the lane plays through the editor's copy, or empty
    std::string copyPath;  ///< that copy, or empty
    std::string workingFile; ///< the lane's working copy as the editor reopened it, or empty
};

/// The name that a snapshot of `job` gets in the instance's "Unsaved" folder: the job's series and its edit count on
/// top of the number of the working copy that the editor reopened.
std::string snapshotTarget(const std::string& instanceFolder, const qubedit::logic::SnapshotJob& job,
                           const std::string& workingFile);

/// Message thread. Under the state lock, writes the set editor's unsaved work on the processor's worker and records it
/// on the processor's side, so that the record is kept also when the editor's window has closed meanwhile. The lane
/// plays the new copy when it plays the set that the work began from. `done` gets the written path, or an empty one,
/// unless the processor has gone.
void writeUnsavedSnapshot(Brontal6AudioProcessor&, const SnapshotLane&, qubedit::logic::SnapshotJob,
                          std::function<void(std::string)> done);

} // namespace bt6::ui::editor
