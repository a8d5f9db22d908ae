/*
 * Builds a lane's synth controls and ties them to the edited record. A change by the user is
 * written into the record and then sent on with `pushRecord`; `showRecord` goes the other way and
 * sets the controls silently, so showing a record does not edit it. MIX and solo are different:
 * they belong to plugin parameters, not to the record. The knobs that edit the record wrap each
 * drag in a synth gesture, while MIX has its own undo capture, which `finishGestures` commits.
 */
#include "ui/synthed/SynthControls.h"

#include "core/Utf8.h"
#include "ui/synthed/logic/SynthKnobs.h"
#include "ui/synthed/logic/SynthTexts.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/undo/SliderGestures.h"

namespace bt6::ui::synthed {
namespace {

constexpr TypeSpec noteType = type::label;
constexpr TypeSpec readoutType = type::caps;

// The literals hold UTF-8 bytes such as the middle dot, which JUCE's plain `const char*`
// constructor does not accept; text with such characters has to pass through here.
juce::String text(std::string_view s)
{
    return core::utf8(s);
}

void styleKnob(widgets::B6Knob& knob, int lane, std::string_view label, std::string_view unit, double min, double max,
               double defaultValue, bool centred)
{
    knob.setLabel(text(label));
    knob.setUnit(text(unit));
    knob.setAccentLane(lane);
    // An interval of 0 makes the knob continuous; any rounding is left to the formatter.
    knob.setRange(min, max, 0.0);
    knob.setDefaultValue(defaultValue);
    knob.setBipolar(centred);
}

} // namespace

SynthControls::SynthControls(SynthEditing& edits, juce::AudioProcessorValueTreeState* params, shell::ParamUndo* undo,
                             std::function<void()> onMix)
    : editing(edits), mixMoved(std::move(onMix))
{
    // `showRecord` comes last because the ratio box can select an entry only after `buildChoosers`
    // has added it.
    buildKnobs(params, undo);
    buildChoosers();
    buildButtons(params);
    showRecord();
}

// A drag sends many value changes, each with its own `pushRecord`; the gesture spans them from
// press to release.
void SynthControls::captureRecordKnob(juce::Slider& knob)
{
    knob.onDragStart = [this] { editing.beginSynthGesture(); };
    knob.onDragEnd = [this] { editing.endSynthGesture(); };
}

void SynthControls::buildKnobs(juce::AudioProcessorValueTreeState* params, shell::ParamUndo* undo)
{
    const int lane = editing.editedLane();
    auto& record = editing.editedRecord();
    using logic::ToneRow;
    // `record` is used only for the starting value. The change handler asks `editing` for the
    // record each time instead of holding on to this reference, and it captures the knob by
    // reference, which works because the knobs are members.
    const auto tone = [this, lane, &record](widgets::B6Knob& knob, ToneRow row, int index, const logic::KnobSpec& spec) {
        styleKnob(knob, lane, spec.label, spec.unit, spec.min, spec.max, spec.defaultValue, false);
        knob.setValueFormatter([format = spec.format](double v) { return juce::String(logic::formatToneKnob(format, v)); });
        // The starting value is set silently and before the handler is assigned, so building the
        // controls pushes nothing.
        knob.setValue(logic::toneKnobValue(record, row, index), juce::dontSendNotification);
        knob.onValueChange = [this, &knob, row, index] {
            logic::setToneKnobValue(editing.editedRecord(), row, index, knob.getValue());
            editing.pushRecord();
        };
        captureRecordKnob(knob);
    };
    for (std::size_t i = 0; i < firstTone.size(); ++i)
        tone(firstTone[i], ToneRow::First, static_cast<int>(i), logic::firstToneRow[i]);
    for (std::size_t i = 0; i < secondTone.size(); ++i)
        tone(secondTone[i], ToneRow::Second, static_cast<int>(i), logic::secondToneRow[i]);

    const auto& specs = logic::extKnobSpecs();
    // `extKnobs` needs at least as many entries as the spec table, since the table's size drives
    // the loop.
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const auto& spec = specs[i];
        auto& knob = extKnobs[i];
        styleKnob(knob, lane, spec.label, spec.unit, spec.min, spec.max, spec.defaultValue, spec.centred);
        knob.setTooltip(text(spec.tooltip));
        knob.setValueFormatter([kind = spec.readout](double v) { return juce::String(logic::formatKnobValue(kind, v)); });
        // The record is addressed by the spec's `knobId`, not by its place in the table;
        // `showRecord` uses the same mapping, so the table can be reordered without moving values
        // between fields.
        const int id = static_cast<int>(spec.knobId);
        knob.setValue(logic::extKnobValue(record, id), juce::dontSendNotification);
        knob.onValueChange = [this, &knob, id] {
            logic::setExtKnobValue(editing.editedRecord(), id, knob.getValue());
            editing.pushRecord();
        };
        captureRecordKnob(knob);
    }

