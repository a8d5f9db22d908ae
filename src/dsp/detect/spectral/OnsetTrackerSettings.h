#pragma once

#include "dsp/detect/TrackerRecords.h"
#include "dsp/detect/spectral/DrumSpectrum.h"
#include "dsp/resample/Decimator.h"

namespace bt6::dsp {

struct OnsetTrackerSettings {
    float sampleRate = 44100.0f;
    float threshold = defaultThreshold;
    float retriggerMs = 23.0f; ///< the dead time after a hit; at least 20
    float peakRatio = 0.5f;    ///< how far a peak of the onset strength must stand out

    /// Two candidates may be pending, each gets an exact onset, and the gate learns. `strictPeaks`, `queueMode` and
    /// the three checks build on this.
    bool dualCandidates = false;
    bool analysisRateOn = false; ///< the onset search follows the analysis rate instead of assuming 44.1 hz
    bool downsample = false;     ///< decimate inputs above 50 hz
    bool keepStrength = false;   ///< candidates keep the largest strength seen while they are pending

    /// Peaks are picked at the default ratio and sifted by `peakRatio` afterwards. The gate then learns from all of
    /// them, so raising the ratio removes hits without changing the verdict on the others.
    bool strictPeaks = false;
    bool queueMode = false;      ///< report hits that fall into the dead time, as not accepted
    bool alignHops = false;      ///< lay the hops on the host's timeline, so results do not depend on where play starts
    bool silenceCheck = false;   ///< accept sharp attacks right after digital silence
    bool levelCheck = false;     ///< accept weak onsets that double the level
    bool levelCheckLate = false; ///< accept quiet hits that double the level
    /// The lane plays toms: its strokes are tones, however much of a snare's wires its rings carry (see
    /// `CandidateGate::addsUnlikeLane`).
    bool playsToms = false;
    /// The drum the lane plays, where known: until the lane has accepted a stroke, in its first second of hearing, what
    /// is spread over the bands as another drum's is neither heard as the lane's level nor played (see `addsAsDrum`).
    LaneDrum drum = LaneDrum::Unknown;

    int decimationFactor() const noexcept { return downsample ? analysisDecimation(sampleRate) : 1; }
    float analysisRate() const noexcept { return sampleRate / static_cast<float>(decimationFactor()); }

    bool operator==(const OnsetTrackerSettings&) const = default;
};

/// Whether a lane that plays `drum` runs the level tests: only a kick's lane keeps the history of its strengths that
/// they read, so a lane of another drum runs none of them, in play and in the track map alike.
constexpr bool runsLevelTests(LaneDrum drum) noexcept
{
    return drum == LaneDrum::Kick;
}

} // namespace bt6::dsp
