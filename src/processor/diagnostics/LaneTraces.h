#pragma once

#include "processor/kit/KitSupervisor.h"

namespace bt6::diag {

/// The first reason why a lane's samples are not heard.
enum class Audibility {
    Heard = 0,
    OriginalOn = 2,
    KitPreparing,
    StemsBehind,
    NoInstrument,
    NotCurrentLane,
    Muted,
    OtherLaneSoloed,
    SynthSoloed,
};

/// Logs the parameters that decide what a lane sounds like, whenever they change. Under the state lock.
class LaneTraces {
public:
    LaneTraces(ProcessorContext& shared, const KitSupervisor& kitSupervisor);

    void traceDigests();
    /// Once a lane's blend has come to rest, says whether the lane is heard: the question of a user who turns it.
    void traceBlendSettled();

private:
    struct Blend {
        std::optional<float> value;
        std::optional<double> changedAtMs;
    };

    std::string digestOf(int lane) const;
    Audibility audibilityOf(int lane) const;
    bool isOn(int lane, std::string_view suffix) const { return params::isOn(context.laneValue(lane, suffix)); }
    bool isAnySoloed() const;

    ProcessorContext& context;
    const KitSupervisor& kit;
    core::PerLane<std::string> digests;
    core::PerLane<Blend> blends;
    /// Read at every tick, so looked up once.
    core::PerLane<const std::atomic<float>*> blendValues{};
};

} // namespace bt6::diag
