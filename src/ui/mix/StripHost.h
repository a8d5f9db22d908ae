#pragma once

#include "ui/mix/model/IrChoice.h"
#include "ui/mix/scopes/MixVizFeed.h"
#include "ui/widgets/services/B6VizService.h"
#include "ui/widgets/undo/ParamUndo.h"

namespace bt6::ui::mix {

/// All that strips, sections and effect views know of the page around them. It outlives them. Lanes must be valid.
/// Message thread.
class StripHost {
public:
    virtual ~StripHost() = default;

    virtual juce::AudioProcessorValueTreeState& apvts() = 0;
    virtual shell::ParamUndo& paramUndo() = 0;
    virtual double sampleRate() = 0;
    virtual juce::String laneName(int lane) = 0;

    /// @name Animation
    /// @{
    virtual viz::B6VizService& viz() = 0;
    /// Whether the page is showing and not covered.
    virtual bool isActive() = 0;
    /// From 0 to 1.
    virtual float laneMeter(int lane) = 0;
    virtual LaneScopeRecord& laneScopes(int lane) = 0;
    /// How many ring values a view shows.
    virtual int scopeWindow() = 0;
    /// Grows whenever the scopes may have been fed.
    virtual int pollCount() = 0;
    /// @}

    /// @name Requests to the page and the editor
    /// @{
    virtual void selectLane(int lane) = 0;
    /// Whether anyone takes `openSynthEditor`; until then nothing offers it.
    virtual bool hasSynthEditor() = 0;
    virtual void openSynthEditor(int lane) = 0;
    virtual void openZoom(int lane, SectionKind) = 0;
    /// @}

    /// @name Impulse responses
    /// @{
    virtual juce::String irLabel(int lane) = 0;
    virtual std::vector<IrMenuEntry> irMenu(int lane) = 0;
    /// A refusal shows in `irLabel`.
    virtual void selectIr(int lane, int factoryId) = 0;
    virtual void chooseIrFile(int lane) = 0;
    /// @}

    virtual int synthWave(int lane) = 0;
    virtual bool phaseInverted(int lane) = 0;
    /// One undo step.
    virtual void togglePhase(int lane) = 0;

    /// @name Mix slots, in their own units. What is written between a begin and a commit is one undo step.
    /// @{
    virtual float slotValue(int lane, int slot) = 0;
    virtual void setSlotValue(int lane, int slot, float value) = 0;
    virtual void beginPreFxGesture(int lane, const std::vector<int>& slots) = 0;
    /// With `allLanes`, the other five lanes take the same change.
    virtual void commitPreFxGesture(const juce::String& stepName, bool allLanes) = 0;
    /// @}

    virtual AuditionMode auditionMode(int lane) = 0;
    virtual void setAudition(int lane, AuditionMode) = 0;
    /// Empty while the section can be used.
    virtual juce::String sectionBlockedReason(SectionKind) = 0;
};

} // namespace bt6::ui::mix
