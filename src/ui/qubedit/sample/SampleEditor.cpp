/*
 * Edits one sample through a small value state and leaves the audio itself untouched until the
 * edit is applied. Most controls build a changed copy of the state and pass it to commitState,
 * which limits it, records an undo step and installs it; installing refreshes the readouts and
 * both views. Playback renders the state when it starts, and a timer follows the player or,
 * failing that, the clock. Closing compares the state with the last applied one and asks when they
 * differ. Audio output, playhead, prompts, applying and closing come from the deps passed in.
 */
#include "ui/qubedit/sample/SampleEditor.h"

#include "core/Clock.h"
#include "core/Utf8.h"
#include "ui/qubedit/flows/OverlayPrompts.h"
#include "ui/qubedit/logic/ClipAnalysis.h"
#include "ui/qubedit/sample/SampleEditorText.h"
#include "ui/qubedit/sample/SampleEditorWave.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::qubedit {
namespace {

constexpr int margin = 10;
constexpr int rowHeight = 36;
constexpr int barHeight = 34;
constexpr int rowGap = 6;
constexpr int iconSide = 34;
constexpr int buttonHeight = 30;
constexpr int fieldHeight = 28;
constexpr int overviewHeight = 48;
constexpr int statisticsHeight = 24;
constexpr int helpHeight = 18;
// Space presses closer together than this count as auto-repeat of a held key.
constexpr double spaceRepeatMs = 80.0;
// Extra time before the clock declares a sound finished when the player reports no position.
constexpr double playbackGraceMs = 40.0;
// autoTrim leaves shorter samples alone; at 44100 Hz this is about 93 ms.
constexpr std::int64_t leastAutoTrimFrames = 4096;
constexpr double autoTrimFadeInMs = 0.5;
constexpr double autoTrimFadeOutMs = 8.0;
constexpr double silenceTailMs = 10.0;
// Distance below the sample's own peak at which autoTrim places its silence floor when it finds no
// hit.
constexpr double relativeSilenceDb = 60.0;
constexpr double gainLimitDb = 24.0;
constexpr double lowestThresholdDb = -120.0;
constexpr float formatFontHeight = 13.5f;

// A fade length has no sign, so its set lacks the minus that gain and threshold need.
const char* const fadeCharacters = "0123456789.";
const char* const signedCharacters = "-0123456789.";

} // namespace

// Holds two whole states rather than a difference, so undo and redo simply install one of them and
// need no inverse of the edit.
SampleEditor::StateAction::StateAction(SampleEditor& owner, State from, State to)
    : editor(&owner), before(from), after(to)
{}

bool SampleEditor::StateAction::perform()
{
    return editor != nullptr && editor->install(after);
}

bool SampleEditor::StateAction::undo()
{
    return editor != nullptr && editor->install(before);
}

