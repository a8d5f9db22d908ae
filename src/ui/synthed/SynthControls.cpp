// The header and the controls of the synth editor, and the editor-wide actions behind them.
#include "core/Lane.h"
#include "core/Utf8.h"
#include "params/Catalogue.h"
#include "ui/synthed/SynthEditOverlay.h"
#include "ui/synthed/logic/SynthKnobs.h"
#include "ui/synthed/logic/SynthRecipes.h"
#include "ui/synthed/logic/SynthTexts.h"
#include "ui/synthed/overlay/MorphBrowser.h"
#include "ui/synthed/overlay/MorphCard.h"
#include "ui/synthed/overlay/WaveRow.h"
#include "ui/widgets/undo/SliderGestures.h"

namespace bt6::ui::synthed {
namespace {

constexpr std::array laneCaps{"KICK", "SNARE", "HI-HAT", "TOMS", "RIDE", "CRASH"};
constexpr const char* presetTooltip =
    "Factory recipes by drum family; opens on this lane's family. Applying one is one undo step \"Synth edit\".";
constexpr TypeSpec titleType = type::heading;
constexpr TypeSpec noteType = type::label;
constexpr TypeSpec readoutType = type::caps;
constexpr int ratioChooserWidth = 84;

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
    knob.setRange(min, max, 0.0);
    knob.setDefaultValue(defaultValue);
    knob.setBipolar(centred);
}

} // namespace

void SynthEditOverlay::captureRecordKnob(juce::Slider& knob)
{
    knob.onDragStart = [this] { beginSynthGesture(); };
    knob.onDragEnd = [this] { endSynthGesture(); };
}

void SynthEditOverlay::buildHeader()
{
    titleLabel.setName("Synth editor name");
    titleLabel.setTitle("Synth editor name");
    titleLabel.setText(text(core::laneNames[static_cast<std::size_t>(lane)]) + text(" \xE2\x80\x94 Synth"),
                       juce::dontSendNotification);
    titleLabel.setTooltip(text("Layered under the sample, pre-blend \xE2\x80\x94 retriggers with every detected hit"));
    titleLabel.setFont(makeFont(titleType));
    titleLabel.setColour(juce::Label::textColourId, themeColour(ThemeColour::textStrong));
    titleLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(titleLabel);

    const auto& recipes = logic::factoryRecipes();
    for (int family = 0; family < logic::recipeFamilyCount; ++family) {
        presetChooser.addSectionHeading(text(logic::familyName(static_cast<logic::RecipeFamily>(family))));
        for (int i = 0; i < logic::recipeCount; ++i)
            if (static_cast<int>(recipes[static_cast<std::size_t>(i)].family) == family)
                presetChooser.addItem(text(recipes[static_cast<std::size_t>(i)].name), i + 1);
    }
    presetChooser.setTooltip(presetTooltip);
    presetChooser.onChange = [this] {
        if (const int id = presetChooser.getSelectedId(); id > 0)
            applyRecipe(id - 1);
    };
    addAndMakeVisible(presetChooser);

    previousPreset.setTooltip("Previous preset");
    previousPreset.onClick = [this] {
        applyRecipe(recipeIndex < 0 ? logic::recipeCount - 1 : (recipeIndex + logic::recipeCount - 1) % logic::recipeCount);
    };
    nextPreset.setTooltip("Next preset");
    nextPreset.onClick = [this] { applyRecipe(recipeIndex < 0 ? 0 : (recipeIndex + 1) % logic::recipeCount); };
    addAndMakeVisible(previousPreset);
    addAndMakeVisible(nextPreset);

    abSlots.setTooltip(text("A \xE2\xA7\x89 B: two in-memory copies of this lane's synth record \xE2\x80\x94 compare two "
                            "settings. The strip's LEVEL / MORPH / SOLO stay."));
    abSlots.onSelect = [this](int index) { switchSlot(index); };
    addAndMakeVisible(abSlots);

    copyTo.setTooltip("Copy this lane's synth record (DSP fields; the target keeps its MORPH settings) to another lane, "
                      "or to all.");
    for (int other = 0; other < core::laneCount; ++other)
        if (other != lane)
            copyTo.addItem(laneCaps[static_cast<std::size_t>(other)], other + 1);
    copyTo.addItem("ALL LANES", allLanes);
    copyTo.setText("COPY TO", juce::dontSendNotification);
    copyTo.onChange = [this] {
        if (const int id = copyTo.getSelectedId(); id > 0)
            copyToLanes(id == allLanes ? allLanes : id - 1);
        copyTo.setText("COPY TO", juce::dontSendNotification);
    };
    addAndMakeVisible(copyTo);

    synthSwitch.setTooltip(text("Mirrors the strip\xE2\x80\x99s SYNTH switch"));
    if (deps.params != nullptr && deps.params->getParameter(laneParamId("synth.on")) != nullptr)
        switchBinding = std::make_unique<shell::ParameterButtonUndo>(*deps.params, laneParamId("synth.on"), synthSwitch,
                                                                     paramUndo.get(), "Synth on/off");
    addAndMakeVisible(synthSwitch);

    closeButton.onClick = [this] {
        if (deps.onClose)
            deps.onClose();
    };
    addAndMakeVisible(closeButton);
}

