#pragma once

#include "dsp/mix/DualDelay.h"
#include "dsp/strip/MeterHistory.h"
#include "engine/mix/KitFallback.h"
#include "engine/mix/LaneChannel.h"
#include "engine/mix/OriginalComparison.h"
#include "engine/mix/OutputFade.h"
#include "engine/params/EngineParamBlock.h"

#include <atomic>
#include <optional>

namespace bt6::engine {

/// The engine's outputs for one segment.
struct BusSet {
    StereoSpan mainOut;
    core::PerLane<StereoSpan> laneDirect; ///< absent where the host has no output for the lane
};

/// The original signal, and whether it is known to be +0.
struct MixInput {
    ConstStereoSpan signal;
    bool silent = false;
    bool awaitsAudio = false; ///< see `LaneInputSet::awaitsAudio`
};

/// One lane as the mixer gets it.
struct LaneFeed {
    StereoSpan rendered; ///< the mixer works on it in place
    ConstStereoSpan input;
    bool hasInstrument = false;
    bool fed = false;
    float blend = 1.0f;
    bool silent = false; ///< `rendered` is known to be +0
};

/// Mixes the six lanes into the main and the direct outputs, stands the delayed input in for them when there is
/// nothing to play, and ends with the master level and the meters. Audio thread, unless stated.
class BusMixer {
public:
    /// Not the audio thread.
    void prepare(double rate, int blockSize);
    /// Not the audio thread. Lines the input up with lanes that lag by `frames`.
    void setLatency(std::int64_t frames);

    void configure(const GlobalParams& params) noexcept;
    /// The lane that is heard alone, whatever is muted or soloed.
    void setAuditionLane(std::optional<std::size_t> lane) noexcept;
    /// Ducks the lanes and the dry signal for another instance's hit.
    void duck(int offset, float level) noexcept;

    /// Forgets the input and any duck, and puts every gain at its target.
    void settle() noexcept;

    void mix(const core::PerLane<LaneFeed>& feeds, MixInput input, bool kitMode, const BusSet& out) noexcept;
    /// Whether the last block left all of `main` at +0.
    bool leftSilence(ConstStereoSpan main) const noexcept { return covers(silentMain, main); }
    /// Whether the last block left all of a lane's `rendered` block at +0, where the lane renders into it again.
    bool leftRenderSilent(std::size_t lane, ConstStereoSpan rendered) const noexcept
    {
        return covers(silentRender[lane], rendered);
    }

    /// @name For the kit pipeline, between blocks
    /// @{
    dsp::LinearRamp& laneOutRamp(int lane) noexcept { return channels[static_cast<std::size_t>(lane)].outRamp; }
    OutputFade& outputFade() noexcept { return fade; }
    KitFallback& kitFallback() noexcept { return fallback; }
    float masterGain() const noexcept { return masterRamp.current(); }
    /// @}

    /// @name Any thread.
    /// @{

    /// The main output's falling peak meter; 0 is the left channel.
    float peak(std::size_t channel) const noexcept { return peaks[channel].load(std::memory_order_relaxed); }
    const dsp::ColumnMeter<1>& peakHistory() const noexcept { return history; }
    /// @}

private:
    void retargetMuteRamps() noexcept;
    bool delayInput(MixInput input, StereoSpan dry) noexcept;
    std::span<const float> advanceDryFade(bool anyLaneActive, int frames) noexcept;
    bool mixLanes(const core::PerLane<LaneFeed>& feeds, std::span<const float> dryShares, const BusSet& out) noexcept;
    void addDry(ConstStereoSpan dry, std::span<const float> dryShares, StereoSpan out) noexcept;
    void applyKitFallback(const core::PerLane<LaneFeed>& feeds, ConstStereoSpan dry, bool awaitsAudio,
                          const BusSet& out) noexcept;
    void applyOutputFade(const BusSet& out) noexcept;
    void meter(ConstStereoSpan out, bool knownSilent) noexcept;
    void noteDucking(int frames) noexcept;
    void scaleDirectOutputs(const BusSet& out, std::span<const float> gains) noexcept;
    /// Whether the lane's direct output was left silent over at least `direct`, and has not been written since.
    bool stayedSilent(std::size_t lane, StereoSpan direct) const noexcept { return covers(silentDirect[lane], direct); }
    /// Whether `view` lies at the start of what `known` spans.
    static bool covers(ConstStereoSpan known, ConstStereoSpan view) noexcept
    {
        return view.left.data() == known.left.data() && view.right.data() == known.right.data() &&
               view.frames() <= known.frames();
    }

    double sampleRate = 44100.0;
    GlobalParams globals;
    std::optional<std::size_t> auditionLane;
    core::PerLane<LaneChannel> channels;

    dsp::DualDelay inputDelay;
    StereoBuffer delayedInput;
    std::int64_t delayedInputZeroFrames = 0; ///< of the first frames of `delayedInput`, those known to hold +0
    StereoBuffer scratch;
    std::vector<float> frameGains;
    DuckEnvelope mainDuck;
    int dryFadeLength = 1;
    std::optional<int> dryFadePosition; ///< none until the first segment, which jumps

    KitFallback fallback;
    OutputFade fade;
    dsp::LinearRamp masterRamp;
    OriginalComparison comparison;

    core::PerLane<StereoSpan> silentDirect; ///< what each lane's direct output last cleared, until it is written
    StereoSpan silentMain;                  ///< the main output that the last block left at +0
    core::PerLane<StereoSpan> silentRender; ///< each lane's rendered block, where the last block left it at +0

    std::array<std::atomic<float>, 2> peaks{};
    dsp::ColumnMeter<1> history;
    std::int64_t duckingHold = 0;
    std::atomic<bool> ducking{false};
};

} // namespace bt6::engine