    styleKnob(mixKnob, lane, "MIX", "%", 0.0, 100.0, 50.0, true);
    mixKnob.setValueFormatter([](double v) { return juce::String(logic::roundHalfAway(v)); });
    mixKnob.setTooltip(text(
        "MIX: the crossfade between this lane's SAMPLE layer and its SYNTH layer. 0 % = the sample alone (the synth is "
        "silent) \xC2\xB7 50 % = both at half \xC2\xB7 100 % = the synth alone (the sample layer is silent). Linear, so "
        "the two legs sum flat; double-click returns to 50 %. The same knob as the strip's MIX."));
    mixKnob.setValue(50.0, juce::dontSendNotification);
    // JUCE's attachment sends the parameter's value to the slider when it is created, so `onMix`
    // can already be called while the constructor runs.
    mixKnob.onValueChange = [this] {
        if (mixMoved)
            mixMoved();
    };
    const auto levelId = editing.laneParamId("synth.level");
    // Without this parameter MIX still moves and still calls `mixMoved`, but it has no attachment
    // and no undo capture.
    if (params != nullptr && params->getParameter(levelId) != nullptr) {
        mixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(*params, levelId, mixKnob);
        // The attachment sets the slider's range and double-click value from the parameter, so the
        // default of 50 is set again after it.
        mixKnob.setDefaultValue(50.0);
        commitMixGesture = shell::captureSliderGestures(mixKnob, undo, levelId, "Synth mix");
    }
}

void SynthControls::buildChoosers()
{
    osc2Ratio.setTooltip(text("OSC 2's pitch against FREQ: SUB an octave down \xC2\xB7 UNISON \xC2\xB7 FIFTH (the 909 "
                              "toms' pair) \xC2\xB7 SNARE 330/180 (the 909 snare's pair) \xC2\xB7 OCTAVE."));
    // JUCE keeps item id 0 for "nothing selected", so ids start at 1 and the record stores the id
    // less one: OCTAVE has id 5 and is stored as 4.
    int id = 1;
    for (const auto* name : {"SUB", "UNISON", "FIFTH", "SNARE", "OCTAVE"})
        osc2Ratio.addItem(name, id++);
    osc2Ratio.onChange = [this] {
        if (const int chosen = osc2Ratio.getSelectedId(); chosen > 0) {
            editing.editedRecord().osc2Ratio = static_cast<std::uint8_t>(std::min(chosen - 1, 4));
            editing.pushRecord();
        }
    };

    velocityRange.setLane(editing.editedLane());
    // The literal is split after `\x93` because a hex escape takes every hex digit that follows;
    // joined, it would swallow the 100.
    velocityRange.setTooltip(text("RANGE: the synth fires only for hits between these levels (0\xE2\x80\x93" "100 % of "
                                  "the detected hit level) \xE2\x80\x94 reinforce only the hard hits, or only the ghosts. "
                                  "Drag an end; double-click an end resets it."));
    // Both ends are written before the single push, so a new range is never sent with only one end
    // changed.
    velocityRange.onRangeChange = [this](double low, double high) {
        logic::setExtKnobValue(editing.editedRecord(), static_cast<int>(logic::ExtKnob::VelMin), low);
        logic::setExtKnobValue(editing.editedRecord(), static_cast<int>(logic::ExtKnob::VelMax), high);
        editing.pushRecord();
    };

    for (auto* group : {&noiseMode, &filterMode})
        group->setFitToText(true);
    noiseMode.setTooltip(text("Noise filter at NOISE F: LP \xC2\xB7 BP \xC2\xB7 HP (HP is the classic law; BP near 10 kHz "
                              "is the 808 metal recipe)."));
    filterMode.setTooltip(text("Main 24 dB/oct filter at CUTOFF: LP (the classic pair) \xC2\xB7 BP \xC2\xB7 HP \xE2\x80\x94 "
                               "same sweep, RESO and drive order. BP near 10 kHz on CLUSTER is the 808 hat law. BP sits "
                               "6 dB under LP at RESO 0 and rises with RESO."));
    noiseMode.onSelect = [this](int index) {
        // The clamp comes before the narrowing: an index of -1 would otherwise become 255 in the
        // record, and here it becomes 0.
        editing.editedRecord().noiseMode = static_cast<std::uint8_t>(std::clamp(index, 0, 2));
        editing.pushRecord();
    };
    filterMode.onSelect = [this](int index) {
        editing.editedRecord().filterMode = static_cast<std::uint8_t>(std::clamp(index, 0, 2));
        editing.pushRecord();
    };
}