void SynthEditOverlay::buildKnobs()
{
    using logic::ToneRow;
    const auto tone = [this](widgets::B6Knob& knob, ToneRow row, int index, const logic::KnobSpec& spec) {
        styleKnob(knob, lane, spec.label, spec.unit, spec.min, spec.max, spec.defaultValue, false);
        knob.setValueFormatter([format = spec.format](double v) { return juce::String(logic::formatToneKnob(format, v)); });
        knob.setValue(logic::toneKnobValue(record, row, index), juce::dontSendNotification);
        knob.onValueChange = [this, &knob, row, index] {
            logic::setToneKnobValue(record, row, index, knob.getValue());
            pushRecord();
        };
        captureRecordKnob(knob);
    };
    for (std::size_t i = 0; i < firstTone.size(); ++i)
        tone(firstTone[i], ToneRow::First, static_cast<int>(i), logic::firstToneRow[i]);
    for (std::size_t i = 0; i < secondTone.size(); ++i)
        tone(secondTone[i], ToneRow::Second, static_cast<int>(i), logic::secondToneRow[i]);

    const auto& specs = logic::extKnobSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const auto& spec = specs[i];
        auto& knob = extKnobs[i];
        styleKnob(knob, lane, spec.label, spec.unit, spec.min, spec.max, spec.defaultValue, spec.centred);
        knob.setTooltip(text(spec.tooltip));
        knob.setValueFormatter([kind = spec.readout](double v) { return juce::String(logic::formatKnobValue(kind, v)); });
        const int id = static_cast<int>(spec.knobId);
        knob.setValue(logic::extKnobValue(record, id), juce::dontSendNotification);
        knob.onValueChange = [this, &knob, id] {
            logic::setExtKnobValue(record, id, knob.getValue());
            pushRecord();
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
    mixKnob.onValueChange = [this] { renderOneHit(); };
    if (deps.params != nullptr && deps.params->getParameter(laneParamId("synth.level")) != nullptr) {
        mixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            *deps.params, laneParamId("synth.level"), mixKnob);
        mixKnob.setDefaultValue(50.0);
        commitMixGesture = shell::captureSliderGestures(mixKnob, paramUndo.get(), laneParamId("synth.level"), "Synth mix");
    }
}

