/*
 * Edits one lane's drum synth through a working record that the controls and wells change, the
 * hooks write to the lane, and a rendered preview hit illustrates. An edit ends in pushRecord,
 * which writes the record within a gesture, renders the hit and redraws. Parameter changes come
 * back through parameterChanged and an async update into refreshFromLane, which rereads the record
 * unless a gesture is open; closing the gesture asks for that refresh again. The wells, the scope
 * and the spectrum hold pointers to the record and the rendered hit, so both are updated in place.
 */
#include "ui/synthed/SynthEditOverlay.h"

#include "core/Lane.h"
#include "core/Utf8.h"
#include "params/Catalogue.h"
#include "ui/synthed/logic/SynthKnobs.h"
#include "ui/synthed/logic/SynthRecipes.h"
#include "ui/synthed/logic/SynthTexts.h"
#include "ui/synthed/overlay/MorphBrowser.h"
#include "ui/synthed/overlay/MorphCard.h"
#include "ui/synthed/overlay/WaveRow.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Glyphs.h"

namespace bt6::ui::synthed {
namespace {

constexpr const char* editStep = "Synth edit";
constexpr TypeSpec synthWordType = type::label;
constexpr TypeSpec chevronType = type::section;
constexpr int ratioChooserWidth = 84;

juce::String text(std::string_view s)
{
    return core::utf8(s);
}

int clampLane(int lane)
{
    return std::clamp(lane, 0, core::laneCount - 1);
}

// Null without parameters, so each use of paramUndo has to test it first. A non-null result also
// implies that deps.params is set, which copyToLanes relies on when it calls idsOfLane.
std::unique_ptr<shell::ParamUndo> makeParamUndo(const SynthEditDeps& deps)
{
    if (deps.params == nullptr)
        return nullptr;
    auto undo = std::make_unique<shell::ParamUndo>(*deps.params, deps.undoManager);
    // Shaping the synth leaves it, and its morph, as switched as they were.
    undo->switchesSectionsOn = false;
    return undo;
}

state::LaneSynthState readRecord(const SynthEditDeps& deps, int lane)
{
    return deps.readSynth ? deps.readSynth(lane) : state::LaneSynthState{};
}

} // namespace

// The initialisers run in the order of the members' declaration: the lane is clamped before the
// record is read with it, and both A/B slots start as copies of that record.
SynthEditOverlay::SynthEditOverlay(SynthEditDeps hooks)
    : deps(std::move(hooks)),
      showMorph(deps.showMorph),
      lane(clampLane(deps.lane)),
      record(readRecord(deps, lane)),
      slots{record, record},
      paramUndo(makeParamUndo(deps)),
      header(*this, *this, lane, deps.params, paramUndo.get()),
      controls(*this, deps.params, paramUndo.get(), [this] { renderOneHit(); }),
      morph(*this, deps, showMorph)
{
    setName("Synth editor");
    setTitle("Synth editor");
    // Filled before listenToParameters and before a user can start a gesture, as both work from
    // this list.
    if (deps.params != nullptr)
        synthIds = idsOfLane(lane);
    recipeIndex = logic::findFactoryRecipe(record);

    wireWells();
    fillCards();
    // The `true` also delivers presses on nested children, which mouseDown needs to see clicks
    // that land on knobs and cards.
    addMouseListener(this, true);
    listenToParameters(true);

    updateInputModeFlags();
    renderOneHit();
    updateCardStates();
    header.showRecipe(record);
    if (deps.viz != nullptr)
        deps.viz->addClient(this);
}

// Gives each well the address of the record and of the knobs it works with. The addresses stay
// valid because the record and the knob arrays are members that are never reallocated. The array
// positions used here must agree with those in fillCards, or a well would move a knob that sits on
// another card.
void SynthEditOverlay::wireWells()
{
    const double rate = sessionRate();
    for (SynthWell* well : std::initializer_list<SynthWell*>{&waveWell, &pitchWell, &noiseWell, &filterWell, &envWell,
                                                              &velocityWell, &blendWell})
        well->setState(&record, lane, rate);
    using logic::ExtKnob;
    auto& firstTone = controls.firstTone;
    auto& secondTone = controls.secondTone;
    const auto ext = [this](ExtKnob id) { return &controls.extKnobs[static_cast<std::size_t>(id)]; };
    pitchWell.depthKnob = ext(ExtKnob::PitchEnv);
    pitchWell.timeKnob = ext(ExtKnob::PitchTime);
    noiseWell.xKnob = &firstTone[4];
    noiseWell.yKnob = &firstTone[3];
    filterWell.xKnob = &secondTone[0];
    filterWell.yKnob = &secondTone[1];
    envWell.decayKnob = &firstTone[2];
    envWell.clickKnob = ext(ExtKnob::Click);
    velocityWell.levelKnob = ext(ExtKnob::VelLevel);
    blendWell.offsetKnob = ext(ExtKnob::Offset);
    blendWell.duckKnob = ext(ExtKnob::Duck);
    // A drag on one of these opens the editor's gesture at its start and closes it at its end, so
    // the many writes in between become one undo step.
    captureCanvas(pitchWell);
    captureCanvas(noiseWell);
    captureCanvas(filterWell);
    captureCanvas(envWell);
    captureCanvas(velocityWell);
    captureCanvas(blendWell);
    captureCanvas(controls.velocityRange);
    ext(ExtKnob::VelDecay)->addMouseListener(&lawHovers[0], false);
    ext(ExtKnob::VelPitch)->addMouseListener(&lawHovers[1], false);
    ext(ExtKnob::VelCutoff)->addMouseListener(&lawHovers[2], false);
    // The pictures read the hit through this pointer, so renderOneHit only has to update it, mark
    // them dirty and repaint.
    scope.oneHit = &oneHit;
    scope.lane = lane;
    spectrum.oneHit = &oneHit;
    spectrum.lane = lane;
    spectrum.record = &record;
}

// Queued work is dropped first, then open drags are committed while the parameters and the undo
// object still exist, and only then does the editor detach from the parameters and the viz
// service.
SynthEditOverlay::~SynthEditOverlay()
{
    cancelPendingUpdate();
    deferredRender.cancelPendingUpdate();
    // A drag that the close interrupts still becomes its undo step.
    if (gestureOpen && paramUndo != nullptr)
        paramUndo->commit(editStep);
    gestureOpen = false;
    controls.finishGestures();
    listenToParameters(false);
    if (deps.viz != nullptr)
        deps.viz->removeClient(this);
    removeMouseListener(this);
}

std::unique_ptr<juce::AccessibilityHandler> SynthEditOverlay::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::group);
}