void SynthControls::buildButtons(juce::AudioProcessorValueTreeState* params)
{
    const int lane = editing.editedLane();
    noteLabel.setName("Note snap");
    noteLabel.setTitle("Nearest note");
    noteLabel.setFont(makeFont(noteType));
    noteLabel.setJustificationType(juce::Justification::centred);
    noteLabel.setColour(juce::Label::textColourId, Theme::instance().laneColour(lane));
    noteLabel.setColour(juce::Label::backgroundColourId, themeColour(ThemeColour::plot));
    noteLabel.setColour(juce::Label::outlineColourId, themeColour(ThemeColour::divider));
    noteLabel.setEditable(false);
    showNote();

    polarityButton.setName("Polarity flip");
    polarityButton.setTitle("Polarity flip");
    polarityButton.setClickingTogglesState(true);
    polarityButton.setTooltip(text("Flip the synth layer's polarity (\xE2\x88\x92). Check the blend in mono against the "
                                   "sample's low end."));
    // JUCE flips the toggle before it calls `onClick`, so the state read here is the new one.
    polarityButton.onClick = [this] {
        editing.editedRecord().polarityFlip = polarityButton.getToggleState();
        editing.pushRecord();
    };
    polarityButton.onStateChange = [this] { polarityButton.setLit(polarityButton.getToggleState()); };

    soloButton.setName("Synth solo");
    soloButton.setTitle("Synth solo");
    soloButton.setClickingTogglesState(true);
    soloButton.setTooltip("Audition the synth layer alone on this lane: samples, stack and dry muted; morph, reverb and "
                          "the strip still run. Automatable.");
    showSolo();
    // The click joins a synth gesture that is already open and ends only one that it opened
    // itself; otherwise it would cut short the gesture around it. `params` is kept by the handler
    // and must outlive the button.
    soloButton.onClick = [this, params] {
        const bool opened = !editing.synthGestureOpen();
        editing.beginSynthGesture();
        if (params != nullptr)
            if (auto* parameter = params->getParameter(editing.laneParamId("synth.solo")))
                shell::setAsGesture(*parameter, soloButton.getToggleState() ? 1.0f : 0.0f);
        if (opened)
            editing.endSynthGesture();
    };
    soloButton.onStateChange = [this] { soloButton.setLit(soloButton.getToggleState()); };

    blendReadout.setName("Blend readout");
    blendReadout.setTitle("Blend readout");
    blendReadout.setFont(makeFont(readoutType));
    blendReadout.setColour(juce::Label::textColourId, themeColour(ThemeColour::textMuted));
    blendReadout.setJustificationType(juce::Justification::centredLeft);
}