// Works out the frame count and the starting trim first, then wires the controls, and starts the
// timer last, when everything the timer touches exists.
SampleEditor::SampleEditor(SampleEditorDeps given)
    : deps(std::move(given)), processButton(core::utf8("PROCESS \xE2\x96\xBE")),
      shape({"SMOOTH", "LIN", "EXP"}, widgets::B6SegmentGroup::Style::Standard, "Fade shape")
{
    setNameAndTitle(*this, "Sample editor");
    setOpaque(true);
    setWantsKeyboardFocus(true);

    // Integer division leaves an incomplete last frame out: 1001 values in two channels are 500
    // frames.
    frames = deps.numChannels < 1 ? 0 : static_cast<std::int64_t>(deps.audio.size()) / deps.numChannels;
    for (const float v : deps.audio)
        peakOfAll = std::max(peakOfAll, std::fabs(v));
    // A trim end below 1 means the whole sample. The end is set first because the start is limited
    // to at least one frame before it.
    current.end = deps.trimEnd < 1 ? frames : std::min(frames, deps.trimEnd);
    current.start = std::clamp<std::int64_t>(deps.trimStart, 0, std::max<std::int64_t>(current.end - 1, 0));
    // The state on opening counts as applied, so closing without a change asks nothing.
    applied = current;
    if (deps.prompts == nullptr)
        ownPrompts = std::make_unique<AlertPrompts>(*this);

    // Both views must exist before the child list below, which dereferences their pointers.
    overview = std::make_unique<Overview>(*this);
    wave = std::make_unique<Wave>(*this);

    title.setText("EDIT SAMPLE", juce::dontSendNotification);
    name.setText(core::utf8(deps.name), juce::dontSendNotification);
    format.setText(core::utf8(SampleEditorText::formatLine(deps.sampleRate, deps.bitsPerSample, deps.numChannels,
                                                           frames, deps.bandName)),
                   juce::dontSendNotification);
    format.setFont(makeFont({formatFontHeight, 400, 0.0f}));
    for (juce::Label* label : {&title, &name, &format, &statistics, &help})
        label->setJustificationType(juce::Justification::centredLeft);
    help.setText(core::utf8("Drag the edges to trim (\xE2\x87\xA7 inverts SNAP)  \xC2\xB7  \xE2\x86\x90 \xE2\x86\x92 "
                            "nudge the last handle a sample, \xE2\x87\xA7 10 ms  \xC2\xB7  [ ] set it at the playhead  "
                            "\xC2\xB7  drag the fade tabs on the ruler  \xC2\xB7  wheel / pinch zooms, \xE2\x87\xA7 "
                            "wheel or drag pans, double-click fits  \xC2\xB7  space plays / stops, L loops, A all  "
                            "\xC2\xB7  Ctrl+Z undo"),
                 juce::dontSendNotification);

    const auto tip = [](juce::SettableTooltipClient& control, const char* text) {
        control.setTooltip(core::utf8(text));
    };
    tip(done, "Close the sample editor (asks to apply or discard changes)");
    tip(closeIcon, "Close");
    tip(playIcon, "Play the trimmed sample (space)");
    tip(stopIcon, "Stop");
    tip(loopButton, "Repeat the trimmed sample while playing (L)");
    tip(allButton, "Play the whole sample as it is on disk, ignoring the trim and every edit (A)");
    tip(autoTrimButton, "Trim to the loudest hit: attack-exact start, decay-complete end (the ADD FROM AUDIO law)");
    tip(trimSilenceButton,
        "Start at the first sample above THR, with no lead-in; keep 10 ms after the last sample above THR");
    tip(snapButton, "Snap the trim handles to the nearest zero crossing (\xE2\x87\xA7 while dragging inverts it)");
    tip(normalizeButton, "Peak-normalize the trimmed sample to \xE2\x88\x92"
                         "0.3 dBFS");
    tip(processButton,
        "Reverse, remove DC offset, swap L/R, sum to mono \xE2\x80\x94 each a toggle, each an undo step");
    tip(shape, "The curve both fades follow: smooth (raised cosine), linear, or exponential (slow start, fast finish)");
    tip(gainSlider, "Gain applied to the trimmed sample, dB (double-click resets)");
    tip(zoomOut, "Zoom out (\xE2\x88\x92)");
    tip(zoomIn, "Zoom in (+)");
    tip(fit, "Show the whole sample (F, or double-click the wave)");
    tip(trim, "Zoom the view to the trimmed region (S)");

    thresholdCaption.setText("THR", juce::dontSendNotification);
    fadeInCaption.setText("FADE IN", juce::dontSendNotification);
    fadeOutCaption.setText("FADE OUT", juce::dontSendNotification);
    shapeCaption.setText("SHAPE", juce::dontSendNotification);
    gainCaption.setText("GAIN", juce::dontSendNotification);
    for (juce::Label* caption : {&thresholdCaption, &fadeInCaption, &fadeOutCaption, &shapeCaption, &gainCaption})
        setupCaption(*caption);
    setupField(thresholdField, "TRIM SILENCE floor, dBFS: the first and last sample at or above it bound the trim");
    setupField(fadeInField, "Fade-in, ms (drag the fade handle on the ruler too)");
    setupField(fadeOutField, "Fade-out, ms (drag the fade handle on the ruler too)");
    setupField(gainField, "Gain, dB");
    thresholdField.onTextChange = [this] { typedThreshold(); };
    fadeInField.onTextChange = [this] { typedFade(fadeInField, true); };
    fadeOutField.onTextChange = [this] { typedFade(fadeOutField, false); };
    gainField.onTextChange = [this] { typedGain(); };

    shape.setFitToText(true);
    gainSlider.setRange(-gainLimitDb, gainLimitDb, 0.1);
    gainSlider.setDefaultValue(0.0);
    gainSlider.setValue(0.0, juce::dontSendNotification);
    // While the slider moves, current changes directly and no undo step is made. The snapshot
    // keeps the state from before the drag for onDragEnd.
    gainSlider.onDragStart = [this] { dragSnapshot = current; };
    gainSlider.onValueChange = [this] {
        // Rounding to tenths keeps tiny fractions out of the state, whose doubles are compared
        // exactly.
        current.gainDb = std::round(gainSlider.getValue() * 10.0) / 10.0;
        refreshReadouts();
        repaintViews();
    };
    gainSlider.onDragEnd = [this] {
        // commitState compares with current and stores it as the state to go back to, so the
        // snapshot is put back first. A drag from 0 through 1.2 to 3.5 dB thus becomes a single
        // step from 0 to 3.5, and a drag that returns to 0 leaves none.
        const State dragged = current;
        current = dragSnapshot;
        commitState(dragged, "Gain");
        refreshReadouts();
    };

    done.onClick = [this] { requestClose(); };
    closeIcon.onClick = [this] { requestClose(); };
    playIcon.onClick = [this] { togglePlayback(); };
    stopIcon.onClick = [this] { stopPlayback(); };
    loopButton.onClick = [this] { setLoop(!loop); };
    allButton.onClick = [this] { setPlayAll(!playAll); };
    autoTrimButton.onClick = [this] { autoTrim(); };
    trimSilenceButton.onClick = [this] { trimSilence(); };
    snapButton.onClick = [this] {
        snap = !snap;
        snapButton.setLit(snap);
    };
    // gainDb keeps its value while normalising is on, so switching it off brings the earlier gain
    // back.
    normalizeButton.onClick = [this] {
        State next = current;
        next.normalize = current.normalize != 0 ? 0 : 1;
        commitState(next, "Normalize");
    };
    processButton.onClick = [this] { showProcessMenu(); };
    shape.onSelect = [this](int index) {
        State next = current;
        // The segments stand in the order of FadeShape, so the index is the stored value; an index
        // outside 0 .. 2 becomes Smooth.
        next.fadeShape = static_cast<std::uint8_t>(index >= 0 && index <= 2 ? index : 0);
        commitState(next, "Fade shape");
    };
    zoomIn.onClick = [this] { zoomAbout(2.0, shownStart + shownLength / 2.0); };
    zoomOut.onClick = [this] { zoomAbout(0.5, shownStart + shownLength / 2.0); };
    fit.onClick = [this] { setView(0.0, static_cast<double>(frames)); };
    trim.onClick = [this] { zoomToTrim(); };
    snapButton.setLit(true);

    for (juce::Component* child : std::initializer_list<juce::Component*>{&title,
                                                                          &name,
                                                                          &format,
                                                                          &done,
                                                                          &closeIcon,
                                                                          &playIcon,
                                                                          &stopIcon,
                                                                          &loopButton,
                                                                          &allButton,
                                                                          &autoTrimButton,
                                                                          &trimSilenceButton,
                                                                          &thresholdCaption,
                                                                          &thresholdField,
                                                                          &snapButton,
                                                                          &normalizeButton,
                                                                          &processButton,
                                                                          &fadeInCaption,
                                                                          &fadeInField,
                                                                          &fadeOutCaption,
                                                                          &fadeOutField,
                                                                          &shapeCaption,
                                                                          &shape,
                                                                          &gainCaption,
                                                                          &gainSlider,
                                                                          &gainField,
                                                                          &zoomOut,
                                                                          &zoomIn,
                                                                          &fit,
                                                                          &trim,
                                                                          overview.get(),
                                                                          wave.get(),
                                                                          &statistics,
                                                                          &help}) {
        // The controls take no focus, so that space, arrows and letters arrive at keyPressed
        // instead of working a button that was clicked before.
        child->setWantsKeyboardFocus(false);
        child->setMouseClickGrabsKeyboardFocus(false);
        addAndMakeVisible(*child);
    }

    shownStart = 0.0;
    // The length stays at 1 or more because zoomAbout divides by it.
    shownLength = frames < 2 ? 1.0 : static_cast<double>(frames);
    refreshReadouts();
    startTimer(timerMs);
}

