/*
 * Saves a lane's unsaved edits to a numbered file without holding up the message thread.
 * writeUnsavedSnapshot() fixes the destination and marks the lane as pending, a pool job writes
 * the file, and a posted callback ends the pending state and records the outcome. Only a recorded
 * outcome reaches followSnapshot(), which may queue the file for the lane to play.
 */
#include "ui/editor/qubedit/SnapshotWriting.h"

#include "core/log/Log.h"
#include "platform/PathText.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/Loadout.h"
#include "state/UnsavedFolder.h"
#include "ui/qubedit/logic/SaveLocations.h"

namespace bt6::ui::editor {
namespace {

constexpr std::uint16_t traceFollowedSnapshot = 3078;
constexpr std::uint64_t largestCarriedNumber = 100'000'000'000'000'000ull;

/// Under the state lock. The lane plays the new copy if it plays the set that the work began from.
void followSnapshot(Loadout& loadout, const SnapshotLane& lane, const WrittenSnapshot& written)
{
    using qubedit::logic::samePath;
    // Work on the editor's copy of an audio file has the copy as its source, while the lane's path
    // is the audio file. With kick.wav and its copy kick.qub, a source of kick.qub is thus
    // compared as kick.wav.
    const bool fromCopy = !lane.audioPath.empty() && !lane.copyPath.empty() && samePath(written.source, lane.copyPath);
    const auto laneSource = fromCopy ? lane.audioPath : written.source;
    const auto setPath = loadout.sets.path(written.lane);
    if (setPath.empty() || !samePath(laneSource, setPath))
        return;
    // A copy that is still loading is not overtaken: the newest waits for it.
    loadout.preview.queueEditorPreview(written.lane, written.path);
    log::trace(traceFollowedSnapshot, {written.lane, static_cast<std::int64_t>(written.editCount)}, written.path);
}

} // namespace

std::string snapshotTarget(const std::string& instanceFolder, const qubedit::logic::SnapshotJob& job,
                           const std::string& workingFile)
{
    // Numbers go on from the reopened copy: 40 carried and 3 edits give 43. A carried number above
    // the cap counts as 0, which keeps the sum far from the 64-bit limit.
    auto carried = workingFile.empty() ? 0 : qubedit::logic::snapshotSequence(workingFile);
    if (carried > largestCarriedNumber)
        carried = 0;
    return fs::joinPath(instanceFolder, qubedit::logic::snapshotFileName(job.key, job.editCount + carried));
}

void writeUnsavedSnapshot(Brontal6AudioProcessor& processor, const SnapshotLane& lane,
                          qubedit::logic::SnapshotJob job, std::function<void(std::string)> done)
{
    auto& context = processor.context();
    auto& unsaved = processor.loadout().unsaved;
    const auto folder = unsavedSubfolder(unsaved.instanceId()).getFullPathName().toStdString();
    job.destination = snapshotTarget(folder, job, lane.workingFile);

    // These fields are copied before the job is moved away below. The discard generation is the
    // one at the start, not at the end of the write.
    WrittenSnapshot outcome{.lane = lane.lane,
                            .source = job.sourcePath,
                            .kind = job.currentKind,
                            .editCount = job.editCount,
                            .generation = unsaved.discardGeneration(),
                            .laneWorkingFile = lane.workingFile};
    unsaved.snapshotStarted(lane.lane);
    // The lambda holds the job by pointer, so copying the lambda does not copy the job.
    auto shared = std::make_shared<qubedit::logic::SnapshotJob>(std::move(job));
    context.unsavedPool.addJob([&processor, shared, lane, outcome, done = std::move(done),
                                alive = context.lifetime.token()]() mutable {
        const auto written = qubedit::logic::writeSnapshot(std::move(*shared));
        // A failed write travels on as an empty path, because the callback must still end the
        // pending state.
        outcome.path = written ? *written : std::string();
        core::postIfAlive(alive, [&processor, lane, outcome, done = std::move(done)] {
            {
                const juce::ScopedLock locked(processor.context().stateLock);
                auto& loadout = processor.loadout();
                // Runs for failed writes too: a lane left pending would make the editor's opening
                // on another lane ask about it again and again.
                loadout.unsaved.snapshotEnded(lane.lane);
                if (loadout.unsaved.recordSnapshot(outcome))
                    followSnapshot(loadout, lane, outcome);
            }
            // Called after the lock's scope has ended, so `done` does not run under the state
            // lock.
            if (done)
                done(outcome.path);
        });
    });
}

} // namespace bt6::ui::editor
