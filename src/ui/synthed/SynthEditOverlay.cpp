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

int clampLane(int lane)
{
    return std::clamp(lane, 0, core::laneCount - 1);
}

} // namespace

SynthEditOverlay::SynthEditOverlay(SynthEditDeps hooks)
    : deps(std::move(hooks)), showMorph(deps.showMorph), lane(clampLane(deps.lane))
{
    setName("Synth editor");
    setTitle("Synth editor");
    slots = {record, record};

    waveRow = std::make_unique<WaveRow>(*this);
    for (int law = 0; law < 3; ++law)
        lawHovers[static_cast<std::size_t>(law)] = std::make_unique<LawHover>(law + 1, velocityWell);
    pad = std::make_unique<Pad>(*this);
    variations = std::make_unique<Variations>(*this);
    browser = std::make_unique<MorphBrowser>(this);

    if (deps.params != nullptr) {
        paramUndo = std::make_unique<shell::ParamUndo>(*deps.params, deps.undoManager);
        // Shaping the synth leaves it, and its morph, as switched as they were.
        paramUndo->switchesSectionsOn = false;
        synthIds = idsOfLane(lane);
    }
    if (deps.readSynth) {
        record = deps.readSynth(lane);
        slots = {record, record};
    }
    recipeIndex = logic::findFactoryRecipe(record);

    buildHeader();
    buildKnobs();
    buildSecondaryControls();
    buildMorphCard();

    const double rate = sessionRate();
    for (SynthWell* well : std::initializer_list<SynthWell*>{&waveWell, &pitchWell, &noiseWell, &filterWell, &envWell,
                                                              &velocityWell, &blendWell})
        well->setState(&record, lane, rate);
    using logic::ExtKnob;
    const auto ext = [this](ExtKnob id) { return &extKnobs[static_cast<std::size_t>(id)]; };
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
    captureCanvas(pitchWell);
    captureCanvas(noiseWell);
    captureCanvas(filterWell);
    captureCanvas(envWell);
    captureCanvas(velocityWell);
    captureCanvas(blendWell);
    captureCanvas(velocityRange);
    ext(ExtKnob::VelDecay)->addMouseListener(lawHovers[0].get(), false);
    ext(ExtKnob::VelPitch)->addMouseListener(lawHovers[1].get(), false);
    ext(ExtKnob::VelCutoff)->addMouseListener(lawHovers[2].get(), false);
    scope.oneHit = &oneHit;
    scope.lane = lane;
    spectrum.oneHit = &oneHit;
    spectrum.lane = lane;
    spectrum.record = &record;

    fillCards();
    addMouseListener(this, true);
    listenToParameters(true);

    updateInputModeFlags();
    renderOneHit();
    updateCardStates();
    updatePresetChooser();
    if (deps.viz != nullptr)
        deps.viz->addClient(this);
}

SynthEditOverlay::~SynthEditOverlay()
{
    cancelPendingUpdate();
    deferredRender.cancelPendingUpdate();
    // A drag that the close interrupts still becomes its undo step.
    if (gestureOpen && paramUndo != nullptr)
        paramUndo->commit(editStep);
    gestureOpen = false;
    if (commitMixGesture)
        commitMixGesture();
    listenToParameters(false);
    if (deps.viz != nullptr)
        deps.viz->removeClient(this);
    removeMouseListener(this);
}

std::unique_ptr<juce::AccessibilityHandler> SynthEditOverlay::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::group);
}

juce::StringArray SynthEditOverlay::idsOfLane(int otherLane) const
{
    juce::StringArray ids;
    const std::string prefix = std::string(core::laneWords[static_cast<std::size_t>(otherLane)]) + ".synth.";
    for (const auto& spec : params::kParamSpecs)
        if (spec.id.starts_with(prefix) && deps.params->getParameter(core::utf8(spec.id)) != nullptr)
            ids.add(core::utf8(spec.id));
    return ids;
}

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

void SynthEditOverlay::beginSynthGesture()
{
    if (gestureOpen)
        return;
    gestureOpen = true;
    if (paramUndo != nullptr)
        paramUndo->begin(synthIds);
}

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