void SynthEditOverlay::buildSecondaryControls()
{
    osc2Ratio.setTooltip(text("OSC 2's pitch against FREQ: SUB an octave down \xC2\xB7 UNISON \xC2\xB7 FIFTH (the 909 "
                              "toms' pair) \xC2\xB7 SNARE 330/180 (the 909 snare's pair) \xC2\xB7 OCTAVE."));
    int id = 1;
    for (const auto* name : {"SUB", "UNISON", "FIFTH", "SNARE", "OCTAVE"})
        osc2Ratio.addItem(name, id++);
    osc2Ratio.onChange = [this] {
        if (const int chosen = osc2Ratio.getSelectedId(); chosen > 0) {
            record.osc2Ratio = static_cast<std::uint8_t>(std::min(chosen - 1, 4));
            pushRecord();
        }
    };

    velocityRange.setLane(lane);
    velocityRange.setTooltip(text("RANGE: the synth fires only for hits between these levels (0\xE2\x80\x93" "100 % of "
                                  "the detected hit level) \xE2\x80\x94 reinforce only the hard hits, or only the ghosts. "
                                  "Drag an end; double-click an end resets it."));
    velocityRange.onRangeChange = [this](double low, double high) {
        logic::setExtKnobValue(record, static_cast<int>(logic::ExtKnob::VelMin), low);
        logic::setExtKnobValue(record, static_cast<int>(logic::ExtKnob::VelMax), high);
        pushRecord();
    };

    for (auto* group : {&noiseMode, &filterMode})
        group->setFitToText(true);
    noiseMode.setTooltip(text("Noise filter at NOISE F: LP \xC2\xB7 BP \xC2\xB7 HP (HP is the classic law; BP near 10 kHz "
                              "is the 808 metal recipe)."));
    filterMode.setTooltip(text("Main 24 dB/oct filter at CUTOFF: LP (the classic pair) \xC2\xB7 BP \xC2\xB7 HP \xE2\x80\x94 "
                               "same sweep, RESO and drive order. BP near 10 kHz on CLUSTER is the 808 hat law. BP sits "
                               "6 dB under LP at RESO 0 and rises with RESO."));
    noiseMode.onSelect = [this](int index) {
        record.noiseMode = static_cast<std::uint8_t>(std::clamp(index, 0, 2));
        pushRecord();
    };
    filterMode.onSelect = [this](int index) {
        record.filterMode = static_cast<std::uint8_t>(std::clamp(index, 0, 2));
        pushRecord();
    };

    noteLabel.setName("Note snap");
    noteLabel.setTitle("Nearest note");
    noteLabel.setFont(makeFont(noteType));
    noteLabel.setJustificationType(juce::Justification::centred);
    noteLabel.setColour(juce::Label::textColourId, Theme::instance().laneColour(lane));
    noteLabel.setColour(juce::Label::backgroundColourId, themeColour(ThemeColour::plot));
    noteLabel.setColour(juce::Label::outlineColourId, themeColour(ThemeColour::divider));
    noteLabel.setEditable(false);
    noteLabel.setText(logic::noteName(record.freqHz), juce::dontSendNotification);

    polarityButton.setName("Polarity flip");
    polarityButton.setTitle("Polarity flip");
    polarityButton.setClickingTogglesState(true);
    polarityButton.setTooltip(text("Flip the synth layer's polarity (\xE2\x88\x92). Check the blend in mono against the "
                                   "sample's low end."));
    polarityButton.onClick = [this] {
        record.polarityFlip = polarityButton.getToggleState();
        pushRecord();
    };
    polarityButton.onStateChange = [this] { polarityButton.setLit(polarityButton.getToggleState()); };

    soloButton.setName("Synth solo");
    soloButton.setTitle("Synth solo");
    soloButton.setClickingTogglesState(true);
    soloButton.setTooltip("Audition the synth layer alone on this lane: samples, stack and dry muted; morph, reverb and "
                          "the strip still run. Automatable.");
    const bool solo = rawValue(laneParamId("synth.solo"), 0.0f) >= 0.5f;
    soloButton.setToggleState(solo, juce::dontSendNotification);
    soloButton.setLit(solo);
    soloButton.onClick = [this] {
        const bool opened = !gestureOpen;
        beginSynthGesture();
        if (deps.params != nullptr)
            if (auto* parameter = deps.params->getParameter(laneParamId("synth.solo")))
                shell::setAsGesture(*parameter, soloButton.getToggleState() ? 1.0f : 0.0f);
        if (opened)
            endSynthGesture();
    };
    soloButton.onStateChange = [this] { soloButton.setLit(soloButton.getToggleState()); };

    blendReadout.setName("Blend readout");
    blendReadout.setTitle("Blend readout");
    blendReadout.setFont(makeFont(readoutType));
    blendReadout.setColour(juce::Label::textColourId, themeColour(ThemeColour::textMuted));
    blendReadout.setJustificationType(juce::Justification::centredLeft);
    syncControls();
}

