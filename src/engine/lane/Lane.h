#pragma once

#include "engine/capture/LaneHitEvent.h"
#include "engine/lane/LaneEffects.h"
#include "engine/lane/LaneHits.h"
#include "engine/lane/MapHitPlayer.h"
#include "engine/lane/SynthLayer.h"
#include "engine/lane/TakeShift.h"
#include "engine/plan/SegmentPlan.h"
#include "models/lanemodel/LaneModelRunner.h"

namespace bt6::engine {

/// The two detectors of a lane's own instrument, learned away from the audio thread.
struct LaneDetectors {
    detect::Al6 live;
    detect::Al6 planned;
};

/// One of the six drums, from its input to its finished output. In each segment the bank calls `detectHits`, works on
/// the hits of all lanes together, and calls `renderPlayback`.
///
/// Audio thread. Or another thread while that is held out. Exceptions say so.
class Lane {
public:
    /// How the bank wants a segment to be heard.
    struct Listening {
        bool alignToTrack = false;
        bool useLaneModel = false;
        std::optional<std::span<const ModelCandidate>> kitCandidates; ///< set while the kit model decides
        dsp::TapPoint audition = dsp::TapPoint::None;
        bool inputSilent = false; ///< the input is known to be +0
    };

    /// @name Not the audio thread.
    /// @{

    /// Leaves the lane and its stack without instruments.
    void prepare(const DetectorConfig& newConfig, int laneIndex, std::uint64_t engineSeed, SampleStreamer* streamer);
    void setLookahead(std::int64_t frames, bool useEnvelopeTrigger);
    /// The detectors are exchanged for the old ones.
    void setInstrument(const Instrument* instrument, LaneDetectors& learned);
    /// A slot that has no chain yet takes `spare`, which must have been prepared for it.
    void setSlotInstrument(int slot, const Instrument* instrument, detect::Al6& learned,
                           std::unique_ptr<SlotChain>& spare);
    static std::uint64_t seedOf(std::uint64_t engineSeed, int laneIndex) noexcept;
    /// @}

    void applyParams(const LaneParams& newParams, float autoHatChoke) noexcept;
    /// Falls silent, with a short fade of the sounding voices.
    void reset() noexcept;
    /// Falls silent as `reset` does where playback jumps while it goes on, but the hits that the lane heard before the
    /// jump and has yet to start, the stroke at the end of a host's loop among them, still start in their time.
    void jump() noexcept;
    /// Just before `jump`: the kit model's last candidates are judged on what the lane heard, and wait for their time.
    void judgeHeardCandidates(std::span<const ModelCandidate> candidates) noexcept;
    /// Just before `jump`, where the kit model's run was not heard out (`TriggerScan::breakOff`).
    void breakOffKitRun() noexcept { scan.breakOff(); }
    /// The same sound goes on at another place of the timeline.
    void resetPlayback() noexcept;
    /// The generators of the lane's sample choice, its own and each slot's, start again from their seeds.
    void restartGenerators() noexcept;
    /// The lane and its slots choose their samples from `position` on as a lane that never played before it would.
    void restartSampleChoice(std::int64_t position) noexcept;
    /// The input is, or is no longer, other audio than the recording whose polarity the lane and its stack decided
    /// (see `InputPolarity::setAside`). Only where the lane judges its polarity by itself.
    void followRecording(bool otherAudio) noexcept;
    /// The other audio was a stretch within that recording and has ended (see `InputPolarity::takeBack`).
    void returnToRecording() noexcept;
    /// The input does, or no longer does, differ from that recording, not yet convincingly (see `InputPolarity::doubt`).
    void doubtRecording(bool differs) noexcept;
    /// See `TakeShift::noteDiffersFromTrack`.
    void noteDiffersFromTrack(std::int64_t start, std::int64_t end) noexcept
    {
        takeShift.noteDiffersFromTrack(start, end);
    }

    /// Between the two, the lane plays as if it had never played before `position`; afterwards it goes on as it was.
    void beginExport(std::int64_t position) noexcept;
    void endExport() noexcept;

    void addMidiTrigger(std::int64_t notePosition, float velocity, int zone) noexcept;
    /// The hi-hat's openness, measured or from the pedal's controller. The latest counts.
    void noteOpenness(float value, std::int64_t position) noexcept;

