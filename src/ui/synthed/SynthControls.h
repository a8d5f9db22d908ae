#pragma once

#include "ui/synthed/SynthEditing.h"
#include "ui/synthed/logic/SynthOneHit.h"
#include "ui/synthed/wells/SynthGestureControl.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/choices/B6DropChip.h"
#include "ui/widgets/choices/B6SegmentGroup.h"
#include "ui/widgets/sliders/B6Knob.h"
#include "ui/widgets/sliders/B6RangeRibbon.h"
#include "ui/widgets/undo/ParamUndo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace bt6::ui::synthed {

/// The synth editor's knobs, choosers and buttons, which the cards lay out. Each edits the editor's record and pushes
/// it; MIX and SOLO are the lane's parameters themselves. Message thread.
class SynthControls {
public:
    /// Styles the controls and shows the record. `onMix` runs whenever the MIX knob moves. Without `params`, MIX and
    /// SOLO bind to nothing.
    SynthControls(SynthEditing&, juce::AudioProcessorValueTreeState* params, shell::ParamUndo* undo,
                  std::function<void()> onMix);

    /// Every control shows the record, without notifying.
    void showRecord();
    /// SOLO shows the lane's parameter.
    void showSolo();
    void showNote();
    /// The readout under the blend card: the mix, the preview's peaks, and what OFFSET does in this input mode.
    void showBlendReadout(const logic::SynthOneHit&, bool liveOrStealth);
    /// Ends a MIX drag that is still open, as its own undo step.
    void finishGestures();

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

private:
    void buildKnobs(juce::AudioProcessorValueTreeState*, shell::ParamUndo*);
    void buildChoosers();
    void buildButtons(juce::AudioProcessorValueTreeState*);
    void captureRecordKnob(juce::Slider&);

    SynthEditing& editing;
    std::function<void()> mixMoved;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> mixAttachment;
    std::function<void()> commitMixGesture;
};

} // namespace bt6::ui::synthed