// Collects the lane's synth parameters by prefix: "kick.synth." takes in "kick.synth.solo" but not
// the lane's stealth parameter. Catalogue entries that the processor doesn't hold are left out.
// Needs deps.params whenever an entry matches, so callers check it beforehand.
juce::StringArray SynthEditOverlay::idsOfLane(int otherLane) const
{
    juce::StringArray ids;
    const std::string prefix = std::string(core::laneWords[static_cast<std::size_t>(otherLane)]) + ".synth.";
    for (const auto& spec : params::kParamSpecs)
        if (spec.id.starts_with(prefix) && deps.params->getParameter(core::utf8(spec.id)) != nullptr)
            ids.add(core::utf8(spec.id));
    return ids;
}

// Adds or removes the same set both times, since neither synthIds nor the lane changes after
// construction. Besides the synth's own parameters it follows the input mode and the lane's
// stealth switch, which decide what the blend card shows.
void SynthEditOverlay::listenToParameters(bool listen)
{
    if (deps.params == nullptr)
        return;
    juce::StringArray ids = synthIds;
    ids.add("input.mode");
    ids.add(core::utf8(params::laneParamId(lane, "stealth")));
    for (const auto& id : ids) {
        if (deps.params->getParameter(id) == nullptr)
            continue;
        if (listen)
            deps.params->addParameterListener(id, this);
        else
            deps.params->removeParameterListener(id, this);
    }
}

juce::String SynthEditOverlay::laneParamId(std::string_view name) const
{
    return core::utf8(params::laneParamId(lane, name));
}

// Falls back to 44100 Hz when the hook is missing or reports zero, a negative rate or NaN, so the
// render and the caption get a positive rate.
double SynthEditOverlay::sessionRate() const
{
    const double rate = deps.sampleRate ? deps.sampleRate() : 0.0;
    return rate > 0.0 ? rate : 44100.0;
}

float SynthEditOverlay::rawValue(const juce::String& id, float fallback) const
{
    const auto* value = deps.params != nullptr ? deps.params->getRawParameterValue(id) : nullptr;
    return value != nullptr ? value->load() : fallback;
}

// Gestures don't nest and aren't counted: a second begin is ignored, and the first end closes the
// gesture for everyone.
void SynthEditOverlay::beginSynthGesture()
{
    if (gestureOpen)
        return;
    gestureOpen = true;
    if (paramUndo != nullptr)
        paramUndo->begin(synthIds);
}