void SynthEditOverlay::writeRecord()
{
    const bool opened = !gestureOpen;
    if (opened)
        beginSynthGesture();
    if (deps.writeSynth)
        deps.writeSynth(lane, record);
    if (paramUndo != nullptr)
        paramUndo->refreshChanged();
    if (deps.params != nullptr)
        if (const auto* morphOn = deps.params->getRawParameterValue(laneParamId("synth.morphon")))
            record.morphOn = morphOn->load() >= 0.5f;
    if (opened)
        endSynthGesture();
}

void SynthEditOverlay::pushRecord()
{
    writeRecord();
    noteLabel.setText(logic::noteName(record.freqHz), juce::dontSendNotification);
    renderSoon();
    repaintWells();
    updateCardStates();
    updatePresetChooser();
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

void SynthEditOverlay::renderOneHit()
{
    deferredRender.cancelPendingUpdate();
    const std::uint64_t seed = deps.oneHitSeed ? deps.oneHitSeed(lane) : 1;
    oneHit.update(record, mixKnob.getValue(), sessionRate(), seed);
    scope.caption = oneHitCaption();
    scope.picture.dirty = true;
    spectrum.picture.dirty = true;
    scope.repaint();
    spectrum.repaint();
    blendWell.envelope = oneHit.envelope;
    blendWell.repaint();
    updateBlendReadout();
}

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

void SynthEditOverlay::parameterChanged(const juce::String&, float)
{
    triggerAsyncUpdate();
}

void SynthEditOverlay::handleAsyncUpdate()
{
    refreshFromLane();
}

void SynthEditOverlay::refreshFromLane()
{
    updateInputModeFlags();
    if (gestureOpen)
        return;
    if (deps.readSynth)
        record = deps.readSynth(lane);
    syncControls();
    const bool solo = rawValue(laneParamId("synth.solo"), 0.0f) >= 0.5f;
    soloButton.setToggleState(solo, juce::dontSendNotification);
    soloButton.setLit(solo);
    noteLabel.setText(logic::noteName(record.freqHz), juce::dontSendNotification);
    renderOneHit();
    updateCardStates();
    updatePresetChooser();
    repaintWells();
    repaint();
}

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
    const std::array<juce::Component*, logic::headerCount> header{
        nullptr, &titleLabel, &presetChooser, &previousPreset, &nextPreset, &abSlots, &copyTo, nullptr, &synthSwitch,
        &closeButton};
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] != nullptr)
            header[i]->setBounds(layout.header[i]);
    scope.setBounds(layout.scope);
    spectrum.setBounds(layout.spectrum);
    for (std::size_t i = 0; i < cards.size(); ++i)
        cards[i]->setBounds(layout.cards[i]);
    cards[logic::morphCard]->setVisible(showMorph);

    selectButton->setBounds(8, 32, 120, 24);
    pad->setBounds(8, 64, 128, 128);
    variations->setBounds(146, 80, 54, 108);
    const auto morph = layout.cards[logic::morphCard];
    browser->setBounds(morph.getX() + 8, morph.getY() + 60, morph.getWidth() - 16,
                       std::min(morph.getHeight() - 68, 200));
    if (!showMorph)
        browser->setVisible(false);
}

void SynthEditOverlay::paint(juce::Graphics& g)
{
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
    if (padClockStart < 0.0)
        padClockStart = clock;
    const double elapsedMs = (clock - padClockStart) * 1000.0;
    const int frame = elapsedMs > 0.0 ? static_cast<int>(std::trunc(elapsedMs / padFrameMs)) % padFrameCount : 0;
    if (frame != padFrame) {
        padFrame = frame;
        pad->repaint();
    }
}

void SynthEditOverlay::mouseDown(const juce::MouseEvent& event)
{
    if (!browser->isVisible())
        return;
    const auto* pressed = event.originalComponent;
    const auto inside = [pressed](const juce::Component& c) {
        return pressed == &c || c.isParentOf(pressed);
    };
    if (!inside(*browser) && !inside(*selectButton)) {
        browser->setVisible(false);
        repaint();
    }
}

} // namespace bt6::ui::synthed
