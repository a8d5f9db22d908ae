#pragma once

#include "dsp/routing/StackRouting.h"

#include <memory>
#include <string>

namespace bt6 {
class Instrument;
}

namespace bt6::ui::edit {

/// In place of a stack slot: the lane's own set.
inline constexpr int laneItself = -1;

struct LaneQubInfo {
    bool present = false;
    std::string name;
    std::string sampleCount; ///< as it is shown
    std::string format;

    bool operator==(const LaneQubInfo&) const = default;
};

/// The loudness of a dynamics band, numbered from 1.
struct LayerLevel {
    int layer = 0;
    float level = 0.0f;

    bool operator==(const LayerLevel&) const = default;
};

/// The outline of a set's loudest sample.
struct EnvelopePreview {
    std::vector<float> levels;
    double seconds = 0.0;
};

/// What the backend's lanes and stack slots have loaded. A `slot` may be `laneItself`.
class LaneInstruments {
public:
    virtual ~LaneInstruments() = default;

    /// Moves when the whole state is replaced.
    virtual std::uint64_t instrumentRevision() const { return 0; }

    /// Moves when a lane's detection settings or set change.
    virtual std::uint64_t laneRevisionSum() const { return 0; }

    /// Moves when the lane gets another set.
    virtual std::uint64_t laneInstrumentWord(int /*lane*/) const { return 0; }

    /// To be compared, or read at once.
    virtual const Instrument* slotInstrument(int /*lane*/, int /*slot*/) const { return nullptr; }
    const Instrument* laneInstrument(int lane) const { return slotInstrument(lane, laneItself); }

    virtual LaneQubInfo laneQubInfo(int /*lane*/) const { return {}; }

    /// The direct sound, then the room channels.
    virtual std::vector<std::string> slotChannelNames(int /*lane*/, int /*slot*/) const { return {}; }

    /// Which of those channels have samples.
    virtual std::vector<bool> slotLayerMask(int /*lane*/, int /*slot*/) const { return {}; }

    /// Of the selected articulation, from soft to loud.
    virtual std::vector<LayerLevel> layerLevels(int /*lane*/, int /*slot*/) const { return {}; }
    virtual EnvelopePreview envelopePreview(int /*lane*/, int /*slot*/) const { return {}; }

    /// One without a name goes by its number.
    virtual std::vector<std::string> laneArticulations(int /*lane*/) const { return {}; }

    /// Which of them have samples.
    virtual std::vector<bool> articulationUse(int /*lane*/) const { return {}; }
    virtual engine::ArticulationMask pedalArticulationMask(int /*lane*/) const { return 0; }

    /// Each one's pitch as a tom, and its openness as a hi-hat; -1 where that cannot be measured.
    virtual std::vector<float> tomRoutes(int /*lane*/) const { return {}; }
    virtual std::vector<float> hatLadder(int /*lane*/) const { return {}; }

    /// 1..16. Like the stacks, these two follow the mode key.
    virtual int selectedArticulation(int /*lane*/) const { return 1; }
    virtual void selectArticulation(int /*lane*/, int /*articulation*/) {}

    virtual engine::StackRouting laneDetectSettings(int /*lane*/) const { return {}; }
};

} // namespace bt6::ui::edit
