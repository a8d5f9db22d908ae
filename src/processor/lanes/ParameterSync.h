#pragma once

#include "params/EngineSettings.h"
#include "processor/lanes/LanePublisher.h"
#include "processor/lanes/MapLink.h"
#include "processor/lanes/ParameterWatch.h"
#include "processor/midi/LaneClips.h"
#include "processor/toms/TomRouteFill.h"
#include "processor/toms/TomSplitFitter.h"

namespace bt6 {

/// Many settings exist twice: as parameters that the host sees, and in the session state that the editor and the engine
/// tables are made of. This keeps the two in step, in both directions. Under the state lock.
/// A lane or slot that does not exist is ignored.
class ParameterSync {
public:
    ParameterSync(ProcessorContext& shared, LanePublisher& lanePublisher, MapLink& laneMapLink, LaneClips& laneClips,
                  TomSplitFitter& fitter);

    /// Follows the parameters that have moved. With `force`, every lane's panel is read again whether they have or not.
    void syncFromParameters(bool force = false);

    /// @name From the session state to the parameters
    /// @{
    void publishLanePanelParams(int lane);
    void publishNoteMapParams();
    /// Only the first two slots have parameters.
    void setStackParams(int lane, int slot);
    void setStackParams(int lane);
    void writeLaneSynthState(int lane);
    /// @}

    /// @name The editor's changes
    /// @{
    void setNoteMap(const midi::NoteMapState& noteMap);
    void setLaneSynthState(int lane, const state::LaneSynthState& synth);
    settings::EngineSettings readEngineSettings() const;
    void writeEngineSettings(const settings::EngineSettings& settings);
    /// @}

    /// Gives the engine the automatic hi-hat's parameters.
    void applyAutoHat();

    /// Says that the program has set the tom splits, so that they are not taken for the user's. Splits that follow the
    /// song reach the note map at once and leave its preset as it is.
    void readTomSplits();

    /// Fills the tom routes that are unset, or chosen automatically, for the current splits, and publishes them.
    void fillTomRoutes(TomRoutesToFill which = TomRoutesToFill::UnsetOrAutomatic);
    /// The tom routes that stand were chosen by the editor itself from the articulations `lowToHigh`.
    void adoptTomRoutes(std::span<const int> lowToHigh) { tomRoutes.adopt(lowToHigh); }
    /// The tom lane has a set of its own now: no routes chosen for the one before are taken for this one's.
    void forgetTomRoutes() { tomRoutes.forget(); }

private:
    void syncLanePanel(int lane);
    void syncStackSlots(int lane);
    void syncArticulations();
    void syncPluginMix();
    /// Leaves the toms to judge their polarity again against the drums that new splits choose.
    void forgetTomPolarity();
    void followTomSplits();
    void applyNoteMap();
    std::array<float, 3> tomSplitParams() const;
    void writeLaneValue(int lane, std::string_view suffix, float value);

    ProcessorContext& context;
    LanePublisher& publisher;
    MapLink& mapLink;
    LaneClips& clips;
    TomSplitFitter& tomFitter;
    TomRouteFill tomRoutes{context};
    params::TreeParamAccess parameters{context.parameters};
    ParameterWatch watch{context.parameters};
    std::array<float, 3> knownTomSplits = midi::NoteMap().tomSplits;
};

} // namespace bt6
