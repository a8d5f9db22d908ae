#pragma once

#include "engine/params/EnvelopeSettings.h"
#include "map/analysis/AnalysisInput.h"
#include "processor/Loadout.h"
#include "processor/standalone/StandaloneFileStatus.h"

namespace bt6 {

/// The longest name of one file that the file systems under the standalone take.
inline constexpr int longestNameBytes = 255;

/// What a background job and the message thread tell each other.
struct JobSignals {
    explicit JobSignals(JobStage first) : stage(first) {}

    void enter(JobStage next) noexcept
    {
        progress = 0.0;
        stage = next;
    }

    std::atomic<bool> cancel{false};
    std::atomic<JobStage> stage;
    std::atomic<double> progress{0.0};
};

using JobHandle = std::shared_ptr<JobSignals>;

/// The file that the player holds.
struct LoadedFile {
    juce::File file;
    double fileRate = 0.0;
    int channels = 0;
    double sessionRate = 0.0; ///< that it was converted to
    bool analysed = false;
    bool kitResultPresent = false;
    juce::String notice = {}; ///< what the user learns about the file once it has loaded, such as data that was missing
};

/// What the parts of the standalone workflow share: the loaded file, their one thread, and the one job at a time that
/// the user waits for. Under the state lock.
class FileSession {
public:
    FileSession(Loadout& lanes, StandaloneFilePlayer& filePlayer) : loadout(lanes), player(filePlayer) {}

    /// Overtakes the job that is running, whose waiting time goes on.
    JobHandle beginJob(JobStage first, const juce::String& label);

    /// False, and nothing happens, for a job that has been overtaken.
    bool endJob(const JobHandle& job);

    void cancelJob() noexcept;
    bool isBusy() const noexcept { return current != nullptr; }
    bool isExporting() const noexcept { return current && current->stage >= JobStage::Exporting; }

    /// Grows with every job that changes the analysis.
    std::uint64_t generation() const noexcept { return jobCount; }

    /// Fills in what concerns the job and the file.
    StandaloneFileStatus status() const;

    /// 0 without a file.
    std::int64_t length() const noexcept { return player.audio() ? player.audio()->getNumSamples() : 0; }
    bool sourceRateDiffers() const noexcept;

    /// Whether the analysis that the present input mode plays from is there.
    bool standaloneResultCurrent() const noexcept;

    /// The lane that the track map is of.
    int editLane() const noexcept;

    /// The settings with which the lane itself would detect, by the track's detection profile or by `profile`.
    map::AnalysisInput laneAnalysisInput(int lane) const;
    map::AnalysisInput laneAnalysisInput(int lane, const engine::EnvelopeSettings& profile) const;

    /// Measures, from the loaded file, what the lane measures of each of its strokes that lacks it (see
    /// `map::measureArticulations`), as a pass over the lane would have.
    void measureArticulations(int lane);

    /// Makes the engine play what the track map now holds, each stroke measured as its lane measures it.
    void publishTrackMap();

    /// Converts the loaded audio to the session's coming rate, as the track map converts its hits, so that the
    /// analysis and the export stay the file's. False when there is nothing to convert.
    bool followSessionRate(double sessionRate);

    Loadout& loadout;
    ProcessorContext& context = loadout.context;
    StandaloneFilePlayer& player;
    LoadedFile loaded;
    /// Names the loaded file's audio by its path, size and time of change when it became the track; its hit edits are
    /// kept by it. Empty before any file.
    juce::String recording;
    int filesInstalled = 0; ///< grows with every file that becomes the track
    LazyThreadPool pool{"Brontal6 Standalone"};

private:
    JobHandle current;
    juce::String busyLabel;
    double busyStartMs = 0.0;
    std::uint64_t jobCount = 0;
};

} // namespace bt6