// Stops a running sound through deps directly; stopPlayback would also relight and repaint
// controls that are about to go.
SampleEditor::~SampleEditor()
{
    stopTimer();
    if (playing && deps.stop)
        deps.stop();
}

void SampleEditor::setupField(juce::Label& field, const char* tooltip)
{
    field.setEditable(true, true, false);
    field.setJustificationType(juce::Justification::centred);
    field.setTooltip(core::utf8(tooltip));
    field.setColour(juce::Label::backgroundColourId, themeColour(ThemeColour::well));
    field.setColour(juce::Label::outlineColourId, themeColour(ThemeColour::outline));
    field.setColour(juce::Label::textColourId, themeColour(ThemeColour::textStrong));
}

void SampleEditor::setupCaption(juce::Label& caption)
{
    caption.setJustificationType(juce::Justification::centredRight);
    caption.setColour(juce::Label::textColourId, themeColour(ThemeColour::textMuted));
}

double SampleEditor::now() const
{
    return deps.clockMs ? deps.clockMs() : core::monotonicMillis();
}

// The constructor creates ownPrompts exactly when deps.prompts is null, so one of the two is
// there.
OverlayPrompts& SampleEditor::prompter()
{
    return deps.prompts != nullptr ? *deps.prompts : *ownPrompts;
}

// The view points into deps.audio, so it holds only as long as that vector is neither resized nor
// replaced.
AudioView SampleEditor::audioView() const
{
    return {deps.audio.data(), frames, deps.numChannels, deps.sampleRate};
}

double SampleEditor::currentGain() const
{
    return gainFactor(current, audioView());
}

// The one place through which perform, undo and redo change the state. It must not call
// commitState, which would record a new step in the middle of an undo.
bool SampleEditor::install(const State& next)
{
    current = next;
    refreshReadouts();
    repaintViews();
    return true;
}

