#pragma once

#include "processor/lanes/LanePublisher.h"
#include "processor/modes/WarmStacks.h"

namespace bt6 {

/// Lets the editor work on the settings of the family of modes that is not active. Under the state lock.
/// Every operation names the store that it means, and does nothing if that family has become the active one.
class ParkedSettings {
public:
    using Store = params::ParkingStore;

    enum class WriteResult { Done, NotApplicable, Failed };

    struct StackEntry {
        int index = 0;
        engine::InstrumentPtr instrument; ///< null until it has loaded
        state::StackSlot slot;
    };

    ParkedSettings(ProcessorContext& shared, const InputModeState& modeState, LanePublisher& lanePublisher,
                   WarmStacks& warmStacks);

    /// Global and kit-detection parameters are not parked, and a stack's are changed through its slots.
    WriteResult setParkedParam(Store store, std::string_view id, float value);
    std::optional<float> getParkedParam(Store store, std::string_view id);

    /// The live panel, with what the store has of each lane in its place.
    state::EditPanelState parkedEditPanel(Store store);
    void applyParkedEditPanel(Store store, const state::EditPanelState& before, const state::EditPanelState& after);

    /// Without the slots of zones.
    std::vector<StackEntry> parkedStackEntries(Store store, int lane);

    /// These say whether there was something to change.
    bool editParkedSlot(Store store, int lane, int slot, const std::function<void(state::StackSlot&)>& edit);
    bool setParkedImpulseResponse(Store store, int lane, const state::IrSelection& selection);
    bool setParkedMorphPath(Store store, int lane, const std::string& path);

    /// Null when the store has none for the lane.
    params::LaneParamRecord* parkedStrip(Store store, int lane);
    params::ArticulationRecord* parkedRouting(Store store, int lane);

private:
    bool holdsLane(Store store, int lane) const;
    const params::ParamSpec* parkedSpec(Store store, std::string_view id) const;
    params::SuffixValues* valuesFor(Store store, int lane, std::string_view suffix);
    bool write(Store store, int lane, std::string_view suffix, float value);
    void shareLayerEnvelopes(int lane, const state::LanePanel& before, const state::LanePanel& after);

    ProcessorContext& context;
    const InputModeState& modes;
    LanePublisher& publisher;
    WarmStacks& warm;
    state::SessionState& session = context.retainedState;
};

} // namespace bt6