// Commits the undo step, then catches up on what the drag put off. A queued render runs at once,
// so the picture matches the last step, and an async refresh is requested because refreshFromLane
// skipped the record while the gesture was open.
void SynthEditOverlay::endSynthGesture()
{
    if (!gestureOpen)
        return;
    if (paramUndo != nullptr)
        paramUndo->commit(editStep);
    gestureOpen = false;
    deferredRender.handleUpdateNowIfNeeded();
    triggerAsyncUpdate();
}

// Opens a gesture only if none is open, and closes only one it opened itself. A single click is
// thus written and committed as one step, while 30 writes during a drag stay in the drag's step
// until endSynthGesture.
void SynthEditOverlay::writeRecord()
{
    const bool opened = !gestureOpen;
    if (opened)
        beginSynthGesture();
    if (deps.writeSynth)
        deps.writeSynth(lane, record);
    if (paramUndo != nullptr)
        paramUndo->refreshChanged();
    // The parameter has the last word on the morph switch: its value after the write goes back
    // into the record, with 0.5 and above counting as on.
    if (deps.params != nullptr)
        if (const auto* morphOn = deps.params->getRawParameterValue(laneParamId("synth.morphon")))
            record.morphOn = morphOn->load() >= 0.5f;
    if (opened)
        endSynthGesture();
}

// Does not move the knobs and choosers. Code that replaces the whole record, such as applyRecipe
// and switchSlot, has to call showRecord as well. Outside a drag the write has already closed its
// gesture by the time renderSoon looks, so the hit is rendered at once.
void SynthEditOverlay::pushRecord()
{
    writeRecord();
    controls.showNote();
    renderSoon();
    repaintWells();
    updateCardStates();
    header.showRecipe(record);
}

void SynthEditOverlay::renderSoon()
{
    if (gestureOpen)
        deferredRender.triggerAsyncUpdate();
    else
        renderOneHit();
}

void SynthEditOverlay::repaintWells()
{
    for (SynthWell* well : std::initializer_list<SynthWell*>{&waveWell, &pitchWell, &noiseWell, &filterWell, &envWell,
                                                              &velocityWell, &blendWell})
        well->repaint();
}

// Renders the hit from the record and hands the result to the scope, the spectrum and the blend
// card. The mix comes from the knob, because MIX is a lane parameter and not an edit of the
// record.
void SynthEditOverlay::renderOneHit()
{
    // This render already covers whatever a queued one would have shown.
    deferredRender.cancelPendingUpdate();
    const std::uint64_t seed = deps.oneHitSeed ? deps.oneHitSeed(lane) : 1;
    oneHit.update(record, controls.mixKnob.getValue(), sessionRate(), seed);
    // Built after the update, since the caption takes its wave, sample rate and seed from the
    // rendered hit.
    scope.caption = oneHitCaption();
    scope.picture.dirty = true;
    spectrum.picture.dirty = true;
    scope.repaint();
    spectrum.repaint();
    blendWell.envelope = oneHit.envelope;
    blendWell.repaint();
    updateBlendReadout();
}

// Marks the noise and pitch cards as active when they add something to the sound. The pitch
// envelope is tested against zero in both directions, so -12 with a drop of 0 still counts as
// active. A card is repainted only when its state flips, which matters because this runs on every
// step of a drag.
void SynthEditOverlay::updateCardStates()
{
    const auto set = [](SynthCard& card, bool active) {
        if (card.isActive() != active) {
            card.setActive(active);
            card.repaint();
        }
    };
    set(*cards[2], record.noisePct > 0.0f);
    set(*cards[1], record.pitchEnvSt != 0.0f || record.dropPct > 0.0f);
}

// Triggers that arrive before the message loop gets to them collapse into one, so a write that
// sets the whole record's parameters leads to one refresh rather than one for each parameter.
void SynthEditOverlay::parameterChanged(const juce::String&, float)
{
    triggerAsyncUpdate();
}

void SynthEditOverlay::handleAsyncUpdate()
{
    refreshFromLane();
}

// Takes over the lane's current state. The recipe index is left as it was, so the header compares
// the new record with the recipe chosen last and marks it if they differ.
void SynthEditOverlay::refreshFromLane()
{
    updateInputModeFlags();
    // Rereading now would replace the record under the user's drag. The input flags above are not
    // part of the record and may change at any time.
    if (gestureOpen)
        return;
    if (deps.readSynth)
        record = deps.readSynth(lane);
    showRecord();
    controls.showSolo();
    controls.showNote();
    renderOneHit();
    updateCardStates();
    header.showRecipe(record);
    repaintWells();
    repaint();
}

