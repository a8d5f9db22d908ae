/*
 * Serves the editor's view of what is loaded in lanes and stack slots, reading it afresh from the
 * engine through the shared SessionAccess. It keeps no copy of any instrument; its only state of
 * its own is what laneRevisionSum() needs to tell that a lane has changed since it was last asked.
 */
#pragma once

#include "ui/edit/backend/LaneInstruments.h"
#include "ui/editor/edit/backend/SessionAccess.h"

namespace bt6::ui::editor {

/// What the instance's lanes and stack slots have loaded.
class SessionInstruments : public virtual edit::LaneInstruments {
public:
    explicit SessionInstruments(SessionAccess& shared) noexcept : access(shared) {}

    std::uint64_t instrumentRevision() const override { return access.context.restoreCount; }
    std::uint64_t laneRevisionSum() const override;
    std::uint64_t laneInstrumentWord(int lane) const override;
    const Instrument* slotInstrument(int lane, int slot) const override { return access.instrument(lane, slot).get(); }
    edit::LaneQubInfo laneQubInfo(int lane) const override;
    std::vector<std::string> slotChannelNames(int lane, int slot) const override;
    std::vector<bool> slotLayerMask(int lane, int slot) const override;
    std::vector<edit::LayerLevel> layerLevels(int lane, int slot) const override;
    edit::EnvelopePreview envelopePreview(int lane, int slot) const override;
    std::vector<std::string> laneArticulations(int lane) const override;
    std::vector<bool> articulationUse(int lane) const override;
    engine::ArticulationMask pedalArticulationMask(int lane) const override;
    // This and hatLadder() run the same measurement on the lane's instrument and differ only in
    // the kind of lane it is measured as. Without an instrument both are empty.
    std::vector<float> tomRoutes(int lane) const override { return measure(lane, core::Lane::Toms); }
    std::vector<float> hatLadder(int lane) const override { return measure(lane, core::Lane::Hat); }
    int selectedArticulation(int lane) const override;
    void selectArticulation(int lane, int articulation) override;
    engine::StackRouting laneDetectSettings(int lane) const override;

private:
    // A negative slot means the lane itself, which may go by its set's name in place of the
    // file's.
    std::string nameOf(int lane, int slot, const Instrument& instrument) const;
    std::vector<float> measure(int lane, core::Lane as) const;

    SessionAccess& access;

    // The engine counts no changes, so they are found by comparing.
    mutable core::PerLane<std::pair<std::uint64_t, engine::DetectSettings>> seenLanes;
    // Written by the const laneRevisionSum() under the state lock, and only ever added to. A
    // caller should compare it with the value it saw before; the number alone says nothing.
    mutable std::uint64_t laneChanges = 0;
};

/// The name that a set goes by.
std::string displayNameOf(const Instrument& instrument);

} // namespace bt6::ui::editor