// Changes the state without an undo step. To turn such changes into one step, the earlier state
// has to be put back before commitState is called, as the gain slider does.
void SampleEditor::setLiveState(State next)
{
    current = next.normalisedFor(frames);
    refreshReadouts();
    repaintViews();
}

void SampleEditor::commitState(State next, const char* stepName)
{
    // Limiting comes before the comparison, so a value that is cut back to the present one makes
    // no step: with a fade at 2000 ms, typing 5000 changes nothing.
    next = next.normalisedFor(frames);
    if (next == current)
        return;
    // A new transaction for each commit keeps one undo per edit; otherwise the history would
    // gather several edits into one.
    history.beginNewTransaction(stepName);
    // The history takes ownership of the action and performs it at once, which installs next
    // through StateAction::perform.
    history.perform(new StateAction(*this, current, next), stepName);
}

// Brings the labels, fields and lit buttons in line with current. It reads the whole trimmed
// region to measure it, and once more for the gain while normalising, so its cost grows with the
// region's length.
void SampleEditor::refreshReadouts()
{
    const AudioView view = audioView();
    // The offsets are kept in a member and must be renewed whenever the state changes, since they
    // depend on the trim and on the DC switch.
    offsets = dcOffsets(current, view);
    const Measurement measured = measure(current, view);
    const double gain = gainFactor(current, view);
    statistics.setText(core::utf8(SampleEditorText::statisticsLine(current, deps.sampleRate, measured, gain)),
                       juce::dontSendNotification);
    statistics.setColour(
        juce::Label::textColourId,
        themeColour(SampleEditorText::clips(measured, gain) ? ThemeColour::danger : ThemeColour::text));
    fadeInField.setText(core::utf8(SampleEditorText::fadeField(current.fadeInMs)), juce::dontSendNotification);
    fadeOutField.setText(core::utf8(SampleEditorText::fadeField(current.fadeOutMs)), juce::dontSendNotification);
    gainField.setText(core::utf8(SampleEditorText::gainField(current.gainDb)), juce::dontSendNotification);
    thresholdField.setText(core::utf8(SampleEditorText::thresholdField(thresholdDb)), juce::dontSendNotification);
    // The slider is moved only on a real difference and without notification, so that its
    // onValueChange does not write back into the state being shown.
    if (std::fabs(gainSlider.getValue() - current.gainDb) > 1e-6)
        gainSlider.setValue(current.gainDb, juce::dontSendNotification);
    normalizeButton.setLit(current.normalize != 0);
    processButton.setLit(current.reverse != 0 || current.removeDc != 0 || current.channelMode != 0);
    shape.setSelectedIndex(current.fadeShape, false);
    if (overview)
        overview->repaint();
}

void SampleEditor::repaintViews()
{
    if (wave)
        wave->repaint();
    if (overview)
        overview->repaint();
}

// Negative or too long values need no check here, because commitState limits fades to 0 .. 2000
// ms.
void SampleEditor::typedFade(juce::Label& field, bool fadeIn)
{
    State next = current;
    const double value = SampleEditorText::typedNumber(field.getText().toStdString(), fadeCharacters);
    (fadeIn ? next.fadeInMs : next.fadeOutMs) = value;
    commitState(next, "Edit sample");
    // commitState returns early when nothing changed, so this call is what replaces the raw typed
    // text with the formatted value.
    refreshReadouts();
}

void SampleEditor::typedGain()
{
    State next = current;
    // The gain is limited here because normalisedFor leaves gainDb as it is.
    next.gainDb = std::clamp(SampleEditorText::typedNumber(gainField.getText().toStdString(), signedCharacters),
                             -gainLimitDb, gainLimitDb);
    commitState(next, "Edit sample");
    refreshReadouts();
}

// The threshold is not part of the state: changing it makes no undo step and does not count as an
// edit when the editor closes.
void SampleEditor::typedThreshold()
{
    thresholdDb = std::clamp(SampleEditorText::typedNumber(thresholdField.getText().toStdString(), signedCharacters),
                             lowestThresholdDb, 0.0);
    refreshReadouts();
}

void SampleEditor::showProcessMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Reverse", true, current.reverse != 0);
    menu.addItem(2, "Remove DC offset", true, current.removeDc != 0);
    menu.addSeparator();
    menu.addItem(3, "Swap L / R", deps.numChannels > 1, current.channelMode == 1);
    menu.addItem(4, "Sum to mono", deps.numChannels > 1, current.channelMode == 2);
    // The menu answers later, when the editor may be gone; the safe pointer is then null and the
    // answer is dropped.
    juce::Component::SafePointer<SampleEditor> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&processButton).withMinimumWidth(180),
                       [self](int result) {
                           if (self != nullptr)
                               self->processMenuChosen(result);
                       });
}