void SynthEditOverlay::fillCards()
{
    for (int i = 0; i < logic::cardCount; ++i) {
        cards[static_cast<std::size_t>(i)] = std::make_unique<SynthCard>(i, lane);
        addChildComponent(*cards[static_cast<std::size_t>(i)]);
        cards[static_cast<std::size_t>(i)]->setVisible(i != logic::morphCard || showMorph);
    }
    using logic::ExtKnob;
    const auto ext = [this](ExtKnob id) -> juce::Component* { return &extKnobs[static_cast<std::size_t>(id)]; };
    using Entry = SynthCard::SecondRowEntry;

    waveWell.setHeaderRow(waveRow.get());
    auto& tone = *cards[0];
    tone.setView(&waveWell);
    tone.setFirstRow({&firstTone[0]});
    tone.setSecondRow({Entry{ext(ExtKnob::Osc2)}, Entry{&osc2Ratio, true, "RATIO", ratioChooserWidth}});
    // The one card whose first row holds a single knob shows the note beside it.
    tone.setSideControl(&noteLabel);

    auto& pitch = *cards[1];
    pitch.setView(&pitchWell);
    pitch.setFirstRow({ext(ExtKnob::PitchEnv), ext(ExtKnob::PitchTime)});
    pitch.setSecondRow({Entry{&firstTone[1]}});

    auto& noise = *cards[2];
    noise.setView(&noiseWell);
    noise.setFirstRow({&firstTone[3], &firstTone[4]});
    noise.setSecondRow({Entry{&noiseMode, true, "NOISE MODE", noiseMode.contentWidth()}, Entry{ext(ExtKnob::NoiseDecay)},
                        Entry{ext(ExtKnob::NoiseWidth)}});

    auto& filter = *cards[3];
    filter.setView(&filterWell);
    filter.setFirstRow({&secondTone[0], &secondTone[1], &secondTone[2]});
    filter.setSecondRow({Entry{&filterMode, true, "FILTER MODE", filterMode.contentWidth()}, Entry{&secondTone[3]}});

    auto& envelope = *cards[4];
    envelope.setView(&envWell);
    envelope.setFirstRow({&firstTone[2], ext(ExtKnob::Click)});
    envelope.setSecondRow({Entry{ext(ExtKnob::Attack)}, Entry{ext(ExtKnob::ClickTone)}});

    velocityWell.setRangeRibbon(&velocityRange);
    auto& dynamics = *cards[5];
    dynamics.setView(&velocityWell);
    dynamics.setFirstRow({ext(ExtKnob::VelLevel), ext(ExtKnob::Humanize)});
    dynamics.setSecondRow({Entry{ext(ExtKnob::VelDecay)}, Entry{ext(ExtKnob::VelPitch)}, Entry{ext(ExtKnob::VelCutoff)}});

    auto& blend = *cards[6];
    blend.setView(&blendWell);
    blend.setFirstRow({&mixKnob, ext(ExtKnob::Offset), ext(ExtKnob::Duck)});
    blend.setFirstRowItems({{&polarityButton, polarityButton.bestWidth()}, {&soloButton, soloButton.bestWidth()}});
    blend.setFooter(&blendReadout);

    auto& morph = *cards[logic::morphCard];
    morph.setHeaderControl(morphSwitch.get());
    for (juce::Component* extra : std::initializer_list<juce::Component*>{selectButton.get(), pad.get(), variations.get()})
        morph.addExtra(extra);
    morph.setPaintHook([this](juce::Graphics& g) { paintMorphCard(g); });
    morph.setOverlayHook([this](juce::Graphics& g) { paintMorphCardOver(g); });

    addChildComponent(*browser);
    addAndMakeVisible(scope);
    addAndMakeVisible(spectrum);
}

void SynthEditOverlay::syncControls()
{
    using logic::ToneRow;
    for (std::size_t i = 0; i < firstTone.size(); ++i)
        firstTone[i].setValue(logic::toneKnobValue(record, ToneRow::First, static_cast<int>(i)), juce::dontSendNotification);
    for (std::size_t i = 0; i < secondTone.size(); ++i)
        secondTone[i].setValue(logic::toneKnobValue(record, ToneRow::Second, static_cast<int>(i)),
                               juce::dontSendNotification);
    const auto& specs = logic::extKnobSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i)
        extKnobs[i].setValue(logic::extKnobValue(record, static_cast<int>(specs[i].knobId)), juce::dontSendNotification);
    osc2Ratio.setSelectedId(std::min<int>(record.osc2Ratio, 4) + 1, juce::dontSendNotification);
    velocityRange.setRange(record.velRangeMinPct, record.velRangeMaxPct);
    for (auto [group, value] : {std::pair{&noiseMode, record.noiseMode}, std::pair{&filterMode, record.filterMode}}) {
        const int index = std::min<int>(value, 2);
        if (group->segmentCount() > 0 && group->selectedIndex() != index)
            group->setSelectedIndex(index, false);
    }
    polarityButton.setToggleState(record.polarityFlip, juce::dontSendNotification);
    polarityButton.setLit(record.polarityFlip);
    if (morphSwitch != nullptr)
        morphSwitch->setToggleState(record.morphOn, juce::dontSendNotification);
}

