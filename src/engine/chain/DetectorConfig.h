#pragma once

#include "core/Lane.h"
#include "dsp/detect/DetectorSettings.h"
#include "dsp/detect/envelope/EnvelopeTriggerSettings.h"
#include "dsp/detect/spectral/OnsetTrackerSettings.h"
#include "engine/hits/SamplePicker.h"

namespace bt6::engine {

/// How the trigger chains are set up. The track map takes the same settings, so that it finds and aligns the hits
/// as the lanes do.
struct DetectorConfig {
    float sampleRate = 44100.0f;
    int blockSize = 4096;
    std::int64_t lookahead = 3528;
    int stretcherCount = 8;

    int decimation() const noexcept { return dsp::analysisDecimation(sampleRate); }
    float analysisRate() const noexcept { return sampleRate / static_cast<float>(decimation()); }

    /// How long before a hit's position the input lies that its window begins with: the window's length and the one
    /// sample by which the analysis signal lags. A sample belongs at `position - windowDelay() + HitMeasure::offset`.
    std::int64_t windowDelay() const noexcept { return std::int64_t{dsp::captureLength + 1} * decimation(); }

    detect::DetectorSettings detectorSettings() const noexcept
    {
        return {.sampleRate = sampleRate,
                .scaleOnsetWindows = true,
                .strictAlign = true,
                .analysisRateOn = true,
                .downsample = true};
    }

    /// With the default threshold, retrigger time and detail.
    dsp::OnsetTrackerSettings trackerSettings() const noexcept
    {
        return {.sampleRate = sampleRate,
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

    /// The same, for the lane `lane`: told whether it plays toms and which drum it plays.
    dsp::OnsetTrackerSettings laneTrackerSettings(int lane) const noexcept
    {
        auto settings = trackerSettings();
        settings.playsToms = lane == core::lanes::Toms;
        settings.drum = dsp::drumOfLane(lane);
        return settings;
    }

    dsp::EnvelopeTriggerSettings envelopeSettings(int drumClass) const noexcept
    {
        return {.sampleRate = sampleRate,
                .measureLength = static_cast<int>(lookahead),
                .drumType = drumClass,
                .longWindow = true,
                .downsample = true,
                .armWithoutThreshold = true};
    }
};

/// The picker with which a chain starts. Each stream of one seed draws its own sequence.
constexpr PickerState seededPicker(std::uint64_t seed, std::uint64_t stream) noexcept
{
    return {.rng = dsp::Rng::pcg(seed, 2 * stream + 1)};
}

} // namespace bt6::engine
