#pragma once

#include "ui/synthed/SynthControls.h"
#include "ui/synthed/SynthEditDeps.h"
#include "ui/synthed/SynthEditing.h"
#include "ui/synthed/SynthHeader.h"
#include "ui/synthed/cards/SynthCard.h"
#include "ui/synthed/logic/EditorGrid.h"
#include "ui/synthed/logic/SynthOneHit.h"
#include "ui/synthed/overlay/LawHover.h"
#include "ui/synthed/overlay/MorphCard.h"
#include "ui/synthed/overlay/WaveRow.h"
#include "ui/synthed/scope/HeroScope.h"
#include "ui/synthed/wells/BlendTimelineView.h"
#include "ui/synthed/wells/EnvClickView.h"
#include "ui/synthed/wells/FilterShapeView.h"
#include "ui/synthed/wells/NoiseShapeView.h"
#include "ui/synthed/wells/PitchCurveView.h"
#include "ui/synthed/wells/SynthGestureControl.h"
#include "ui/synthed/wells/VelocityCurveView.h"
#include "ui/synthed/wells/WaveCycleView.h"
#include "ui/widgets/undo/ParamUndo.h"

#include <array>
#include <memory>

namespace bt6::ui::synthed {

/// The panel over the editor in which the user shapes one lane's drum synth. It works on a copy of the lane's synth
/// record and writes the whole record back after every edit; each gesture is one undo step "Synth edit". Changes from
/// elsewhere arrive as parameter changes and refresh it. It reaches the processor only through its hooks.
///
/// It holds the record, the gesture and the pictures of the hit; its title row, its controls and its MORPH card are
/// collaborators that edit the record through `SynthEditing`.
/// Message thread. Only `parameterChanged` may come from any thread, and it only schedules the refresh.
class SynthEditOverlay : public juce::Component,
                         public viz::B6VizService::Client,
                         public juce::AudioProcessorValueTreeState::Listener,
                         public juce::AsyncUpdater,
                         private SynthEditing,
                         private SynthHeader::Owner {
public:
    static constexpr double padFrameMs = MorphCard::padFrameMs;
    static constexpr int padFrameCount = MorphCard::padFrameCount;
    static constexpr int allLanes = SynthHeader::allLanes;

    explicit SynthEditOverlay(SynthEditDeps);
    ~SynthEditOverlay() override;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void vizTick(double clockSeconds) override;
    bool vizActive() const override { return isShowing(); }

    void parameterChanged(const juce::String& parameterId, float newValue) override;
    void handleAsyncUpdate() override;

    /// @name What the controls share
    /// @{
    juce::String laneParamId(std::string_view name) const override;
    void beginSynthGesture() override;
    void endSynthGesture() override;
    void writeRecord() override;
    void pushRecord() override;
    void renderOneHit();
    void applyRecipe(int index) override;
    void switchSlot(int index) override;
    void copyToLanes(int target) override;
    juce::String oneHitCaption() const;
    /// @}

    juce::String morphCardName() const { return morph.cardName(); }

    const SynthEditDeps& hooks() const noexcept { return deps; }
    /// Seams for tests: what the editor holds and shows.
    int editedLane() const noexcept override { return lane; }
    const state::LaneSynthState& workingRecord() const noexcept { return record; }
    int currentRecipe() const noexcept override { return recipeIndex; }
    const logic::SynthOneHit& oneHitRender() const noexcept { return oneHit; }
    MorphBrowser& morphBrowser() { return morph.browser(); }

private:
    state::LaneSynthState& editedRecord() noexcept override { return record; }
    bool synthGestureOpen() const noexcept override { return gestureOpen; }
    float rawValue(const juce::String& id, float fallback) const override;
    void closeEditor() override;

    double sessionRate() const;
    void refreshFromLane();
    /// Every control shows the record, without notifying.
    void showRecord();
    void updateInputModeFlags();
    void updateCardStates();
    void updateBlendReadout();
    void wireWells();
    void fillCards();
    template <typename Control>
    void captureCanvas(Control& control)
    {
        control.onGestureStart = [this] { beginSynthGesture(); };
        control.onGestureEnd = [this] { endSynthGesture(); };
    }
    void listenToParameters(bool listen);
    juce::StringArray idsOfLane(int otherLane) const;
    void repaintWells();
    /// During a drag, the hits of several steps are rendered once, on the next turn of the message loop.
    void renderSoon();

    SynthEditDeps deps;
    const bool showMorph;
    const int lane;
    state::LaneSynthState record;
    std::array<state::LaneSynthState, 2> slots;
    int slot = 0;
    int recipeIndex = -1;
    bool gestureOpen = false;
    juce::StringArray synthIds;
    std::unique_ptr<shell::ParamUndo> paramUndo;

    logic::SynthOneHit oneHit;
    HeroScope scope;
    HeroSpectrum spectrum;
    WaveCycleView waveWell;
    SynthGestureControl<PitchCurveView> pitchWell;
    SynthGestureControl<NoiseShapeView> noiseWell;
    SynthGestureControl<FilterShapeView> filterWell;
    SynthGestureControl<EnvClickView> envWell;
    SynthGestureControl<VelocityCurveView> velocityWell;
    SynthGestureControl<BlendTimelineView> blendWell;
    WaveRow waveRow{*this};
    std::array<LawHover, 3> lawHovers{LawHover{1, velocityWell}, LawHover{2, velocityWell}, LawHover{3, velocityWell}};

    std::array<std::unique_ptr<SynthCard>, logic::cardCount> cards;
    logic::EditorLayout layout;

    struct DeferredRender final : juce::AsyncUpdater {
        explicit DeferredRender(SynthEditOverlay& editor) : owner(editor) {}
        void handleAsyncUpdate() override { owner.renderOneHit(); }
        SynthEditOverlay& owner;
    };
    DeferredRender deferredRender{*this};

    // Built last: their controls show the record and may render the hit as they are bound to the lane's parameters.
    SynthHeader header;
    SynthControls controls;
    MorphCard morph;
};

} // namespace bt6::ui::synthed
