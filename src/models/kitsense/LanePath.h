#pragma once

#include "models/decision/DecisionStage.h"
#include "models/decision/LevelRatioTracker.h"
#include "models/kitsense/KitModel.h"
#include "models/kitsense/StemEvent.h"
#include "models/lanemodel/FrameStream.h"
#include "models/lanemodel/ToRate44k.h"
#include "models/onset/OnsetNetRunner.h"

namespace bt6::kitsense {

/// The second opinion: the model set's frame network listens to the side channel, which runs ahead of the stems,
/// and the decision stage fuses its frames with the onset network's.
///
/// It takes over a run's events only when enough of the side channel came before the run. Otherwise it merely keeps
/// that channel's last second. One thread at a time; only construction allocates.
class LanePath final : public OnsetNetRunner::FrameListener {
public:
    /// The model has a model set, and outlives the path.
    LanePath(const KitModel& kitModel, double sampleRate, int blockSize, KitSenseCounters& totals);

    /// At the first block of a run. `preRoll` is how far the side channel is ahead; 0 when there is none.
    void beginRun(std::int64_t preRoll, std::int64_t firstPosition) noexcept;
    bool ownsEvents() const noexcept { return owning; }

    void appendSide(const float* samples, int count) noexcept;
    /// The side channel of a block of the run.
    void feedSide(const float* samples, int count) noexcept;
    void trackLevels(std::span<const float> mix, std::span<const float> unassigned) noexcept;
    void onFrame(const OnsetFrame& frame) noexcept override;

    /// Decides the frames that both networks have reached.
    void fuseFrames(EventSink& sink) noexcept;

private:
    void listen(const float* samples, int count) noexcept;
    void pushDecided(const Decision& decision, EventSink& sink) noexcept;

    const KitModel& model;
    KitSenseCounters& counters;
    int maxBlock;

    std::vector<float> sideHistory;
    std::int64_t sideWritten = 0;
    ToRate44k resampler;
    const FrameStream primed;
    FrameStream live;
    std::array<ClassValues, 256> laneFrames{};
    std::int64_t lastLaneFrame = -1;
    LevelRatioTracker levels;

    bool owning = false;
    std::int64_t runPosition = 0;
    StemValues frameBeforeRun{};
    core::FixedList<OnsetFrame, 64> waitingFrames;
    std::array<std::optional<OnsetFrame>, 8> recentFrames;
    std::optional<DecisionStage> stage;
};

} // namespace bt6::kitsense