    /// @name The stages of a segment
    /// @{
    void detectHits(ConstStereoSpan input, const ScanBlock& segment, const Listening& listening) noexcept;
    /// Leaves to the plan the live hits that it plays itself. Every lane asks every block, most with nothing to drop or
    /// release, so those return in line.
    void dropCoveredHits(bool kitMode) noexcept
    {
        if (!hits.all().empty() || !synth.leadEvents.empty())
            dropCovered(kitMode);
    }
    void releaseDueMapHits() noexcept
    {
        if (mapHits.hasWaiting())
            releaseWaitingMapHits();
    }
    /// The record of a trigger that is to be played as planned; none when it is not for this lane as it is now.
    std::optional<HitRecord> plannedHit(const MapHitRef& ref) noexcept;
    /// Most lanes have no synth lead, so that returns in line.
    void addSynthLeads(const SegmentPlan& plan) noexcept
    {
        if (synth.lead() != 0)
            addLeads(plan);
    }
    /// `inputAbsent` says that `input` is silence that the lane was not fed, `outHoldsZero` that `out` holds +0 as it
    /// comes. True when `out` is known to be +0; a lane without an instrument leaves `out` alone, and goes to its idle
    /// path in line.
    bool renderPlayback(ConstStereoSpan input, StereoSpan out, bool inputAbsent = false,
                        bool outHoldsZero = false) noexcept
    {
        if (!hasInstrument()) {
            effects.idle(input, inputAbsent);
            return false;
        }
        return renderInstrument(out, outHoldsZero);
    }
    /// @}

    bool hasInstrument() const noexcept { return chain.instrument() != nullptr; }
    const LaneParams& params() const noexcept { return current; }
    const ScanBlock& segment() const noexcept { return block; }
    DetectHistory& history() noexcept { return scan.history; }
    /// Of the present segment; null without an instrument.
    const LaneAnalysis* analysis() const noexcept { return scanned != nullptr ? &scanned->analysis : nullptr; }
    /// The hits measured in the present segment, most of which start in a later one.
    std::span<const HitCandidate> measuredHits() const noexcept
    {
        return scanned != nullptr ? std::span<const HitCandidate>(scanned->candidates) : std::span<const HitCandidate>{};
    }
    /// Of the segment's hits from a drum model, those that came too late to start on time.
    int lateModelHits() const noexcept { return scanned != nullptr ? scanned->lateModelHits : 0; }
    /// The largest magnitude in the last 0.2 s that the lane has detected on.
    float recentInputPeak() const noexcept;

    /// Any thread. Off where the track map decides the polarity.
    void setLiveProbing(bool on) noexcept { chain.polarity.probeEnabled = on; }

    TriggerChain chain;
    TriggerScan scan{chain};
    bool hearsOn = false; ///< the lane has heard a block since it last forgot what it heard
    StackSlots stack{chain, scan.history};
    LaneEffects effects;
    LaneHits hits{chain, stack, effects.stealth};
    /// What the lane has played, for the track map to drain.
    core::SpscRing<LaneHitEvent, 1024> hitEvents;

private:
    /// What `reset` and `jump` forget alike: all that the lane heard and played, but its chains' hits on their way.
    void forgetHearing() noexcept;
    void dropCovered(bool kitMode) noexcept;
    void releaseWaitingMapHits() noexcept;
    void addLeads(const SegmentPlan& plan) noexcept;
    bool renderInstrument(StereoSpan out, bool outHoldsZero) noexcept;

    struct Openness {
        float value = -1.0f;
        std::int64_t position = -1;
    };

    void updateCoefficients() noexcept;
    void applyFrontEnd();
    void silenceStack() noexcept;
    HitSource takeModelCandidates(ConstStereoSpan input, const Listening& listening) noexcept;
    bool fitsLane(const map::PlanTrigger& trigger) const noexcept;
    void chokeOpenHats() noexcept;
    /// True when `out` was left +0.
    bool renderSamples(StereoSpan out, bool outHoldsZero) noexcept;
    void reportHit(const HitRecord& hit, int sample) noexcept;

    DetectorConfig config;
    int index = 0;
    bool liveMode = false;
    LaneParams current;

    kitsense::LaneModelRunner modelRunner;
    MapHitPlayer mapHits{chain, scan.history};
    TakeShift takeShift;
    TakeShift exportedShift; ///< as it was when an export began
    SynthLayer synth;
    core::FixedList<HitRecord, 64> ownHits; ///< those that the stack does not stand in for
    StereoBuffer slotBuffer;
    Openness openness;

    ScanBlock block;
    const ScanResult* scanned = nullptr;
};

} // namespace bt6::engine
