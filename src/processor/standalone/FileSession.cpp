/*
 * Tracks the one job that the user waits for, keeps the loaded audio at the session's rate and
 * builds the settings that a lane is analysed with. A job goes from beginJob, through signals
 * shared with its thread, to endJob, whose answer tells the finishing code whether it may still
 * change the session. loaded.sessionRate must state the rate of the player's audio, since the
 * mismatch test, the conversion and the validity of results rest on it.
 */
#include "processor/standalone/FileSession.h"

#include "dsp/resample/WholeBufferConversion.h"
#include "map/analysis/LaneRender.h"
#include "processor/settings/StartupSettings.h"
#include "sources/instrument/Instrument.h"

namespace bt6 {
namespace {

// Rates this close count as equal in sourceRateDiffers and followSessionRate alike, so the two
// agree on whether a conversion is due.
constexpr double rateToleranceHz = 1e-6;

/// The lane model's number for a kind of drum.
int modelClassOf(const engine::InstrumentPtr& instrument)
{
    switch (instrument ? instrument->drumType : lib::DrumType::Unknown) {
    case lib::DrumType::Cymbal: return 0;
    case lib::DrumType::HiHat: return 1;
    case lib::DrumType::Kick: return 2;
    case lib::DrumType::Snare: return 3;
    case lib::DrumType::Tom: return 4;
    default: return -1;
    }
}

} // namespace

JobHandle FileSession::beginJob(JobStage first, const juce::String& label)
{
    // Tested before `current` is replaced: a job that takes over from another keeps the first
    // one's start time, so elapsedMs covers the whole wait.
    if (!isBusy())
        busyStartMs = context.clock.nowMillis();
    cancelJob();
    // The comparison adds 1 for a stage before Exporting and 0 from Exporting on, so an export
    // leaves generation() as it was.
    jobCount += first < JobStage::Exporting;
    busyLabel = label;
    return current = std::make_shared<JobSignals>(first);
}

bool FileSession::endJob(const JobHandle& job)
{
    // Compares the handles, not the cancel flag: a cancelled job that is still current ends here
    // with true, and its caller has to look at `cancel` itself.
    if (job != current)
        return false;
    current.reset();
    return true;
}

void FileSession::cancelJob() noexcept
{
    // The job stays current, and isBusy() true, until its own completion reaches endJob.
    if (current)
        current->cancel = true;
}

StandaloneFileStatus FileSession::status() const
{
    StandaloneFileStatus now{.filePresent = length() > 0,
                             .exportReady = standaloneResultCurrent(),
                             .busy = isBusy() && !isExporting(),
                             .exporting = isExporting(),
                             .playing = player.status().playing,
                             .fileName = loaded.file.getFileName(),
                             .rateMismatch = sourceRateDiffers(),
                             .kitResultPresent = loaded.kitResultPresent,
                             .fileNotice = loaded.notice,
                             .fileSerial = filesInstalled};
    if (current) {
        now.state = current->stage;
        now.progress = current->progress;
        now.busyLabel = busyLabel;
        now.elapsedMs = static_cast<int>(context.clock.nowMillis() - busyStartMs);
        now.stopping = current->cancel;
    }
    return now;
}

bool FileSession::sourceRateDiffers() const noexcept
{
    return length() > 0 && std::abs(context.usableSampleRate() - loaded.sessionRate) > rateToleranceHz;
}

bool FileSession::followSessionRate(double sessionRate)
{
    const auto audio = player.audio();
    // The negated comparison turns away NaN as well as zero and negative rates.
    if (!audio || !(sessionRate > 0.0) || std::abs(sessionRate - loaded.sessionRate) <= rateToleranceHz)
        return false;

    // Without the memory for both, the file stays as it was loaded, and the export asks for it to be loaded again.
    std::shared_ptr<juce::AudioBuffer<float>> converted;
    try {
        converted = std::make_shared<juce::AudioBuffer<float>>();
        if (!dsp::resampleWholeBuffer(*audio, loaded.sessionRate, sessionRate, *converted))
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Taken before the swap, as the position counts samples of the old audio.
    const auto was = player.status();
    {
        const juce::ScopedLock block(context.audioLock());
        player.install(std::move(converted));
    }
    // The same moment at the new rate: sample 44100 at 44100 Hz becomes sample 48000 at 48000 Hz.
    player.seek(static_cast<std::int64_t>(std::round(static_cast<double>(was.position) * sessionRate /
                                                     loaded.sessionRate)));
    if (was.playing)
        player.rewindAtEnd();
    // Set after the seek, which still divides by the old rate.
    loaded.sessionRate = sessionRate;
    return true;
}

bool FileSession::standaloneResultCurrent() const noexcept
{
    return !sourceRateDiffers() && (context.isKitInputMode() ? loaded.kitResultPresent : loaded.analysed);
}

int FileSession::editLane() const noexcept
{
    return loadout.modes.inputModeIsAllLanes() ? loadout.modes.singleLane() : context.currentLane.load();
}

map::AnalysisInput FileSession::laneAnalysisInput(int lane) const
{
    return laneAnalysisInput(lane, context.map.store.trackMap.profile());
}

map::AnalysisInput FileSession::laneAnalysisInput(int lane, const engine::EnvelopeSettings& profile) const
{
    const auto config = context.map.port.detectorConfig();

    map::AnalysisInput input{.detect = config.laneTrackerSettings(lane),
                             .hatThreshold =
                                 settings::clampAutoHatThreshold(loadout.sync.readEngineSettings().autoHhThreshold),
                             .preChain = context.compiler.captureParameterSnapshot(lane),
                             .collectTails = true,
                             .keepSoftTriggers = true,
                             .modelIndex = modelClassOf(context.engine.laneInstrument(lane)),
                             .onsetScaled = config.detectorSettings().scaleOnsetWindows,
                             .onsetRate = config.analysisRate()};
    // The given profile decides these values, so a file can be analysed with its own before the
    // track map holds it, as FileLoader::load does.
    input.detect.threshold = profile.threshold;
    input.detect.retriggerMs = profile.minGapMs;
    input.detect.peakRatio = engine::scaledDetail(profile.auxLevel);
    input.detect.levelCheck = input.detect.levelCheckLate = dsp::runsLevelTests(input.detect.drum);
    return input;
}

void FileSession::measureArticulations(int lane)
{
    if (loaded.analysed && player.audio() && !sourceRateDiffers() && !context.isKitInputMode())
        map::measureArticulationsInBuffer(context.map, lane, *player.audio(), laneAnalysisInput(lane));
}

void FileSession::publishTrackMap()
{
    measureArticulations(editLane());
    context.map.rebuildMap();
    context.map.syncFromProcessor();
    loadout.latency.refresh();
}

} // namespace bt6
