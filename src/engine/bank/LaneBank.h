#pragma once

#include "dsp/strip/StageDelays.h"
#include "engine/bank/HitReporter.h"
#include "engine/bank/InstanceLink.h"
#include "engine/bank/KitBleedCheck.h"
#include "engine/bank/KitIntake.h"
#include "engine/mix/BusMixer.h"
#include "params/InputMode.h"

namespace bt6::engine {

/// The six lanes and the stages that span them. Audio thread, or another while that is held out, unless stated.
class LaneBank {
public:
    /// Not the audio thread. Leaves the lanes without instruments, at their full look-ahead.
    void prepare(const DetectorConfig& config, std::uint64_t seed, SampleStreamer* streamer);
    /// Not the audio thread.
    void prepareAll(std::int64_t lookahead, bool useEnvelopeTrigger);

    /// `changed` says that `params` is not the block given last.
    void applyParams(const EngineParamBlock& params, bool changed) noexcept;

    void resetLane(int lane) noexcept;
    void resetAll() noexcept;
    /// `resetAll` where playback jumps while it goes on: each lane's hits on their way still start (`Lane::jump`), and
    /// in a kit-mode bounce so do the strokes that the lanes heard before the jump and the kit model has yet to report.
    void jumpAll() noexcept;
    /// Every lane's sample choice draws again from its seeds.
    void restartGenerators() noexcept;
    /// See `Lane::restartSampleChoice`.
    void restartSampleChoice(std::int64_t position) noexcept
    {
        for (Lane& lane : lanes)
            lane.restartSampleChoice(position);
    }
    /// See `Lane::doubtRecording`.
    void doubtRecording(bool differs) noexcept
    {
        for (Lane& lane : lanes)
            lane.doubtRecording(differs);
    }
    /// See `Lane::noteDiffersFromTrack`.
    void noteDiffersFromTrack(std::int64_t start, std::int64_t end) noexcept
    {
        for (Lane& lane : lanes)
            lane.noteDiffersFromTrack(start, end);
    }
    /// See `Lane::followRecording`.
    void followRecording(bool otherAudio) noexcept
    {
        for (Lane& lane : lanes)
            lane.followRecording(otherAudio);
    }
    /// See `Lane::returnToRecording`.
    void returnToRecording() noexcept
    {
        for (Lane& lane : lanes)
            lane.returnToRecording();
    }

    /// One segment that is continuous on the host's timeline. Its played hits are appended to `reports`.
    void renderLanes(const LaneInputSet& inputs, std::int64_t segmentStart, const SegmentPlan& plan, const BusSet& out,
                     int segmentOffset, HitReports& reports) noexcept;

    /// @name Any thread.
    /// @{

    /// The frames by which the output lags behind the input.
    std::int64_t latency() const noexcept { return largestDelay; }
    bool usesEnvelopeTrigger() const noexcept { return envelopeTriggerOn; }

    /// A NaN counts as the default.
    void setAutoHatParams(float threshold, float chokeSeconds) noexcept;
    float autoHatThreshold() const noexcept { return hatThreshold; }
    /// The hi-hat pedal's position, 0 (closed) to 1.
    void setHatOpenness(float openness) noexcept { pedalOpenness = openness; }

    /// What the lanes are being fed; kit only while they hear stems.
    std::atomic<params::InputMode> mode{params::InputMode::Drum};
    /// 0, or `auditionWord`.
    std::atomic<int> auditionRequest{0};
    /// @}

    /// Asks to hear one lane's input as it is at a point of its detection chain, and nothing else.
    static constexpr int auditionWord(int lane, dsp::TapPoint tap) noexcept
    {
        return (lane + 1) << 8 | static_cast<int>(tap);
    }

    core::PerLane<Lane> lanes;
    KitIntake kit;
    KitBleedCheck kitBleed{lanes};
    InstanceLink link;
    ArticulationClassifier classifier{lanes};
    HitReporter reporter{lanes, classifier};
    BusMixer mixer;

private:
    static constexpr float defaultHatThreshold = 0.15f;
    static constexpr float defaultHatChokeSeconds = 0.1f;

    void alignDelays();
    /// The kit's share of `resetAll` and `jumpAll`.
    void forgetHearing() noexcept;
    void detect(const LaneInputSet& inputs, ScanBlock block, const SegmentPlan& plan, params::InputMode inputMode) noexcept;
    void playPlan(const SegmentPlan& plan, bool kitMode) noexcept;
    void exchangeEvents(const LaneInputSet& inputs, const ScanBlock& block, bool kitMode) noexcept;
    void playAndMix(const LaneInputSet& inputs, bool kitMode, const BusSet& out) noexcept;
    ConstStereoSpan orSilence(ConstStereoSpan pair, int frames) const noexcept
    {
        return pair.empty() ? silence.first(frames) : pair;
    }

    GlobalParams globals;
    std::optional<float> appliedChoke;
    core::PerLane<StereoBuffer> laneRender;
    /// What each segment hands the mixer, every field written anew; kept here so that no segment clears its own.
    core::PerLane<LaneFeed> feeds;
    StereoBuffer silence;

    std::atomic<std::int64_t> largestDelay{0};
    std::atomic<bool> envelopeTriggerOn{false};
    std::atomic<float> hatThreshold{defaultHatThreshold};
    std::atomic<float> hatChokeSeconds{defaultHatChokeSeconds};
    std::atomic<float> pedalOpenness{-1.0f}; ///< until the next segment takes it
};

} // namespace bt6::engine
