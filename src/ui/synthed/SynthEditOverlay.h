#pragma once

#include "ui/synthed/SynthEditDeps.h"
#include "ui/synthed/cards/SynthCard.h"
#include "ui/synthed/logic/EditorGrid.h"
#include "ui/synthed/logic/SynthOneHit.h"
#include "ui/synthed/scope/HeroScope.h"
#include "ui/synthed/wells/BlendTimelineView.h"
#include "ui/synthed/wells/EnvClickView.h"
#include "ui/synthed/wells/FilterShapeView.h"
#include "ui/synthed/wells/NoiseShapeView.h"
#include "ui/synthed/wells/PitchCurveView.h"
#include "ui/synthed/wells/SynthGestureControl.h"
#include "ui/synthed/wells/VelocityCurveView.h"
#include "ui/synthed/wells/WaveCycleView.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/B6IconButton.h"
#include "ui/widgets/buttons/B6Toggle.h"
#include "ui/widgets/choices/B6DropChip.h"
#include "ui/widgets/choices/B6SegmentGroup.h"
#include "ui/widgets/sliders/B6Knob.h"
#include "ui/widgets/sliders/B6RangeRibbon.h"
#include "ui/widgets/undo/ParamUndo.h"
#include "ui/widgets/undo/ParameterButtonUndo.h"

#include <array>
#include <memory>

namespace bt6::ui::synthed {

/// The panel over the editor in which the user shapes one lane's drum synth. It works on a copy of the lane's synth
/// record and writes the whole record back after every edit; each gesture is one undo step "Synth edit". Changes from
/// elsewhere arrive as parameter changes and refresh it. It reaches the processor only through its hooks.
/// Message thread. Only `parameterChanged` may come from any thread, and it only schedules the refresh.
class SynthEditOverlay : public juce::Component,
                         public viz::B6VizService::Client,
                         public juce::AudioProcessorValueTreeState::Listener,
                         public juce::AsyncUpdater {
public:
    class WaveRow;
    class LawHover;
    class SkinToggle;
    class SelectButton;
    class Pad;
    class Variations;
    class MorphBrowser;

    static constexpr double padFrameMs = 150.0;
    static constexpr int padFrameCount = 61;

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
    /// "kick.synth.solo" for lane 0 and "synth.solo".
    juce::String laneParamId(std::string_view name) const;
    void beginSynthGesture();
    void endSynthGesture();
    /// Writes the record through the hook, as one step unless a gesture is open.
    void writeRecord();
    /// `writeRecord`, then everything that shows the record.
    void pushRecord();
    /// Every control shows the record, without notifying.
    void syncControls();
    void renderOneHit();
    void updateCardStates();
    void updatePresetChooser();
    void applyRecipe(int index);
    void switchSlot(int index);
    /// A lane, or `allLanes`.
    void copyToLanes(int target);
    juce::String oneHitCaption() const;
    void updateBlendReadout();
    /// @}

    /// @name The morph card
    /// @{
    void setMorphAmount(double fraction);
    void toggleMorphBrowser(bool show);
    void chooseMorphFile(const std::string& path);
    void rememberMorphFolder(const juce::File& folder);
    juce::String morphCardName() const;
    /// The "synth.morph" value, 0..100; 0 without the parameter.
    double morphAmountPct() const;
    /// @}

    static constexpr int allLanes = 100;

    const SynthEditDeps& hooks() const noexcept { return deps; }
    /// Seams for tests: what the editor holds and shows.
    int editedLane() const noexcept { return lane; }
    const state::LaneSynthState& workingRecord() const noexcept { return record; }
    int currentRecipe() const noexcept { return recipeIndex; }
    const logic::SynthOneHit& oneHitRender() const noexcept { return oneHit; }
    MorphBrowser& morphBrowser() { return *browser; }

private:
    friend class WaveRow;
    friend class Pad;
    friend class Variations;

    double sessionRate() const;
    void refreshFromLane();
    void updateInputModeFlags();
    void buildHeader();
    void buildKnobs();
    void buildSecondaryControls();
    void buildMorphCard();
    void fillCards();
    void captureRecordKnob(juce::Slider&);
    template <typename Control>
    void captureCanvas(Control& control)
    {
        control.onGestureStart = [this] { beginSynthGesture(); };
        control.onGestureEnd = [this] { endSynthGesture(); };
    }
    void listenToParameters(bool listen);
    juce::StringArray idsOfLane(int otherLane) const;
    float rawValue(const juce::String& id, float fallback) const;
    void repaintWells();
    /// During a drag, the hits of several steps are rendered once, on the next turn of the message loop.
    void renderSoon();
    void paintMorphCard(juce::Graphics&);
    void paintMorphCardOver(juce::Graphics&);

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
    double padClockStart = -1.0;
    int padFrame = 0;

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

    juce::Label titleLabel;
    widgets::B6DropChip presetChooser{"Preset"};
    widgets::B6IconButton previousPreset{widgets::Icon::Previous, "Previous preset", widgets::B6IconButton::Variant::FramedMuted};
    widgets::B6IconButton nextPreset{widgets::Icon::Next, "Next preset", widgets::B6IconButton::Variant::FramedMuted};
    widgets::B6SegmentGroup abSlots{{"A", "B"}, widgets::B6SegmentGroup::Style::Standard, "A/B slot"};
    widgets::B6DropChip copyTo{"Copy to"};
    widgets::B6Toggle synthSwitch{"Synth enable"};
    widgets::B6IconButton closeButton{widgets::Icon::Close, "Close synth editor", widgets::B6IconButton::Variant::Framed};

    std::array<widgets::B6Knob, 5> firstTone;
    std::array<widgets::B6Knob, 4> secondTone;
    std::array<widgets::B6Knob, 15> extKnobs;
    widgets::B6Knob mixKnob;
    widgets::B6DropChip osc2Ratio{"Osc 2 ratio"};
    SynthGestureControl<widgets::B6RangeRibbon> velocityRange{"Velocity range", widgets::B6RangeRibbon::Variant::Range};
    widgets::B6SegmentGroup noiseMode{{"LP", "BP", "HP"}, widgets::B6SegmentGroup::Style::Compact, "Noise mode"};
    widgets::B6SegmentGroup filterMode{{"LP", "BP", "HP"}, widgets::B6SegmentGroup::Style::Compact, "Filter mode"};
    juce::Label noteLabel;
    widgets::B6Button polarityButton{"POLARITY"};
    widgets::B6Button soloButton{"SOLO"};
    juce::Label blendReadout;

    std::unique_ptr<WaveRow> waveRow;
    std::array<std::unique_ptr<LawHover>, 3> lawHovers;
    std::unique_ptr<SkinToggle> morphSwitch;
    std::unique_ptr<SelectButton> selectButton;
    std::unique_ptr<Pad> pad;
    std::unique_ptr<Variations> variations;
    std::unique_ptr<MorphBrowser> browser;

    std::array<std::unique_ptr<SynthCard>, logic::cardCount> cards;
    logic::EditorLayout layout;

    struct DeferredRender final : juce::AsyncUpdater {
        explicit DeferredRender(SynthEditOverlay& editor) : owner(editor) {}
        void handleAsyncUpdate() override { owner.renderOneHit(); }
        SynthEditOverlay& owner;
    };
    DeferredRender deferredRender{*this};

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mixAttachment;
    std::function<void()> commitMixGesture;
    std::unique_ptr<shell::ParameterButtonUndo> switchBinding;
};

} // namespace bt6::ui::synthed