// Neither the note label nor the blend readout is updated here, although both read the record;
// after a change of frequency or offset, `showNote` and `showBlendReadout` have to be called as
// well.
void SynthControls::showRecord()
{
    const auto& record = editing.editedRecord();
    using logic::ToneRow;
    for (std::size_t i = 0; i < firstTone.size(); ++i)
        firstTone[i].setValue(logic::toneKnobValue(record, ToneRow::First, static_cast<int>(i)), juce::dontSendNotification);
    for (std::size_t i = 0; i < secondTone.size(); ++i)
        secondTone[i].setValue(logic::toneKnobValue(record, ToneRow::Second, static_cast<int>(i)),
                               juce::dontSendNotification);
    const auto& specs = logic::extKnobSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i)
        extKnobs[i].setValue(logic::extKnobValue(record, static_cast<int>(specs[i].knobId)), juce::dontSendNotification);
    // The reverse of the chooser's mapping, with the same upper limit: a stored 2 selects id 3,
    // FIFTH, and a stored 7 is shown as OCTAVE.
    osc2Ratio.setSelectedId(std::min<int>(record.osc2Ratio, 4) + 1, juce::dontSendNotification);
    velocityRange.setRange(record.velRangeMinPct, record.velRangeMaxPct);
    for (auto [group, value] : {std::pair{&noiseMode, record.noiseMode}, std::pair{&filterMode, record.filterMode}}) {
        const int index = std::min<int>(value, 2);
        // A group that has no segments yet is skipped, and so is one that already shows the right
        // index.
        if (group->segmentCount() > 0 && group->selectedIndex() != index)
            group->setSelectedIndex(index, false);
    }
    polarityButton.setToggleState(record.polarityFlip, juce::dontSendNotification);
    // A silent `setToggleState` does not fire `onStateChange`, which normally updates the light,
    // so it is set by hand.
    polarityButton.setLit(record.polarityFlip);
}

void SynthControls::showSolo()
{
    // The parameter is a float, so 0.5 and above counts as on; the fallback of 0 shows solo as
    // off.
    const bool solo = editing.rawValue(editing.laneParamId("synth.solo"), 0.0f) >= 0.5f;
    soloButton.setToggleState(solo, juce::dontSendNotification);
    soloButton.setLit(solo);
}

void SynthControls::showNote()
{
    noteLabel.setText(logic::noteName(editing.editedRecord().freqHz), juce::dontSendNotification);
}

// Only the first part follows the MIX knob. The two peaks come from `oneHit` and belong to the
// fixed settings of 100 % and 50 %, so turning MIX does not change them.
void SynthControls::showBlendReadout(const logic::SynthOneHit& oneHit, bool liveOrStealth)
{
    const auto dot = text(" \xC2\xB7 ");
    juce::String readout = text(logic::mixReadout(mixKnob.getValue()));
    readout << dot << "PEAK " << text(logic::peakText(oneHit.solidPeakDb)) << " @ 100 %";
    readout << dot << text(logic::peakText(oneHit.ghostPeakDb)) << " @ 50 %";
    // The live or stealth text takes precedence and appears whatever the offset is; the detection
    // lead text needs a negative offset. Otherwise the readout ends after the peaks.
    if (liveOrStealth)
        readout << dot << "OFFSET < 0 acts as 0 here (Live / STEALTH; MIDI-in fires too)";
    else if (editing.editedRecord().offsetMs < 0.0f)
        readout << dot << text("OFFSET < 0 runs on the detection lead \xE2\x80\x94 clamped per hit to what the lead allows");
    blendReadout.setText(readout, juce::dontSendNotification);
}

// The commit function exists only when MIX was attached to its parameter; without one there is
// nothing to finish.
void SynthControls::finishGestures()
{
    if (commitMixGesture)
        commitMixGesture();
}

} // namespace bt6::ui::synthed