// An input mode below 0.5 counts as live. Without the parameters the fallbacks give neither live
// nor stealth.
void SynthEditOverlay::updateInputModeFlags()
{
    const bool live = rawValue("input.mode", 1.0f) < 0.5f;
    const bool stealthOn = rawValue(laneParamId("stealth"), 0.0f) >= 0.5f;
    if (live != blendWell.liveInput || stealthOn != blendWell.stealth) {
        blendWell.liveInput = live;
        blendWell.stealth = stealthOn;
        blendWell.repaint();
    }
    updateBlendReadout();
}

void SynthEditOverlay::resized()
{
    layout = logic::editorLayout(getWidth(), getHeight(), showMorph);
    const auto cells = header.cells();
    // Null cells have no component: paint draws the lane's dot in cell 0 and the word SYNTH in
    // cell 7.
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] != nullptr)
            cells[i]->setBounds(layout.header[i]);
    scope.setBounds(layout.scope);
    spectrum.setBounds(layout.spectrum);
    for (std::size_t i = 0; i < cards.size(); ++i)
        cards[i]->setBounds(layout.cards[i]);
    cards[logic::morphCard]->setVisible(showMorph);

    morph.layOut(layout.cards[logic::morphCard]);
}

void SynthEditOverlay::paint(juce::Graphics& g)
{
    // The shadows spill over the edges of the children, which can't paint outside their own
    // bounds, so the parent draws them behind.
    for (const auto& r : {layout.scope, layout.spectrum})
        if (!r.isEmpty())
            paintSoftShadow(g, r.toFloat(), Theme::cardRadius);
    for (const auto& card : cards)
        if (card->isVisible() && !card->getBounds().isEmpty())
            paintSoftShadow(g, card->getBounds().toFloat(), Theme::cardRadius);

    g.setColour(Theme::instance().laneColour(lane));
    g.fillEllipse(layout.header[0].toFloat());
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(synthWordType));
    g.drawText("SYNTH", layout.header[7], juce::Justification::centredRight, false);

    const float glyphSize = makeFont(chevronType).getHeight();
    g.setColour(themeColour(ThemeColour::textMuted, 0xCC));
    for (const auto& chevron : layout.chevrons)
        g.fillPath(glyphPath(GlyphKind::chevronRight, chevron.toFloat(), glyphSize));
}

void SynthEditOverlay::vizTick(double clock)
{
    morph.tick(clock);
}

void SynthEditOverlay::mouseDown(const juce::MouseEvent& event)
{
    // The original component is the one that was pressed, which may be a nested child rather than
    // the overlay.
    morph.closeBrowserOnPress(event.originalComponent);
}

// Creates the cards and assigns each its well, its rows of controls and its extras. The order is
// fixed: updateCardStates finds pitch at 1 and noise at 2. The knob arrays are not sorted by card;
// firstTone, for example, is spread over tone (0), pitch (1), envelope (2) and noise (3 and 4).
void SynthEditOverlay::fillCards()
{
    for (int i = 0; i < logic::cardCount; ++i) {
        cards[static_cast<std::size_t>(i)] = std::make_unique<SynthCard>(i, lane);
        addChildComponent(*cards[static_cast<std::size_t>(i)]);
        // The morph card is created even when hidden, because morph.attach and resized use it
        // regardless.
        cards[static_cast<std::size_t>(i)]->setVisible(i != logic::morphCard || showMorph);
    }
    using logic::ExtKnob;
    auto& c = controls;
    const auto ext = [&c](ExtKnob id) -> juce::Component* { return &c.extKnobs[static_cast<std::size_t>(id)]; };
    using Entry = SynthCard::SecondRowEntry;

    waveWell.setHeaderRow(&waveRow);
    auto& tone = *cards[0];
    tone.setView(&waveWell);
    tone.setFirstRow({&c.firstTone[0]});
    tone.setSecondRow({Entry{ext(ExtKnob::Osc2)}, Entry{&c.osc2Ratio, true, "RATIO", ratioChooserWidth}});
    // The one card whose first row holds a single knob shows the note beside it.
    tone.setSideControl(&c.noteLabel);

    auto& pitch = *cards[1];
    pitch.setView(&pitchWell);
    pitch.setFirstRow({ext(ExtKnob::PitchEnv), ext(ExtKnob::PitchTime)});
    pitch.setSecondRow({Entry{&c.firstTone[1]}});

    auto& noise = *cards[2];
    noise.setView(&noiseWell);
    noise.setFirstRow({&c.firstTone[3], &c.firstTone[4]});
    noise.setSecondRow({Entry{&c.noiseMode, true, "NOISE MODE", c.noiseMode.contentWidth()}, Entry{ext(ExtKnob::NoiseDecay)},
                        Entry{ext(ExtKnob::NoiseWidth)}});

    auto& filter = *cards[3];
    filter.setView(&filterWell);
    filter.setFirstRow({&c.secondTone[0], &c.secondTone[1], &c.secondTone[2]});
    filter.setSecondRow({Entry{&c.filterMode, true, "FILTER MODE", c.filterMode.contentWidth()}, Entry{&c.secondTone[3]}});

    auto& envelope = *cards[4];
    envelope.setView(&envWell);
    envelope.setFirstRow({&c.firstTone[2], ext(ExtKnob::Click)});
    envelope.setSecondRow({Entry{ext(ExtKnob::Attack)}, Entry{ext(ExtKnob::ClickTone)}});

    velocityWell.setRangeRibbon(&c.velocityRange);
    auto& dynamics = *cards[5];
    dynamics.setView(&velocityWell);
    dynamics.setFirstRow({ext(ExtKnob::VelLevel), ext(ExtKnob::Humanize)});
    dynamics.setSecondRow({Entry{ext(ExtKnob::VelDecay)}, Entry{ext(ExtKnob::VelPitch)}, Entry{ext(ExtKnob::VelCutoff)}});

    auto& blend = *cards[6];
    blend.setView(&blendWell);
    blend.setFirstRow({&c.mixKnob, ext(ExtKnob::Offset), ext(ExtKnob::Duck)});
    blend.setFirstRowItems({{&c.polarityButton, c.polarityButton.bestWidth()}, {&c.soloButton, c.soloButton.bestWidth()}});
    blend.setFooter(&c.blendReadout);

    morph.attach(*cards[logic::morphCard], *this);
    addAndMakeVisible(scope);
    addAndMakeVisible(spectrum);
}

