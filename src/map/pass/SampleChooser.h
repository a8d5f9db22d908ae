#pragma once

#include "engine/chain/DetectorConfig.h"
#include "map/pass/LaneHit.h"

namespace bt6 {
class Instrument;
}

namespace bt6::map {

/// Whether an instrument, which may be null, has samples to choose from.
bool isUsable(const Instrument* instrument) noexcept;

struct SampleChoice {
    int sample = 0; ///< 0 for none
    int slot = 0;
    int zone = engine::StackRouting::noZone;
    float level = 0.0f;
    bool usedAltVelocity = false;
};

/// Chooses the samples of one lane's hits as the lane would when playing them from the top. Give it the hits in order.
class SampleChooser {
public:
    SampleChooser(const Instrument* laneInstrument, const engine::DetectSettings& laneSettings, std::uint64_t seed,
                  int lane) noexcept;

    SampleChoice choose(const LaneHit& hit) noexcept;

private:
    const Instrument* instrument; ///< null unless usable
    const engine::DetectSettings& settings;
    engine::PickerState picker;
    std::int64_t lastPosition = 0;
};

} // namespace bt6::map