// The numbers match the item ids in showProcessMenu. Each choice toggles, and since swap and mono
// share channelMode, choosing one switches the other off. A dismissed menu gives 0 and ends in the
// default case.
void SampleEditor::processMenuChosen(int result)
{
    State next = current;
    switch (result) {
    case 1:
        next.reverse = current.reverse != 0 ? 0 : 1;
        commitState(next, "Reverse");
        break;
    case 2:
        next.removeDc = current.removeDc != 0 ? 0 : 1;
        commitState(next, "Remove DC offset");
        break;
    case 3:
        next.channelMode = current.channelMode == 1 ? 0 : 1;
        commitState(next, "Swap L/R");
        break;
    case 4:
        next.channelMode = current.channelMode == 2 ? 0 : 2;
        commitState(next, "Sum to mono");
        break;
    default: return;
    }
    grabKeyboardFocus();
}

// Works on the raw audio, so gain, fades and an earlier trim do not influence the result. With a
// lead of 0 the region starts exactly at the first frame that reaches the threshold.
void SampleEditor::trimSilence()
{
    State next = current;
    const FrameRange64 bounds = silenceBounds(audioView(), thresholdDb, 0.0, silenceTailMs);
    next.start = bounds.start;
    next.end = bounds.end;
    commitState(next, "Trim silence");
}

// Trims to the hit with the highest peak, found in a mono mix, and gives it short fades. Without a
// hit it trims silence relative to the sample's peak and keeps the present fades.
void SampleEditor::autoTrim()
{
    if (deps.numChannels < 1 || frames < leastAutoTrimFrames)
        return;
    std::vector<float> mono = logic::mixToMono(deps.audio, deps.numChannels);
    logic::HitFinder finder;
    const std::vector<logic::FoundHit> hits = finder.findHits(mono, deps.sampleRate);
    State next = current;
    if (!hits.empty()) {
        const auto loudest =
            std::max_element(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.peak < b.peak; });
        next.start = loudest->start;
        next.end = loudest->end;
        next.fadeInMs = autoTrimFadeInMs;
        next.fadeOutMs = autoTrimFadeOutMs;
    } else {
        // A peak of 0.5 puts the floor near -66 dB. The lower limit of 1e-6 keeps the logarithm
        // finite: a sample of zeros gives -180 dB, which no frame reaches, so the whole sample
        // stays selected.
        const double floorDb = 20.0 * std::log10(std::max(peakOfAll, 1e-6f)) - relativeSilenceDb;
        const FrameRange64 bounds = silenceBounds(audioView(), floorDb, 0.0, silenceTailMs);
        next.start = bounds.start;
        next.end = bounds.end;
    }
    commitState(next, "Auto-trim");
}

void SampleEditor::togglePlayback()
{
    if (playing)
        stopPlayback();
    else
        startPlayback();
}

// Also serves as restart, for looping and for switching the source. The trimmed sound is rendered
// anew on each start, so edits made while a loop plays are heard from its next round.
void SampleEditor::startPlayback()
{
    if (!deps.play)
        return;
    // The buffer is gone when this method returns, and later edits do not reach it.
    const std::vector<float> sound = playAll ? deps.audio : renderTrimmed(current, audioView());
    if (sound.empty())
        return;
    deps.play(sound, deps.numChannels, deps.sampleRate);
    playing = true;
    // The start time is what timerCallback measures against when the player gives no position.
    playStartMs = now();
    playIcon.setLit(true);
    repaintViews();
}

void SampleEditor::stopPlayback()
{
    if (!playing)
        return;
    // Cleared before the callback runs, so a stop callback that comes back here returns at once.
    playing = false;
    if (deps.stop)
        deps.stop();
    playIcon.setLit(false);
    // -1 means that there is no playhead; trimAtPlayhead refuses to work with it.
    playheadFrame = -1;
    repaintViews();
}

void SampleEditor::setLoop(bool on)
{
    loop = on;
    loopButton.setLit(loop);
}

void SampleEditor::setPlayAll(bool on)
{
    playAll = on;
    allButton.setLit(playAll);
    // A running sound starts again from its beginning with the newly chosen source.
    if (playing)
        startPlayback();
}

// Moves the playhead and decides when the sound has ended. While the player reports a position
// that position counts; otherwise the time since the start is compared with the region's length.
void SampleEditor::timerCallback()
{
    if (!playing)
        return;
    const std::int64_t base = playAll ? 0 : current.start;
    const std::int64_t length = playAll ? frames : current.end - current.start;
    const double rate = deps.sampleRate < 2 ? 1.0 : deps.sampleRate;
    bool finished = false;
    const SampleEditorDeps::Playhead head = deps.playhead ? deps.playhead() : SampleEditorDeps::Playhead{};
    if (head.active && head.length > 0) {
        // The player counts in its own rate, so the position is converted: 24000 at 48000 Hz is
        // half a second, which is frame 22050 of a 44100 Hz sample, counted from base.
        std::int64_t frame =
            base + std::llround(deps.sampleRate * static_cast<double>(head.position) / std::max(deps.playerRate, 1.0));
        // A reversed region is heard backwards, so the playhead is mirrored to match the waveform:
        // in 100 .. 200 the first frame heard is 199. Playing the whole sample ignores the edit
        // and needs no mirroring.
        if (!playAll && current.reverse != 0 && frame >= current.start && frame < current.end)
            frame = current.start + current.end - frame - 1;
        playheadFrame = frame;
        finished = head.position >= head.length;
    } else {
        playheadFrame = -1;
        // One second of sound is taken as finished once more than 1040 ms have passed.
        finished = now() - playStartMs > static_cast<double>(length) * 1000.0 / rate + playbackGraceMs;
    }
    if (!finished) {
        if (wave)
            wave->repaint();
        return;
    }
    if (loop)
        startPlayback();
    else
        stopPlayback();
}

