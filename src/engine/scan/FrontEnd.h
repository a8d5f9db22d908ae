#pragma once

#include "dsp/detect/EnvelopeTrigger.h"
#include "dsp/detect/OnsetTracker.h"
#include "engine/StereoSpan.h"
#include "engine/chain/DetectorConfig.h"
#include "engine/scan/LaneAnalysis.h"

#include <atomic>

namespace bt6::engine {

/// Listens to a lane with one of the two trackers, and puts what it finds on the lane's clock.
/// Audio thread. Or another thread while that is held out. Exceptions say so.
class FrontEnd {
public:
    /// Valid until the next `run`.
    struct Result {
        LaneAnalysis analysis;
        std::span<const dsp::TriggerHit> events;  ///< of the envelope trigger; they count from `analysis.hopOrigin`
        std::span<const dsp::LevelResult> levels; ///< likewise
    };

    /// Not the audio thread. Starts with the spectral tracker, told whether `lane` plays toms.
    void prepare(const DetectorConfig& newConfig, int lane);
    /// Not the audio thread. The envelope trigger starts afresh each time that it is chosen.
    void setPreChainMode(bool useEnvelopeTrigger, std::int64_t lookahead, int drumClass);
    bool usesEnvelopeTrigger() const noexcept { return envelopeOn; }

    void applySettings(const DetectParams& params) noexcept;
    void reset() noexcept;
    /// `reset` where playback jumps while it goes on (see `dsp::OnsetTracker::jump`).
    void jump() noexcept;
    /// The same sound goes on at another place of the timeline.
    void reprime() noexcept;
    /// See `dsp::OnsetTracker::hearAnew`.
    void hearAnew() noexcept
    {
        if (!envelopeOn)
            spectral.hearAnew();
    }

    /// `gridOrigin` is the block's position on the host's timeline, for laying the hops on it; -1 for none.
    /// `inputSilent`: the input is known to be +0 throughout.
    Result run(ConstStereoSpan input, std::int64_t blockStart, std::int64_t gridOrigin,
               bool inputSilent = false) noexcept;

    /// How many frames after its place on the lane's clock a sample of the analysis signal arrives: below the input
    /// rate, the low-pass needs that much of the input past it. Both trackers decimate alike.
    int analysisTrail() const noexcept { return config.decimation() > 1 ? spectral.filterDelay() : 0; }

    /// Any thread. The spectral tracker's settings as they stand.
    dsp::OnsetTrackerSettings trackerSettings() const noexcept;

private:
    void applyDetection() noexcept;
    LaneAnalysis describe(dsp::AnalysisStream::Block block, std::int64_t gridOffset,
                          std::span<const dsp::HopRecord> hops, std::span<const dsp::CaptureRecord> captures) noexcept;

    DetectorConfig config;
    dsp::OnsetTracker spectral;
    dsp::EnvelopeTrigger envelope;
    bool envelopeOn = false;

    std::atomic<float> sampleRate{44100.0f};
    std::atomic<float> floorOverride{-1.0f};
    std::atomic<float> retriggerOverrideMs{-1.0f};
    std::atomic<float> detailOverride{-1.0f};

    std::optional<std::int64_t> originPos;
    std::optional<std::int64_t> heardSince;
    std::int64_t nextBlockStart = 0;
    std::vector<OnsetRecord> onsets;
};

} // namespace bt6::engine
