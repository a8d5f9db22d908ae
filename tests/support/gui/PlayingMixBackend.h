/*
 * Synthesises meter levels and scope data from a millisecond counter instead of audio. Each lane's
 * level jumps up and decays over a 500 ms cycle. Only pollScopes moves the counter on; the meters
 * read it where it stands, so repeated meter reads without a poll give the same levels.
 */
#pragma once

#include "support/Signals.h"
#include "ui/mix/model/EmptyMixBackend.h"

#include <cmath>

namespace bt6::test {

/// Stands in for an engine in which every lane is struck twice a second. Each poll brings one tick's worth.
class PlayingMixBackend final : public ui::mix::EmptyMixBackend {
public:
    std::optional<ui::mix::MeterLevels> laneMeters() const override
    {
        ui::mix::MeterLevels levels{.master = level(core::Lane::Kick, 150.0f)};
        for (int lane = 0; lane < core::laneCount; ++lane)
            levels.lanes[lane] = level(lane, 200.0f);
        return levels;
    }

    bool pollScopes(ui::mix::LaneScopeSink& sink) override
    {
        // `end` is fixed before the loop moves nowMs, so a poll pushes 33 steps of one millisecond
        // for every lane and the master. Time moves on even when `playing` is false, but the
        // levels are then zero.
        for (const int end = nowMs + 33; nowMs < end; ++nowMs) {
            for (int lane = 0; lane < core::laneCount; ++lane)
                pushLane(sink, lane);
            sink.pushMasterLevel(level(core::Lane::Kick, 90.0f));
        }
        return true;
    }

    std::span<const std::string> factoryIrs() const override { return irNames; }
    int defaultIrIndex(int lane) const override { return lane % 2; }
    void setAudition(int, ui::mix::AuditionMode mode) override { audition = mode; }
    bool araMode() const override { return underAra; }

    bool playing = true;
    bool underAra = false;
    ui::mix::AuditionMode audition = ui::mix::AuditionMode::Off;

private:
    float level(int lane, float decayMs) const
    {
        // Lanes are staggered by 70 ms so that they don't peak together: at nowMs 450, lane 0 is
        // 450 ms into its decay, while lane 1 is at 520 % 500 = 20 ms.
        const auto ageMs = static_cast<float>((nowMs + 70 * lane) % 500);
        return playing ? 0.8f * std::exp(-ageMs / decayMs) : 0.0f;
    }

    void pushLane(ui::mix::LaneScopeSink& sink, int lane) const
    {
        const float dry = level(lane, 60.0f), boost = level(lane, 15.0f), cut = 0.4f * level(lane, 300.0f);
        // The third value is 1 while dry is above 0.02, which is about the first 221 ms of a
        // strike (60 * ln 40).
        sink.pushPreEvent(lane, {dry, dry, dry > 0.02f ? 1.0f : 0.0f, dry, boost, cut});
        sink.pushPostEvent(lane, {dry, dry, 0.5f * level(lane, 350.0f), dry, boost, cut});
        // The seed differs for each millisecond and lane, yet repeats from run to run, so pictures
        // stay reproducible.
        const auto block = noise(44, static_cast<std::uint32_t>(nowMs * core::laneCount + lane + 1), 0.3f * dry);
        sink.pushPreSamples(lane, block);
        sink.pushPostSamples(lane, block);
    }

    const std::vector<std::string> irNames{"Drum Room", "Snare Plate"};
    int nowMs = 0;
};

} // namespace bt6::test