void SampleEditor::setView(double start, double length)
{
    // At the closest zoom a frame is about eight pixels wide: a wave of 800 pixels shows no fewer
    // than 100 frames. The floor of 16 applies to narrow waves and before the first layout.
    const double shortest = std::max(16.0, waveWidth() / 8.0);
    const double whole = frames < 2 ? 1.0 : static_cast<double>(frames);
    length = length < shortest ? shortest : std::min(length, whole);
    // The start is limited after the length, because the last allowed start depends on how much is
    // shown.
    start = start < 0.0 ? 0.0 : std::min(start, std::max(static_cast<double>(frames) - length, 0.0));
    if (start == shownStart && length == shownLength)
        return;
    shownStart = start;
    shownLength = length;
    repaintViews();
}

// Keeps the anchor at the same relative place in the view. Showing 1000 .. 3000 with the anchor at
// 1500 and factor 2 gives length 1000 and place 0.25, so the view becomes 1250 .. 2250.
void SampleEditor::zoomAbout(double factor, double anchorFrame)
{
    const double length = shownLength / factor;
    const double place = shownLength > 0.0 ? (anchorFrame - shownStart) / shownLength : 0.5;
    setView(anchorFrame - length * place, length);
}

// Leaves a margin of 4% of the region on each side: 5000 .. 6000 is shown from 4960 with length
// 1080, as far as setView allows.
void SampleEditor::zoomToTrim()
{
    const auto n = static_cast<double>(current.end - current.start);
    setView(static_cast<double>(current.start) - 0.04 * n, 1.08 * n);
}

std::int64_t SampleEditor::findZeroCrossing(std::int64_t frame, std::int64_t radius) const
{
    // The qualified name picks the free function; the bare name would call this method again
    // without end.
    return qubedit::findZeroCrossing(audioView(), frame, radius);
}

int SampleEditor::waveWidth() const
{
    return wave ? wave->getWidth() : 0;
}

// Moves the handle used last, 0 being the start and other values the end. The limits keep at least
// one frame between the two.
void SampleEditor::nudge(std::int64_t by)
{
    State next = current;
    if (lastHandle == 0)
        next.start = std::clamp<std::int64_t>(current.start + by, 0, current.end - 1);
    else
        next.end = std::clamp<std::int64_t>(current.end + by, current.start + 1, frames);
    commitState(next, "Nudge");
}

// Returns false without a playhead, which leaves the key unused. The chosen handle becomes the
// last one, so the arrow keys then adjust it. With 1000 .. 5000 and the playhead at 7000, the
// start would go to 4999 and the end to 7000.
bool SampleEditor::trimAtPlayhead(bool atStart)
{
    if (!playing || playheadFrame < 0)
        return false;
    State next = current;
    if (atStart) {
        next.start = std::min(current.end - 1, playheadFrame);
        lastHandle = 0;
    } else {
        next.end = std::clamp<std::int64_t>(playheadFrame, current.start + 1, frames);
        lastHandle = 1;
    }
    commitState(next, "Trim at playhead");
    return true;
}