void SynthEditOverlay::applyRecipe(int index)
{
    if (index < 0 || index >= logic::recipeCount)
        return;
    record = logic::withLaneMorph(logic::factoryRecipes()[static_cast<std::size_t>(index)].settings, record);
    recipeIndex = index;
    syncControls();
    pushRecord();
    waveRow->repaint();
    repaint();
}

void SynthEditOverlay::updatePresetChooser()
{
    juce::String tooltip = presetTooltip;
    if (recipeIndex < 0 || recipeIndex >= logic::recipeCount) {
        presetChooser.setText("PRESET", juce::dontSendNotification);
    } else {
        const auto& recipe = logic::factoryRecipes()[static_cast<std::size_t>(recipeIndex)];
        const bool edited = !logic::recipeMatches(record, recipeIndex);
        presetChooser.setText(text(recipe.name) + (edited ? text(" \xC2\xB7") : juce::String()),
                              juce::dontSendNotification);
        tooltip << "\n" << text(recipe.note);
    }
    presetChooser.setTooltip(tooltip);
}

void SynthEditOverlay::switchSlot(int index)
{
    const int next = index == 0 ? 0 : 1;
    if (next == slot)
        return;
    slots[static_cast<std::size_t>(slot)] = record;
    slot = next;
    record = slots[static_cast<std::size_t>(slot)];
    recipeIndex = logic::findFactoryRecipe(record);
    syncControls();
    pushRecord();
    pad->repaint();
    waveRow->repaint();
    repaint();
}

void SynthEditOverlay::copyToLanes(int target)
{
    if (!deps.readSynth || !deps.writeSynth)
        return;
    std::vector<int> targets;
    for (int other = 0; other < core::laneCount; ++other)
        if (other != lane && (target == allLanes || target == other))
            targets.push_back(other);
    if (targets.empty())
        return;

    if (paramUndo != nullptr) {
        juce::StringArray ids;
        for (const int other : targets)
            ids.addArray(idsOfLane(other));
        paramUndo->begin(ids);
    }
    for (const int other : targets) {
        const auto kept = deps.readSynth(other);
        deps.writeSynth(other, logic::withLaneMorph(record, kept));
    }
    if (paramUndo != nullptr)
        paramUndo->commit("Copy synth");
}

juce::String SynthEditOverlay::oneHitCaption() const
{
    static constexpr std::array waveNames{"EXPONENTIAL", "TRAPEZOID", "TRIANGLE", "SAW", "SINE", "SQUARE", "CLUSTER"};
    const auto dot = text(" \xC2\xB7 ");
    juce::String caption = "ONE HIT";
    caption << dot << logic::formatHz(record.freqHz) << " Hz " << logic::noteName(record.freqHz);
    caption << dot << "DECAY " << juce::String(logic::roundHalfAway(record.decayMs)) << " ms";
    caption << dot << waveNames[std::min<std::size_t>(oneHit.params.sound.wave, waveNames.size() - 1)];
    caption << dot << logic::formatOneDecimal(oneHit.sampleRate / 1000.0) << " kHz";
    caption << dot << "seed " << juce::String(static_cast<juce::uint64>(oneHit.seed));
    return caption;
}

void SynthEditOverlay::updateBlendReadout()
{
    const auto dot = text(" \xC2\xB7 ");
    juce::String readout = text(logic::mixReadout(mixKnob.getValue()));
    readout << dot << "PEAK " << text(logic::peakText(oneHit.solidPeakDb)) << " @ 100 %";
    readout << dot << text(logic::peakText(oneHit.ghostPeakDb)) << " @ 50 %";
    if (blendWell.liveInput || blendWell.stealth)
        readout << dot << "OFFSET < 0 acts as 0 here (Live / STEALTH; MIDI-in fires too)";
    else if (record.offsetMs < 0.0f)
        readout << dot << text("OFFSET < 0 runs on the detection lead \xE2\x80\x94 clamped per hit to what the lead allows");
    blendReadout.setText(readout, juce::dontSendNotification);
}

} // namespace bt6::ui::synthed
