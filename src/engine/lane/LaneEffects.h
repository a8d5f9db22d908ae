#pragma once

#include "dsp/mix/BlendMixer.h"
#include "dsp/mix/DualDelay.h"
#include "dsp/reverb/MorphStage.h"
#include "dsp/strip/BlockLevel.h"
#include "dsp/strip/HitGate.h"
#include "dsp/strip/MeterHistory.h"
#include "engine/StereoSpan.h"
#include "engine/chain/DetectorConfig.h"
#include "engine/hits/HitRecord.h"
#include "engine/lane/LaneMeters.h"
#include "engine/params/LaneParams.h"

namespace bt6::engine {

/// The signal path of a lane around its voices: gate, EQ and shaper ahead of detection; then stealth, the blend with
/// the original, morph, reverb and the rest of the strip. Audio thread, or another while that is held out.
class LaneEffects {
public:
    /// Not the audio thread.
    void prepare(const DetectorConfig& config, int laneIndex);
    /// Not the audio thread.
    void setLookahead(std::int64_t frames);

    void configure(const LaneParams& params) noexcept;
    /// Drops the original that is on its way, and every tail.
    void reset() noexcept;
    void clearTails() noexcept;
    /// Brings the strip to rest, with its gains at their targets.
    void restartStrip() noexcept
    {
        strip.setSampleRate(sampleRate);
        blendGlide.snapTo(blendGlide.target());
        preChainRest.forget();
        postChainRest.forget();
    }

    /// Returns what the lane is to detect on. While `tap` is set, that point of the chain is heard in place of the
    /// lane.
    /// `knownSilent` spares the scan of an input that is known to be +0.
    ConstStereoSpan processInput(ConstStereoSpan input, dsp::TapPoint tap, bool knownSilent = false) noexcept;
    /// After `processInput`: whether what it returned is known to be +0 throughout.
    bool leftSilence() const noexcept { return processedSilent; }

    /// After `processInput`: turns the lane's voices into its output, in place. `voicesSilent` says that the voices
    /// are +0; returns whether the output is known to be.
    bool processOutput(StereoSpan signal, std::span<const HitRecord> hits, bool voicesAlone,
                       bool voicesSilent = false) noexcept;

    /// In place of both, for a lane without an instrument. Keeps the path ready, at no cost once it has come to rest.
    /// `knownSilent` spares the scan of an input that is silence by construction.
    void idle(ConstStereoSpan input, bool knownSilent = false) noexcept
    {
        // At rest on silence, with no level to decay and no display to feed, nothing changes.
        if (atRest && knownSilent && !watched && !history.isRead() &&
            meters.level.load(std::memory_order_relaxed) == 0.0f) {
            preChainRest.forget();
            postChainRest.forget();
            return;
        }
        idleFully(input, knownSilent);
    }

    dsp::HitGate stealth;
    reverb::MorphStage morph;
    reverb::ConvolutionReverb reverb;
    dsp::MeterHistory history;
    LaneMeters meters;

private:
    /// Follows a stage through blocks of +0 that it turns into +0. Once such a block ends in the state that the one
    /// before it ended in, the next block of +0 of the same length would repeat it, output and state alike.
    template <typename State>
    struct SilentRepeat {
        std::optional<State> last;
        int frames = 0;
        bool repeats = false;

        void forget() noexcept
        {
            last.reset();
            repeats = false;
        }
        bool holds(int blockFrames) const noexcept { return repeats && frames == blockFrames; }
        /// Whether the last block noted, since the last `forget`, came out as +0.
        bool leftSilence() const noexcept { return last.has_value(); }
        void note(const State& state, ConstStereoSpan output) noexcept
        {
            if (!dsp::isPositiveZero(output.left) || !dsp::isPositiveZero(output.right))
                return forget();
            repeats = last == state;
            last = state;
            frames = output.frames();
        }
    };

    void idleFully(ConstStereoSpan input, bool knownSilent) noexcept;
    bool isQuiet(ConstStereoSpan input, bool knownSilent = false) const noexcept;
    /// Whether the strip left the signal +0; `silent` says that it came in so.
    bool processPost(StereoSpan signal, bool silent) noexcept;
    /// `silent` says that both are +0.
    void delayOriginal(ConstStereoSpan original, ConstStereoSpan auditioned, bool silent) noexcept;
    /// True when the reverb left the signal as it was.
    bool addReverb(StereoSpan signal) noexcept;
    /// Feeds the history over this block only if a display reads it.
    void watchHistory() noexcept;
    void measure(std::atomic<float>& meter, ConstStereoSpan signal) noexcept;
    void followLevel(float peak) noexcept;
    void wake() noexcept;

    double sampleRate = 44100.0;
    dsp::ChannelStrip strip;
    BlendMixer blender;
    /// The blend in force; a change glides over the engine's switching time.
    dsp::LinearRamp blendGlide{1.0f};
    bool blendSnaps = true;
    bool reverbHeard = false;

    StereoBuffer work;
    StereoBuffer dry;
    StereoBuffer audition;
    std::vector<float> gateKey;
    std::vector<float> shaperGains;
    dsp::DualDelay dryDelay;
    dsp::DualDelay auditionDelay;
    dsp::LinearRamp auditionShare{0.0f};
    bool auditionSnaps = true;
    /// How many of the first frames of `work` hold the +0 that the pre-chain left there.
    std::int64_t workZeroFrames = 0;
    /// Of `dry` and `audition`: how many of the first frames hold the +0 that a delay line wrote there.
    std::int64_t dryZeroFrames = 0;
    std::int64_t auditionZeroFrames = 0;

    SilentRepeat<dsp::ChannelStrip::PreChainState> preChainRest;
    SilentRepeat<dsp::ChannelStrip::PostChainState> postChainRest;
    std::int64_t silentFrames = 0;
    std::optional<dsp::ChannelStrip::State> lastSilentState;
    bool atRest = false;
    bool watched = false;
    bool processedSilent = false; ///< the last input processed came out +0
    bool originalSilent = false;  ///< the delayed original of the block is +0
};

} // namespace bt6::engine