// The order of tests matters: undo and the named keys come first, then other Ctrl or Command
// combinations are turned away, so that Ctrl+L does not reach the plain letter L.
bool SampleEditor::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    // With Ctrl held, X11 gives the control character (Ctrl+Z is 0x1A) as the text; the key code names the key.
    const juce::juce_wchar text = key.getTextCharacter();
    const juce::juce_wchar typed = text >= ' ' ? text : static_cast<juce::juce_wchar>(code);
    const juce::juce_wchar character = juce::CharacterFunctions::toLowerCase(typed);
    const bool command = mods.isCommandDown();
    if (command && character == 'z') {
        if (mods.isShiftDown())
            history.redo();
        else
            history.undo();
        return true;
    }
    if (code == juce::KeyPress::spaceKey) {
        const double pressed = now();
        const bool repeated = pressed - lastSpaceMs < spaceRepeatMs;
        // The time is stored for repeats too, so a held key stays ignored however long it is down:
        // presses at 0, 30, 60, 90 ms are compared with their predecessor, not with the first.
        lastSpaceMs = pressed;
        if (!repeated)
            togglePlayback();
        return true;
    }
    if (code == juce::KeyPress::escapeKey) {
        requestClose();
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) {
        // With shift a step is 10 ms, which is 441 frames at 44100 Hz.
        const std::int64_t step = mods.isShiftDown() ? std::llround(deps.sampleRate * 0.01) : 1;
        nudge(code == juce::KeyPress::leftKey ? -step : step);
        return true;
    }
    if (code == juce::KeyPress::homeKey) {
        // Home and End scroll at the present zoom; they do not move the trim handles.
        setView(0.0, shownLength);
        return true;
    }
    if (code == juce::KeyPress::endKey) {
        setView(static_cast<double>(frames) - shownLength, shownLength);
        return true;
    }
    if (command)
        return false;
    switch (character) {
    case 'l': setLoop(!loop); return true;
    case 'a': setPlayAll(!playAll); return true;
    case '[': return trimAtPlayhead(true);
    case ']': return trimAtPlayhead(false);
    case '+':
    case '=': zoomAbout(2.0, shownStart + shownLength / 2.0); return true;
    case '-': zoomAbout(0.5, shownStart + shownLength / 2.0); return true;
    case 'f': setView(0.0, static_cast<double>(frames)); return true;
    case 's': zoomToTrim(); return true;
    default: return false;
    }
}

// Compares values, not history: undoing back to the applied state closes without a question.
void SampleEditor::requestClose()
{
    stopPlayback();
    if (current == applied) {
        closeNow();
        return;
    }
    askToApply();
}

// The answers follow the order of the buttons. Apply closes only if applyEdit agrees, Discard
// closes without applying, and Cancel leaves the editor open.
void SampleEditor::askToApply()
{
    juce::Component::SafePointer<SampleEditor> self(this);
    prompter().ask(OverlayPrompts::Look::Question, "Sample changed",
                   "Apply the changes to \"" + deps.name + "\"? (Undo in the qub editor can still take them back.)",
                   {"Apply", "Discard", "Cancel"}, [self](OverlayPrompts::Answer answer) {
                       if (self == nullptr)
                           return;
                       if (answer == OverlayPrompts::Answer::First) {
                           if (self->applyEdit())
                               self->closeNow();
                       } else if (answer == OverlayPrompts::Answer::Second)
                           self->closeNow();
                   });
}

// Returns whether the editor may close. A refusal with a reason is shown and keeps it open; one
// without a reason means that nothing needed changing.
bool SampleEditor::applyEdit()
{
    if (!deps.apply) {
        applied = current;
        return true;
    }
    // An edit that only trims passes no audio, just the bounds; otherwise the whole sample goes
    // along with the region replaced by its render.
    std::vector<float> audio = current.onlyTrims() ? std::vector<float>{} : renderFull(current, audioView());
    std::string reason;
    if (deps.apply(std::move(audio), deps.numChannels, deps.sampleRate, current.start, current.end, reason)) {
        applied = current;
        return true;
    }
    if (reason.empty())
        return true; // there was nothing to change
    editRefused(reason);
    return false;
}

void SampleEditor::editRefused(const std::string& reason)
{
    // The edit stays in the editor, so that it is not lost without a word.
    prompter().ask(OverlayPrompts::Look::Warning, "Sample changed", "The edit could not be applied. " + reason, {"OK"},
                   {});
}

void SampleEditor::closeNow()
{
    if (deps.close)
        deps.close();
}

void SampleEditor::mouseDown(const juce::MouseEvent&)
{
    grabKeyboardFocus();
}

void SampleEditor::visibilityChanged()
{
    // Focus held by a child counts as well, so a field that is being typed in does not lose it.
    if (isShowing() && !hasKeyboardFocus(true))
        grabKeyboardFocus();
}

void SampleEditor::paint(juce::Graphics& g)
{
    g.setGradientFill(juce::ColourGradient::vertical(themeColour(ThemeColour::sheetTop), 0.0f,
                                                     themeColour(ThemeColour::sheetBottom),
                                                     static_cast<float>(getHeight())));
    // The component is declared opaque, so the background has to cover its whole area.
    g.fillAll();
    // The shadow is painted here because it falls outside the wave's own bounds.
    if (wave)
        paintSoftShadow(g, wave->getBounds().toFloat(), Theme::cardRadius);
}