// Loads the recipe's sound but keeps the lane's own morph settings; an index out of range does
// nothing. The recipe index is set before pushRecord, whose header update reads it.
void SynthEditOverlay::applyRecipe(int index)
{
    if (index < 0 || index >= logic::recipeCount)
        return;
    record = logic::withLaneMorph(logic::factoryRecipes()[static_cast<std::size_t>(index)].settings, record);
    recipeIndex = index;
    showRecord();
    pushRecord();
    waveRow.repaint();
    repaint();
}

// Index 0 is the first slot and any other value the second. The active slot's stored copy is out
// of date while the user edits; it is brought up to date only here, before the other one is
// loaded. Skipping that save would lose the edits on switching back. The switch is written like
// any other edit, so it can be undone.
void SynthEditOverlay::switchSlot(int index)
{
    const int next = index == 0 ? 0 : 1;
    if (next == slot)
        return;
    slots[static_cast<std::size_t>(slot)] = record;
    slot = next;
    record = slots[static_cast<std::size_t>(slot)];
    recipeIndex = logic::findFactoryRecipe(record);
    showRecord();
    pushRecord();
    morph.repaintPad();
    waveRow.repaint();
    repaint();
}

// Copies the sound to one lane or to all others, never to itself: from lane 2, target 4 yields
// lane 4 alone, and target 2 yields nothing and returns.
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

    // The parameters of all targets go into one begin, so a copy to several lanes is undone in one
    // step.
    if (paramUndo != nullptr) {
        juce::StringArray ids;
        for (const int other : targets)
            ids.addArray(idsOfLane(other));
        paramUndo->begin(ids);
    }
    for (const int other : targets) {
        // Read for each target separately, so each lane keeps its own morph settings.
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
    // A wave number past the end of the table shows the last name: 9 is limited to 6 and reads
    // CLUSTER.
    caption << dot << waveNames[std::min<std::size_t>(oneHit.params.sound.wave, waveNames.size() - 1)];
    caption << dot << logic::formatOneDecimal(oneHit.sampleRate / 1000.0) << " kHz";
    caption << dot << "seed " << juce::String(static_cast<juce::uint64>(oneHit.seed));
    return caption;
}

void SynthEditOverlay::updateBlendReadout()
{
    controls.showBlendReadout(oneHit, blendWell.liveInput || blendWell.stealth);
}

// Has to follow any replacement of the record as a whole. The morph switch belongs to the MORPH
// card, so it is synced separately from the other controls.
void SynthEditOverlay::showRecord()
{
    controls.showRecord();
    morph.syncSwitch();
}

void SynthEditOverlay::closeEditor()
{
    if (deps.onClose)
        deps.onClose();
}

} // namespace bt6::ui::synthed
