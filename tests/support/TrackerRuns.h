#pragma once

#include "dsp/detect/TriggerDetector.h"
#include "dsp/detect/EnvelopeTrigger.h"
#include "dsp/detect/OnsetTracker.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

// Runs a tracker over a whole mono track, as a lane would.

namespace bt6::test {

/// The least gap between hits that a lane starts out with.
inline constexpr float laneRetriggerMs = 42.0f;

/// The spectral tracker with every refinement switched on.
inline dsp::OnsetTrackerSettings fullTracker(double rate, float threshold)
{
    return {.sampleRate = static_cast<float>(rate),
            .threshold = threshold,
            .retriggerMs = laneRetriggerMs,
            .dualCandidates = true,
            .analysisRateOn = true,
            .downsample = true,
            .keepStrength = true,
            .strictPeaks = true,
            .queueMode = true,
            .alignHops = true,
            .silenceCheck = true,
            .levelCheck = true,
            .levelCheckLate = true};
}

/// The envelope trigger as in live mode, with 2 ms to measure a hit.
inline dsp::EnvelopeTriggerSettings liveTrigger(double rate, int lane, float threshold)
{
    return {.sampleRate = static_cast<float>(rate),
            .measureLength = static_cast<int>(rate * 88 / 44100),
            .drumType = lane,
            .threshold = threshold,
            .retriggerMs = laneRetriggerMs,
            .longWindow = true,
            .downsample = true,
            .armWithoutThreshold = true};
}

inline detect::DetectorSettings fullDetector(double rate)
{
    return {.sampleRate = static_cast<float>(rate),
            .scaleOnsetWindows = true,
            .strictAlign = true,
            .analysisRateOn = true,
            .downsample = true};
}

/// A capture that outlives its block.
struct Capture : dsp::CaptureRecord {
    Capture(const dsp::CaptureRecord& record, int decimation)
        : dsp::CaptureRecord(record), samples(record.window.begin(), record.window.end()),
          reached(record.reach.begin(), record.reach.end()),
          start(record.position - decimation * (dsp::captureLength + 1)), onset(start + decimation * record.onsetIndex)
    {
        window = reach = {};
    }

    std::vector<float> samples;
    std::vector<float> reached; ///< the window and the past before it that the tracker kept
    /// Frames of the track, with the analysis signal's lag of one sample taken out.
    std::int64_t start;
    std::int64_t onset;
};

struct TrackerRun {
    std::vector<dsp::HopRecord> hops;
    std::vector<Capture> accepted;
    std::vector<Capture> rejected;
    std::vector<dsp::TriggerHit> hits;
    std::vector<dsp::LevelResult> levels;

    template <typename Result>
    void collect(const Result& result, int decimation)
    {
        hops.insert(hops.end(), result.hops.begin(), result.hops.end());
        for (const auto& capture : result.captures)
            (capture.accepted ? accepted : rejected).emplace_back(capture, decimation);
    }
};

template <typename Visit>
void forEachBlock(std::span<const float> track, std::size_t blockLength, Visit visit)
{
    for (std::size_t start = 0; start < track.size(); start += blockLength)
        visit(static_cast<std::int64_t>(start), track.subspan(start, std::min(blockLength, track.size() - start)));
}

/// The level tests run in a tracker of no lane in particular; one of a lane, told which drum it plays or that it plays
/// toms, runs them only where that lane does.
inline void armLevelTests(dsp::OnsetTracker& tracker)
{
    const auto& settings = tracker.settings();
    const bool ofLane = settings.playsToms || settings.drum != dsp::LaneDrum::Unknown;
    tracker.levelTestsOn = true;
    tracker.levelHistoryOn = ofLane ? dsp::runsLevelTests(settings.drum) : true;
}

/// `hostStart` is the host's position of the track's first frame. With `toldOfSilence`, a block of +0 is said to be
/// so, as a lane that has scanned its input says.
inline TrackerRun runTracker(const dsp::OnsetTrackerSettings& settings, std::span<const float> track,
                             int blockLength = 512, std::int64_t hostStart = 0, bool toldOfSilence = false)
{
    dsp::OnsetTracker tracker;
    tracker.prepare(settings, blockLength);
    armLevelTests(tracker);

    TrackerRun run;
    forEachBlock(track, blockLength, [&](std::int64_t start, std::span<const float> block) {
        tracker.advance(start, hostStart + start);
        const bool silent = toldOfSilence && std::ranges::all_of(block, [](float sample) {
            return std::bit_cast<std::uint32_t>(sample) == 0;
        });
        run.collect(tracker.scan(block, block, silent), settings.decimationFactor());
    });
    return run;
}

/// The same over a stereo track whose channels are of equal length.
inline TrackerRun runTracker(const dsp::OnsetTrackerSettings& settings, std::span<const float> left,
                             std::span<const float> right, int blockLength = 512)
{
    dsp::OnsetTracker tracker;
    tracker.prepare(settings, blockLength);
    armLevelTests(tracker);

    TrackerRun run;
    forEachBlock(left, blockLength, [&](std::int64_t start, std::span<const float> block) {
        tracker.advance(start, start);
        run.collect(tracker.scan(block, right.subspan(static_cast<std::size_t>(start), block.size()), false),
                    settings.decimationFactor());
    });
    return run;
}

inline TrackerRun runTrigger(const dsp::EnvelopeTriggerSettings& settings, std::span<const float> track,
                             int blockLength = 512, bool useRms = false)
{
    dsp::EnvelopeTrigger trigger;
    trigger.prepare(settings, blockLength);
    trigger.useRms = useRms;

    TrackerRun run;
    forEachBlock(track, blockLength, [&](std::int64_t start, std::span<const float> block) {
        trigger.advance(start);
        const auto result = trigger.process(block, block);
        run.collect(result, settings.downsample ? dsp::analysisDecimation(settings.sampleRate) : 1);
        run.hits.insert(run.hits.end(), result.hits.begin(), result.hits.end());
        run.levels.insert(run.levels.end(), result.levels.begin(), result.levels.end());
    });
    return run;
}

/// Teaches the detector a mono sample at its input rate.
inline detect::ReferenceInfo learnMono(detect::Al6& detector, int index, std::span<const float> sample)
{
    std::vector<float> stereo;
    const std::size_t headFrames = detector.decimationFactor() * detect::Al6::headLength;
    for (const float frame : sample.first(std::min(sample.size(), headFrames)))
        stereo.insert(stereo.end(), 2, frame);
    return detector.learnReference(index, stereo, false);
}

} // namespace bt6::test