// Takes rows from the top and the two text lines from the bottom, and gives the wave what remains.
// At a height of 600 that is 580 - 176 - 48 = 356.
void SampleEditor::resized()
{
    auto area = getLocalBounds().reduced(margin);
    const auto textWidthOf = [](const juce::Label& label) {
        return static_cast<int>(std::ceil(textWidth(label.getText(), label.getFont())));
    };
    // Widths are cut to what the row still holds, so in a narrow window the last controls shrink
    // to nothing instead of leaving the row.
    const auto take = [](juce::Rectangle<int>& row, int width) {
        return row.removeFromLeft(std::max(0, std::min(width, row.getWidth())));
    };
    const auto takeRight = [](juce::Rectangle<int>& row, int width) {
        return row.removeFromRight(std::max(0, std::min(width, row.getWidth())));
    };
    const auto gap = [&](juce::Rectangle<int>& row, int width) { take(row, width); };
    // The offsets centre each control in its 34-pixel row: (34 - 30) / 2 = 2 for buttons, (34 -
    // 28) / 2 = 3 for fields.
    const auto placeButton = [&](juce::Rectangle<int>& row, widgets::B6Button& button) {
        button.setBounds(take(row, button.bestWidth()).withHeight(buttonHeight).translated(0, 2));
    };
    const auto placeField = [&](juce::Rectangle<int>& row, juce::Label& field, int width) {
        field.setBounds(take(row, width).withHeight(fieldHeight).translated(0, 3));
    };
    const auto placeCaption = [&](juce::Rectangle<int>& row, juce::Label& caption) {
        caption.setBounds(take(row, textWidthOf(caption) + 4));
    };
    // Measures the longest expected text rather than the present one, so a field keeps its width
    // while its value changes.
    const auto fieldWidth = [&](const juce::Label& field, const char* widest) {
        return static_cast<int>(std::ceil(textWidth(core::utf8(widest), field.getFont()))) + 24;
    };

    auto header = area.removeFromTop(rowHeight);
    title.setBounds(take(header, textWidthOf(title) + 12));
    name.setBounds(take(header, std::clamp(textWidthOf(name) + 12, 120, 360)));
    closeIcon.setBounds(takeRight(header, iconSide).withSizeKeepingCentre(iconSide, iconSide));
    takeRight(header, 8);
    done.setBounds(takeRight(header, done.bestWidth()).withHeight(buttonHeight).translated(0, 3));
    format.setBounds(header);

    area.removeFromTop(rowGap);
    auto transport = area.removeFromTop(barHeight);
    playIcon.setBounds(take(transport, iconSide));
    gap(transport, 4);
    stopIcon.setBounds(take(transport, iconSide));
    gap(transport, 8);
    placeButton(transport, loopButton);
    gap(transport, 8);
    placeButton(transport, allButton);
    gap(transport, 18);
    placeButton(transport, autoTrimButton);
    gap(transport, 8);
    placeButton(transport, trimSilenceButton);
    gap(transport, 8);
    placeCaption(transport, thresholdCaption);
    gap(transport, 4);
    placeField(transport, thresholdField,
               fieldWidth(thresholdField, "\xE2\x88\x92"
                                          "120 dB"));
    gap(transport, 8);
    placeButton(transport, snapButton);
    gap(transport, 18);
    placeButton(transport, normalizeButton);
    gap(transport, 8);
    placeButton(transport, processButton);

    area.removeFromTop(rowGap);
    auto shaping = area.removeFromTop(barHeight);
    // The zoom controls are taken from the right before the left side is filled, so they keep
    // their place when space is short.
    trim.setBounds(takeRight(shaping, trim.bestWidth()).withHeight(buttonHeight).translated(0, 2));
    takeRight(shaping, 8);
    fit.setBounds(takeRight(shaping, fit.bestWidth()).withHeight(buttonHeight).translated(0, 2));
    takeRight(shaping, 8);
    zoomIn.setBounds(takeRight(shaping, iconSide));
    takeRight(shaping, 4);
    zoomOut.setBounds(takeRight(shaping, iconSide));
    placeCaption(shaping, fadeInCaption);
    gap(shaping, 4);
    placeField(shaping, fadeInField, fieldWidth(fadeInField, "9999.9 ms"));
    gap(shaping, 10);
    placeCaption(shaping, fadeOutCaption);
    gap(shaping, 4);
    placeField(shaping, fadeOutField, fieldWidth(fadeOutField, "9999.9 ms"));
    gap(shaping, 10);
    placeCaption(shaping, shapeCaption);
    gap(shaping, 4);
    shape.setBounds(take(shaping, shape.contentWidth()).withHeight(buttonHeight).translated(0, 2));
    gap(shaping, 18);
    placeCaption(shaping, gainCaption);
    gap(shaping, 6);
    gainSlider.setBounds(take(shaping, 130).withHeight(24).translated(0, 5));
    gap(shaping, 4);
    placeField(shaping, gainField,
               fieldWidth(gainField, "\xE2\x88\x92"
                                     "24.0 dB"));

    area.removeFromTop(rowGap);
    overview->setBounds(area.removeFromTop(overviewHeight));
    area.removeFromTop(rowGap);
    // The help line is removed first and therefore lies below the statistics.
    help.setBounds(area.removeFromBottom(helpHeight));
    statistics.setBounds(area.removeFromBottom(statisticsHeight));
    area.removeFromBottom(rowGap);
    wave->setBounds(area);
}

} // namespace bt6::ui::qubedit
