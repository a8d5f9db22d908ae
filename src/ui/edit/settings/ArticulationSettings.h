#pragma once

#include "dsp/routing/StackRouting.h"
#include "params/lane/EditPanelState.h"
#include "sources/names/SoundOrder.h"

#include <functional>

namespace bt6::ui::edit {

class EditViewModel;

/// What the sample-set card says about the current lane.
struct LaneTexts {
    std::string qubName = "No qub loaded";
    std::string sampleCount = "—";
    std::string format = "—";
    bool noQub = true;
    std::string articulationName = "—";
    std::vector<std::string> articulationList;
    int selectedArticulation = 1;
};

struct ArticulationNames {
    std::vector<std::string> names;
    engine::ArticulationMask carriesSamples = 0;
    engine::ArticulationMask pedalMask = 0;

    /// Empty for a number that the set does not have.
    std::string nameOf(int articulation) const
    {
        return articulation >= 1 && articulation <= std::ssize(names) ? names[articulation - 1] : "";
    }
};

/// The openness at which one rung of the hi-hat's ladder hands over to the next.
struct LadderCut {
    float openness = 0.0f;
    bool isSet = false; ///< False at its equal-step position.
};

/// 3 for the hi-hat, 4 for the toms, else 0.
int zoneCountOf(int lane) noexcept;

/// "CLOSED", "FLOOR"; empty for a zone that the lane does not have.
std::string_view zoneName(int lane, int zone) noexcept;

/// Why empty routes are filled.
enum class FillTrigger : std::uint8_t { OptionChanged = 1, SetLoaded, SessionRestored, UserRequest, ModeChanged };

struct FillRequest {
    FillTrigger trigger = FillTrigger::SetLoaded;
    bool wasEnabled = false; ///< The automatic option before an `OptionChanged`.
    bool enabled = false;
    bool newStep = true;
    bool asCommand = true; ///< Otherwise it leaves no undo step.
};

/// The model's share that knows which articulation plays which hits of the hi-hat and the toms.
class ArticulationSettings {
public:
    using LadderCuts = decltype(state::ArticulationRouting::splitPercents);

    explicit ArticulationSettings(EditViewModel& owner) : model(owner) {}

    /// When it answers false, no lane has articulation choices or a stack.
    std::function<bool()> articulationGateHook;
    bool offersChoices() const { return !articulationGateHook || articulationGateHook(); }

    LaneTexts laneStatusTexts() const;
    ArticulationNames articulationNames(int lane) const;
    bool hasArticulationChoices(int lane) const;

    /// Whether the lane's hits are being sorted into zones, so that each hit can be given another.
    bool routesByZone(int lane) const;

    int currentArticulation(int lane) const;
    std::vector<int> selectableArticulations(int lane) const;

    /// The name of the zone's own set; empty when it has none.
    std::string classSlotLabel(int lane, int zone) const;
    void clearClassSlotOf(int zone);

    /// The name of what the zone plays.
    std::string zoneArticulation(int lane, int zone) const;
    int playedArticulation(int lane, float measuredValue) const;

    /// The lane's routing as its panel has it, as a hi-hat's.
    engine::StackRouting ladderRouting(int lane) const;
    std::vector<int> ladderRungs(int lane) const;
    std::vector<LadderCut> ladderCuts(int lane) const;

    /// The nearest position that keeps four percent from the neighbouring cuts; 0 for a cut that the ladder lacks.
    int clampLadderCut(int lane, int cut, int percent) const;

    /// Live, without an undo step; `commitLadderCuts` records what has been written.
    void setLadderCuts(int lane, const LadderCuts&);
    void commitLadderCuts(int lane, const LadderCuts& before);

    /// The cuts with one of them moved, or back at its equal step for a `percent` of 0.
    LadderCuts cutsWith(int lane, int cut, int percent) const;

    /// On the current lane, each as an undo step.
    void resetLadderCut(int cut);
    void toggleLadderRung(int articulation);
    void moveLadderRung(int from, int to);

    /// Fill routes and a ladder order that are still empty. Nothing when they change nothing.
    std::optional<tomqub::SoundOrder> setTomRoutes(const FillRequest&, const std::array<float, 3>& splitsHz);
    std::optional<tomqub::SoundOrder> editHatLadder(const FillRequest&);

private:
    using Routing = state::ArticulationRouting;

    Routing routingOf(int lane) const;
    void writeRouting(int lane, const Routing&);
    void changeRouting(int lane, const Routing& before, const Routing& after, const char* stepName, bool newStep = true);
    void fillRouting(int lane, const Routing&, const char* stepName, const FillRequest&);
    int routedArticulation(int lane, int zone, float openness) const;
    std::array<int, 4> tomHitsPerZone(const std::array<float, 3>& splitsHz) const;

    EditViewModel& model;
};

} // namespace bt6::ui::edit
