/*
 * Lays out a piano roll with its toolbar, rows and velocity lane, and keeps the view state that
 * belongs to it. Painting goes to `painter`, mouse and key events go to `input`, and notes and
 * their selection are read through `editor`. Setters take in the note map, tempo, lanes and shared
 * window; where sizes are affected they lead to resized(), which works out the layout and then
 * clamps the view. Playhead reports arrive through setPlayhead(), and between them
 * displayRefresh() moves the line and pages the view. Changes made here leave through optional
 * callbacks, each checked before it is called.
 */
#include "ui/midiview/roll/PianoRoll.h"

#include "core/Clock.h"
#include "core/Utf8.h"
#include "dsp/math/UnitRange.h"
#include "ui/edit/EditViewModel.h"
#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/logic/NoteNames.h"
#include "ui/midiview/roll/RollMetrics.h"
#include "ui/widgets/text/ValueText.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <cmath>

namespace bt6::ui::midiview {
namespace {

using namespace rollmetrics;

/// Outside 20..300 a tempo becomes the nearer end, and what is not above 0 the default.
double repairedBpm(double bpm) noexcept
{
    if (std::isfinite(bpm) && bpm >= 20.0 && bpm <= 300.0)
        return bpm;
    if (bpm > 300.0)
        return 300.0;
    // 5 becomes 20, while 0, -3 and NaN become 120, since a comparison with NaN is false. Positive
    // infinity has already become 300 above.
    return bpm > 0.0 ? 20.0 : 120.0;
}

juce::Path toolIcon(int tool)
{
    juce::Path path;
    if (tool == 0) {
        path.startNewSubPath(2, 1);
        for (const auto& [x, y] :
             {std::pair{2.0f, 14.0f}, {5.4f, 10.7f}, {8.0f, 15.0f}, {10.0f, 13.8f}, {7.3f, 9.5f}, {12.0f, 9.0f}})
            path.lineTo(x, y);
        path.closeSubPath();
        return path;
    }
    // The other icons are drawn as lines and turned into the area of their 1.35 wide stroke at the
    // end, so the caller gets a shape to fill for each tool.
    juce::Path outline;
    const auto closed = [&](std::initializer_list<std::pair<float, float>> points) {
        bool first = true;
        for (const auto& [x, y] : points) {
            if (std::exchange(first, false))
                outline.startNewSubPath(x, y);
            else
                outline.lineTo(x, y);
        }
        outline.closeSubPath();
    };
    const auto stroke = [&](float x0, float y0, float x1, float y1) {
        outline.startNewSubPath(x0, y0);
        outline.lineTo(x1, y1);
    };
    if (tool == 1) {
        closed({{2, 14}, {3, 10.5f}, {11.5f, 2}, {14, 4.5f}, {5.5f, 13}});
        stroke(9.7f, 3.8f, 12.2f, 6.3f);
        stroke(3, 10.5f, 5.5f, 13);
    } else {
        closed({{4.8f, 13}, {1.5f, 9.7f}, {8.8f, 2.4f}, {14, 7.6f}, {8.6f, 13}});
        stroke(5.6f, 5.6f, 10.8f, 10.8f);
        stroke(8.6f, 13, 14, 13);
    }
    juce::PathStrokeType(1.35f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(path, outline);
    return path;
}

} // namespace

VelChip::VelChip(const juce::String& label, int laneIndex) : B6Chip(label), chipLane(laneIndex)
{
    lane = laneIndex;
    // A click only reports the lane through onPick. Whether the chip is lit depends on the whole
    // filter, so updateChipStates() sets it.
    setClickingTogglesState(false);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

VelChip::~VelChip()
{
    onPick = nullptr;
}

void VelChip::clicked(const juce::ModifierKeys& modifiers)
{
    if (onPick)
        onPick(chipLane, modifiers.isShiftDown());
}

PianoRoll::PianoRoll(juce::AudioProcessorValueTreeState& tree, edit::EditViewModel& viewModel)
    : params(tree), model(viewModel), editor(viewModel),
      toolGroup({"POINTER", "DRAW", "ERASE"}, widgets::B6SegmentGroup::Style::Standard, "Edit tool")
{
    setName("Piano roll");
    setTitle("Piano roll");
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);

    const char* const segmentHelp[] = {"Pointer (1): select and move notes", "Draw (2): add notes",
                                       "Erase (3): remove notes"};
    const char* const segmentNames[] = {"Pointer", "Draw", "Erase"};
    for (int i = 0; i < 3; ++i) {
        toolGroup.setSegmentTooltip(i, segmentHelp[i]);
        toolGroup.setSegmentNameTip(i, segmentNames[i]);
        toolGroup.setSegmentIcon(i, toolIcon(i));
    }
    toolGroup.setTooltip("Edit tool: Pointer (1), Draw (2), Erase (3)");
    toolGroup.setFitToText(true);
    toolGroup.onSelect = [this](int index) { setTool(std::clamp(index, 0, 2)); };
    addAndMakeVisible(toolGroup);

    snapToggle.setToggleState(true, juce::dontSendNotification);
    snapToggle.onClick = [this] { repaint(); };
    addAndMakeVisible(snapToggle);

    const char* const divisions[] = {"AUTO", "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/8T", "1/16T"};
    // Ids run from 1 to 9, one above the division that gridDivision() returns: id 1 is AUTO and
    // division 0.
    for (int i = 0; i < 9; ++i)
        gridChip.addItem(divisions[i], i + 1);
    gridChip.setSelectedId(1, juce::dontSendNotification);
    gridChip.onChange = [this] { repaint(); };
    addAndMakeVisible(gridChip);

    quantizeButton.setTooltip("Choose quantize options (Q); selected notes, or all active notes with no selection");
    quantizeButton.onClick = [this] { input.openQuantizeOptions(); };
    addAndMakeVisible(quantizeButton);

    tempoLabel.setTitle("Tempo in BPM");
    tempoLabel.setTooltip("Set the recording tempo for the MIDI grid, snap, quantize and exported MIDI");
    tempoLabel.setEditable(true, false, false);
    tempoLabel.setJustificationType(juce::Justification::centred);
    tempoLabel.setText("120", juce::dontSendNotification);
    tempoLabel.onEditorShow = [this] {
        if (auto* editorShown = tempoLabel.getCurrentTextEditor())
            editorShown->selectAll();
    };
    tempoLabel.onTextChange = [this] { tempoTyped(); };
    // Added hidden; setTempoLabelShown() makes it visible and has resized() give it room in the
    // toolbar.
    addChildComponent(tempoLabel);
    // Called by hand for the first font and colours. Later calls come from JUCE when the look and
    // feel changes.
    lookAndFeelChanged();

    zoomOutButton.onClick = [this] { zoomStep(-1); };
    zoomInButton.onClick = [this] { zoomStep(+1); };
    fitButton.setTooltip(core::utf8("Zoom to the whole timeline (\u23180)"));
    fitButton.onClick = [this] { zoomToFit(); };
    for (juce::Component* button :
         {static_cast<juce::Component*>(&zoomOutButton), static_cast<juce::Component*>(&zoomInButton),
          static_cast<juce::Component*>(&fitButton)})
        addAndMakeVisible(button);

    // The sliders start hidden too, and placeSliders() shows those whose lane has a row.
    for (int lane = 0; lane < core::laneCount; ++lane) {
        sliders[lane] = std::make_unique<VeloSlider>(params, lane);
        sliders[lane]->onChange = [this] { repaint(); };
        addChildComponent(*sliders[lane]);
    }
    rebuildRows();
}

PianoRoll::~PianoRoll() = default;

void PianoRoll::lookAndFeelChanged()
{
    tempoLabel.setFont(makeFont(readoutType));
    for (const int id : {juce::Label::backgroundColourId, juce::Label::backgroundWhenEditingColourId})
        tempoLabel.setColour(id, themeColour(ThemeColour::well));
    tempoLabel.setColour(juce::TextEditor::backgroundColourId, themeColour(ThemeColour::well));
    for (const int id : {juce::Label::textColourId, juce::Label::textWhenEditingColourId})
        tempoLabel.setColour(id, themeColour(ThemeColour::textStrong));
    tempoLabel.setColour(juce::TextEditor::textColourId, themeColour(ThemeColour::textStrong));
    for (const int id : {juce::Label::outlineColourId, juce::Label::outlineWhenEditingColourId})
        tempoLabel.setColour(id, themeColour(ThemeColour::outline));
    for (const int id : {juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId})
        tempoLabel.setColour(id, themeColour(ThemeColour::outline));
}

void PianoRoll::setParamUndo(shell::ParamUndo* undo)
{
    for (auto& slider : sliders)
        slider->undo = undo;
}

// ---- state from the MIDI view ----

void PianoRoll::setNoteMap(const midi::NoteMap& map)
{
    // The new map is in place before any rows are rebuilt, and the old one is kept to find out
    // what changed. A new lane note rebuilds rows and chips, new automatic, articulation or split
    // settings only lay out again, and any other difference is stored without a repaint.
    const auto before = std::exchange(state.noteMap, map);
    std::array<std::uint8_t, 6> notesNow{};
    for (int lane = 0; lane < core::laneCount; ++lane)
        notesNow[lane] = map.lanes[lane].note;
    if (notesNow != state.laneNotes) {
        state.laneNotes = notesNow;
        rebuildRows();
        repaint();
    } else if (before.hatAuto != map.hatAuto || before.tomAuto != map.tomAuto || before.tomNotes != map.tomNotes ||
               before.hatNotes != map.hatNotes || before.tomSplits != map.tomSplits ||
               before.hatSplits != map.hatSplits) {
        if (!getLocalBounds().isEmpty())
            resized();
        repaint();
    }
}

// Repairs the values before comparing them, so a tempo of 500 becomes 300 and does nothing when
// 300 is already set with the rest unchanged.
void PianoRoll::setTempo(logic::TempoInfo wanted)
{
    wanted.bpm = repairedBpm(wanted.bpm);
    if (wanted.beatsPerBar < 1 || wanted.beatsPerBar > 32)
        wanted.beatsPerBar = 4;
    if (!juce::Array<int>{1, 2, 4, 8, 16}.contains(wanted.beatUnit))
        wanted.beatUnit = 4;
    // Written as a negation so that NaN, too, becomes 44100.
    if (!(wanted.sampleRate > 0.0))
        wanted.sampleRate = 44100.0;
    if (wanted == state.tempo)
        return;
    state.tempo = std::move(wanted);
    writeTempoLabel();
    repaint();
}

void PianoRoll::setShownLanes(const std::array<bool, 6>& lanes)
{
    if (!rollRows.show(lanes))
        return;
    // Rows come before notes: refreshNotes() reads the lanes now shown, and drops selected notes
    // of lanes that are not among them.
    rebuildRows();
    refreshNotes();
}

void PianoRoll::setSingleDrum(bool single)
{
    if (single == state.singleDrum)
        return;
    state.singleDrum = single;
    for (auto& slider : sliders) {
        slider->singleDrum = single;
        slider->repaint();
    }
    rebuildVelChips();
    repaint();
}

void PianoRoll::setTempoLabelShown(bool shown)
{
    if (shown == state.tempoLabelShown)
        return;
    state.tempoLabelShown = shown;
    // True discards the text being typed, so hiding the label does not enter a half-typed tempo.
    if (!shown)
        tempoLabel.hideEditor(true);
    tempoLabel.setVisible(shown);
    resized();
    repaint();
}

void PianoRoll::setPaused(bool shouldPause)
{
    // While paused, displayRefresh() returns before it advances the playhead.
    paused = shouldPause;
    playhead.hold();
}

void PianoRoll::rewindView(bool notify)
{
    state.follow.armed = true;
    state.follow.primed = true;
    state.follow.lastPagedPosition = 0;
    state.view.start = 0;
    repaint();
    if (notify && onViewChange)
        onViewChange();
}

void PianoRoll::applySharedWindow(double samplesPerPixel, std::int64_t start, std::int64_t total)
{
    // Marks the window as chosen, so that refreshNotes() does not fit the timeline again. Unlike
    // zoomStep(), this method does not call onViewChange, so a window handed in is not reported
    // back.
    state.manualView = true;
    state.follow.primed = true;
    state.view.samplesPerPixel = samplesPerPixel;
    state.view.start = start;
    // The length is the longest of the model's and the given one, and at least 1, so an empty
    // timeline still has an extent.
    state.view.totalSamples = std::max<std::int64_t>({model.timelineSamples(), total, 1});
    clampView();
    repaint();
}

// ---- notes ----

void PianoRoll::refreshNotes()
{
    if (suppressRefresh)
        return;
    const auto notesBefore = state.notes;
    const auto selectionBefore = editor.selection();
    const auto viewBefore = state.view;

    state.view.totalSamples = std::max<std::int64_t>({model.timelineSamples(), model.viewWindow().contentSamples, 1});
    // Until a view is chosen, the whole timeline is fitted: 441000 samples over 900 pixels are 490
    // samples per pixel. The floor of 0.25 stops a very short timeline from being stretched
    // further than 4 pixels per sample.
    if (!state.manualView) {
        state.view.start = 0;
        state.view.samplesPerPixel =
            std::max(static_cast<double>(state.view.totalSamples) / std::max(state.view.widthPx, 1), 0.25);
    }
    clampView();
    state.notes = editor.notesOnLanes(rollRows.lanes());
    editor.pruneSelection(rollRows.lanes());

    // The model's selected hit wins: if the roll's selection lacks it, it becomes the only
    // selected note. If it is in there, a selection of several notes stays whole. When the model
    // has no selection at all, the roll's is emptied as well.
    const auto* picked = model.selectedHit();
    if (picked != nullptr && !isSelected(picked->key)) {
        editor.select(picked->key, false);
    } else if (!model.selection() && !editor.selection().empty()) {
        editor.setSelection({});
        editor.syncSelectionToModel();
    }

    // A timeline that only grew in length leaves the visible notes where they are, so the
    // scrollbar alone is painted.
    if (state.notes != notesBefore || editor.selection() != selectionBefore || state.view.start != viewBefore.start ||
        state.view.samplesPerPixel != viewBefore.samplesPerPixel || state.view.widthPx != viewBefore.widthPx)
        repaint();
    else if (state.view.totalSamples != viewBefore.totalSamples)
        repaint(state.layout.scrollbar);
}

void PianoRoll::edited(const std::function<void()>& call)
{
    // Refreshes set off by `call` return at once, and the single one afterwards takes in the sum
    // of its changes. Without this, an edit could prune or replace the selection halfway through.
    suppressRefresh = true;
    call();
    suppressRefresh = false;
    refreshNotes();
}

bool PianoRoll::isSelected(edit::HitKey key) const
{
    return std::ranges::find(editor.selection(), key) != editor.selection().end();
}

// ---- what the geometry, the painter and the input ask ----

int PianoRoll::gridDivision() const
{
    // An id of 0, with nothing selected, would give -1 and is taken as AUTO.
    return std::clamp(gridChip.getSelectedId() - 1, 0, 8);
}

float PianoRoll::velocityOffset(int lane) const
{
    return sliders[static_cast<std::size_t>(lane)]->valueNow();
}

bool PianoRoll::showsCapture() const
{
    return model.captureView();
}

void PianoRoll::toggleOpen(int lane)
{
    rollRows.toggleOpen(lane);
    // An opened lane counts for a different number of row units, so row heights and the velocity
    // lane must be worked out anew.
    resized();
}

void PianoRoll::viewChanged()
{
    if (onViewChange)
        onViewChange();
}

void PianoRoll::seek(std::int64_t position)
{
    if (onSeek)
        onSeek(position);
}

void PianoRoll::loopChanged(std::int64_t start, std::int64_t end, bool on)
{
    if (onLoopChange)
        onLoopChange(start, end, on);
}

void PianoRoll::laneNoteChanged(int lane, int note)
{
    if (onLaneNoteChange)
        onLaneNoteChange(lane, note);
}

void PianoRoll::articulationNoteChanged(int lane, int articulation, int note)
{
    if (onArticulationNoteChange)
        onArticulationNoteChange(lane, articulation, note);
}

// Answers whether a handler was there to take the note, not whether anything sounded.
bool PianoRoll::audition(int lane, float velocity, int articulation)
{
    if (!onAudition)
        return false;
    onAudition(lane, velocity, articulation);
    return true;
}

bool PianoRoll::askQuantizeOptions(int division, std::function<void(std::optional<logic::QuantizeDiv>)> answer)
{
    if (!onQuantizeOptions)
        return false;
    // The answer may come after the roll has been destroyed. The weak reference then drops it, as
    // `answer` may hold pointers into the roll. With no handler the method returns false and
    // `answer` is never called.
    const juce::WeakReference<PianoRoll> weak(this);
    onQuantizeOptions(division, [weak, answer = std::move(answer)](std::optional<logic::QuantizeDiv> chosen) {
        if (weak.get() != nullptr)
            answer(chosen);
    });
    return true;
}

// ---- rows ----

void PianoRoll::resized()
{
    auto area = getLocalBounds();
    state.layout.toolbar = area.removeFromTop(std::min(area.getHeight(), 36));
    const int x0 = state.layout.toolbar.getX() + 8, y0 = state.layout.toolbar.getY() + 3;
    int remaining = std::max(state.layout.toolbar.getWidth() - 16, 0);
    const int barHeight = std::max(state.layout.toolbar.getHeight() - 6, 0);
    const int controlHeight = std::max(barHeight - 2, 0);

    // The zoom buttons and Fit take the right end first, so they outlast the other controls in a
    // narrow roll. The steps of barHeight + 4 and barHeight + 6 below add up to the 2 * (barHeight
    // + 5) counted here.
    const int cluster = std::min(remaining, 2 * (barHeight + 5) + fitButton.bestWidth());
    int cx = x0 + remaining - cluster;
    zoomOutButton.setBounds(cx + 1, y0 + 1, controlHeight, controlHeight);
    cx += barHeight + 4;
    zoomInButton.setBounds(cx + 1, y0 + 1, controlHeight, controlHeight);
    cx += barHeight + 6;
    fitButton.setBounds(cx, y0 + 1, std::max(x0 + remaining - cx, 0), controlHeight);
    remaining = std::max(remaining - cluster - 24, 0);

    int x = x0;
    const int end = x0 + remaining;
    // Hands out the next `width` pixels from the left, or what remains: with 30 left, a request
    // for 72 gets 30 and later ones get 0. Calls whose result is ignored are gaps.
    const auto take = [&](int width) {
        const int w = std::clamp(width, 0, std::max(end - x, 0));
        const int at = x;
        x += w;
        return std::pair{at, w};
    };
    const auto [toolX, toolW] = take(toolGroup.contentWidth());
    toolGroup.setBounds(toolX, y0 + 1, toolW, controlHeight);
    take(24);
    const auto [snapX, snapW] = take(textWidthCeil("SNAP", captionType) + 6);
    state.layout.snapCaption = {snapX, y0, snapW, barHeight};
    const auto [toggleX, toggleW] = take(40);
    const int toggleHeight = std::min(barHeight, 22);
    snapToggle.setBounds(toggleX, y0 + (barHeight - toggleHeight) / 2, toggleW, toggleHeight);
    take(6);
    const auto [chipX, chipW] = take(72);
    gridChip.setBounds(chipX, y0 + 1, chipW, controlHeight);
    take(24);
    const auto [quantizeX, quantizeW] = take(quantizeButton.bestWidth());
    quantizeButton.setBounds(quantizeX, y0 + 1, quantizeW, controlHeight);
    take(24);
    state.layout.bpmCaption = {};
    if (state.tempoLabelShown) {
        const auto [bpmX, bpmW] = take(textWidthCeil("BPM", captionType) + 6);
        state.layout.bpmCaption = {bpmX, y0, bpmW, barHeight};
        const auto [labelX, labelW] = take(72);
        tempoLabel.setBounds(labelX, y0 + 1, labelW, controlHeight);
        take(24);
    }
    state.layout.status = {x, y0, std::max(end - x, 0), barHeight};

    quantizer.place();

    const int w = getWidth();
    const int scrollHeight = std::min(10, area.getHeight());
    state.layout.scrollbar =
        w > keyColumnWidth
            ? juce::Rectangle<int>(keyColumnWidth, area.getBottom() - scrollHeight, w - 168, scrollHeight)
            : juce::Rectangle<int>(0, area.getBottom() - scrollHeight, 0, scrollHeight);
    area.removeFromBottom(scrollHeight);
    auto rulerRow = area.removeFromTop(std::min(22, area.getHeight()));
    state.layout.rulerHeader = rulerRow.removeFromLeft(std::min(keyColumnWidth, w));
    state.layout.ruler = rulerRow;

    const int b = area.getHeight();
    // What rows and velocity body share once the velocity header has its 28 pixels.
    const int k = b - 28;
    const int units = rollRows.unitCount();
    int baseRowHeight = 26;
    if (units >= 2) {
        // The velocity body gets 24 to 72 pixels and the rows at least 26 each. With k = 373 and 6
        // units, v is 72 and each row 301 / 6 = 50; the rows take 300, and the velocity body gets
        // the remaining 73, so no rounding gap is left. With k = 150 the rows stay at 26 and v at
        // 24.
        const int v = std::min(std::max(k - 26 * units, 24), 72);
        baseRowHeight = std::max((k - v) / units, 26);
        velocityLaneHeight = units * baseRowHeight < k ? k - units * baseRowHeight : v;
    } else {
        // A single row shares the height evenly with the velocity body, which keeps at least 24
        // pixels.
        const int v = k / 2 > 24 ? k / 2 : 24;
        baseRowHeight = std::max(k - v, 26);
        velocityLaneHeight = v;
    }
    auto velocity = area.removeFromBottom(std::clamp(velocityLaneHeight + 28, 0, std::max(b, 0)));
    state.layout.velocityHeader = velocity.removeFromTop(std::min(28, velocity.getHeight()));
    state.layout.velocityLabel = velocity.removeFromLeft(std::min(keyColumnWidth, w));
    state.layout.velocityBody = velocity;
    state.layout.keys = area.removeFromLeft(std::min(keyColumnWidth, w));
    state.layout.grid = area;
    rollRows.place(state.layout.grid, baseRowHeight);

    // At least 1, since the zoom is computed by dividing by this width. It must be set before
    // clampView(), and the rows placed before placeSliders(), which reads their tops and heights.
    state.view.widthPx = std::max(state.layout.grid.getWidth(), 1);
    clampView();
    placeSliders();
    layoutVelChips();
}

void PianoRoll::rebuildRows()
{
    rebuildVelChips();
    // resized() places the sliders itself. Before the roll has a size, as in the constructor,
    // there is no layout to work out, and only the sliders' visibility matters.
    if (!getLocalBounds().isEmpty())
        resized();
    else
        placeSliders();
}

double PianoRoll::backendRate() const
{
    return editor.rateOrDefault();
}

// True where the end of the timeline is not fixed. Following and paging the playhead are told of
// it, and a return to the fitted zoom resets the follow state only then.
bool PianoRoll::timelineGrows() const
{
    return model.timelineOpenEnded() || model.captureView() || model.mode() == edit::ViewMode::Live;
}

// Captures and the live mode can be looked at but not edited, and the model may block edits on its
// own.
bool PianoRoll::canEdit() const
{
    return !model.editsBlocked() && !model.captureView() && model.mode() != edit::ViewMode::Live;
}

void PianoRoll::paint(juce::Graphics& g)
{
    painter.paint(g);
}

void PianoRoll::mouseMove(const juce::MouseEvent& event)
{
    input.mouseMove(event);
}

void PianoRoll::mouseExit(const juce::MouseEvent&)
{
    input.mouseExit();
}

void PianoRoll::mouseDown(const juce::MouseEvent& event)
{
    input.mouseDown(event);
}

void PianoRoll::mouseDrag(const juce::MouseEvent& event)
{
    input.mouseDrag(event);
}

void PianoRoll::mouseUp(const juce::MouseEvent& event)
{
    input.mouseUp(event);
}

void PianoRoll::mouseDoubleClick(const juce::MouseEvent& event)
{
    input.mouseDoubleClick(event);
}

void PianoRoll::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    input.mouseWheelMove(event, wheel);
}

bool PianoRoll::keyPressed(const juce::KeyPress& key)
{
    return input.keyPressed(key);
}

void PianoRoll::placeSliders()
{
    // All are hidden first, so a lane that has lost its row does not leave its slider behind.
    for (auto& slider : sliders)
        slider->setVisible(false);
    for (int row = 0; row < static_cast<int>(rollRows.lanes().size()); ++row) {
        const int lane = rollRows.lanes()[static_cast<std::size_t>(row)];
        // In an opened lane the slider is centred in the header and not in the whole row. In a
        // band of 26 it starts 8 pixels down and is 10 high.
        const int band = rollRows.isExpanded(lane) ? expandedHeaderHeight : rollRows.rowHeight(row);
        sliders[lane]->setBounds(state.layout.keys.getRight() - 62, rollRows.rowTop(row) + band / 2 - 5, 54, 10);
        sliders[lane]->setVisible(true);
    }
}

void PianoRoll::clampView()
{
    state.view = clampViewport(state.view);
}

// ---- velocity lane chips ----

void PianoRoll::rebuildVelChips()
{
    velChips.clear();
    // With a single lane there is nothing to filter, so no chips are made.
    if (rollRows.lanes().size() >= 2) {
        velChips.push_back(std::make_unique<VelChip>("ALL", -1));
        for (const int lane : rollRows.lanes())
            velChips.push_back(std::make_unique<VelChip>(geo.laneLabel(lane), lane));
        for (auto& chip : velChips) {
            // pickChip() runs inside the chip's own click, so it must not rebuild the chips: that
            // would destroy the one still calling.
            chip->onPick = [this](int lane, bool shift) { pickChip(lane, shift); };
            addAndMakeVisible(*chip);
        }
    }
    updateChipStates();
    if (!getLocalBounds().isEmpty())
        layoutVelChips();
}

void PianoRoll::layoutVelChips()
{
    int x = state.layout.velocityHeader.getX() + 162;
    for (auto& chip : velChips) {
        const float label = textWidth(chip->getButtonText(), type::chip);
        // The chip's own font may be wider than the caption's: the text is never cut.
        const int width = std::max(static_cast<int>(std::ceil(label + (chip->chipLane < 0 ? 12.0f : 24.0f) + 12.0f)),
                                   chip->bestWidth());
        chip->setBounds(x, state.layout.velocityHeader.getY() + 3, width, 22);
        x += width + 6;
    }
}

// A plain click shows one lane alone, a shift-click adds or removes it, and ALL, with lane -1,
// shows every lane.
void PianoRoll::pickChip(int lane, bool shift)
{
    if (lane < 0)
        state.velocityFilter.fill(true);
    else if (core::isLane(lane) && shift)
        state.velocityFilter[lane] = !state.velocityFilter[lane];
    else if (core::isLane(lane)) {
        state.velocityFilter.fill(false);
        state.velocityFilter[lane] = true;
    }
    // At least one shown lane stays in the filter: with only lane 2 on, a shift-click on 2 would
    // empty it, and all lanes come back. Entries of lanes without a row do not count here, as they
    // could not be seen.
    if (std::ranges::none_of(rollRows.lanes(), [this](int shown) { return state.velocityFilter[shown]; }))
        state.velocityFilter.fill(true);
    updateChipStates();
    repaint(state.layout.velocityHeader.getUnion(state.layout.velocityBody));
}

void PianoRoll::updateChipStates()
{
    const bool all = std::ranges::all_of(rollRows.lanes(), [this](int shown) { return state.velocityFilter[shown]; });
    // With the filter fully open only ALL is lit; the lane chips light up once some shown lane is
    // left out.
    for (auto& chip : velChips)
        chip->setToggleState(chip->chipLane < 0 ? all : !all && state.velocityFilter[chip->chipLane],
                             juce::dontSendNotification);
}

// ---- tools, zoom, loop ----

void PianoRoll::setTool(int tool)
{
    state.currentTool = tool;
    // The group is told only when its index differs, as the tool may have come from the group's
    // own onSelect.
    if (toolGroup.selectedIndex() != tool) {
        toolGroup.setSelectedIndex(tool, false);
        toolGroup.repaint();
    }
    input.refreshCursor();
    repaint();
}

void PianoRoll::clearLoop()
{
    state.loopStart = state.loopEnd = 0;
    state.loopOn = false;
    if (onLoopChange)
        onLoopChange(0, 0, false);
    repaint();
}

void PianoRoll::reprime()
{
    // The same expression as in zoomToFit() and refreshNotes(), so the exact comparison below can
    // match a fitted view. A change to one of them must be made in all three.
    const double fit = std::max(static_cast<double>(state.view.totalSamples) / std::max(state.view.widthPx, 1), 0.25);
    // Once back at the fitted zoom, the follow state is reset as zoomToFit() does, but not while
    // the playhead runs, whose paging would be disturbed.
    if (state.view.samplesPerPixel == fit && timelineGrows() && state.follow.armed && !playhead.isRunning()) {
        state.follow.primed = false;
        state.follow.leftAlign = false;
    }
}

void PianoRoll::zoomStep(int direction)
{
    state.manualView = true;
    // The factors are reciprocal, 1.6 * 0.625 = 1, so a step in and a step out cancel unless a
    // limit is hit. The middle of the grid is the anchor.
    state.view = zoomViewportAt(state.view, state.view.widthPx / 2.0, direction >= 1 ? 1.6 : 0.625);
    reprime();
    repaint();
    if (onViewChange)
        onViewChange();
}

void PianoRoll::zoomToFit()
{
    // Lets refreshNotes() go on fitting as the timeline grows, until zoomStep(),
    // applySharedWindow() or a followed playhead report sets the flag again.
    state.manualView = false;
    state.view.start = 0;
    state.view.samplesPerPixel =
        std::max(static_cast<double>(state.view.totalSamples) / std::max(state.view.widthPx, 1), 0.25);
    clampView();
    if (timelineGrows() && state.follow.armed && !playhead.isRunning()) {
        state.follow.primed = false;
        state.follow.leftAlign = false;
    }
    repaint();
    if (onViewChange)
        onViewChange();
}

// ---- tempo entry ----

void PianoRoll::tempoTyped()
{
    // The typed tempo is only proposed: 400 is passed on as 300, and the stored tempo changes when
    // setTempo() is called.
    const auto parsed = widgets::parseTypedValue(tempoLabel.getText().trim().toStdString());
    if (parsed && std::isfinite(*parsed) && onTempoChange)
        onTempoChange(std::clamp(*parsed, 20.0, 300.0));
    // Shows the stored tempo again, so text that did not parse or was not accepted disappears.
    if (!tempoLabel.isBeingEdited())
        writeTempoLabel();
}

void PianoRoll::writeTempoLabel()
{
    // A tempo that arrives during typing must not replace the text; tempoTyped() catches up
    // afterwards.
    if (!tempoLabel.isBeingEdited())
        tempoLabel.setText(widgets::formatValueText(state.tempo.bpm, 3), juce::dontSendNotification);
}

// ---- playhead ----

void PianoRoll::setPlayhead(std::int64_t position, bool playing, bool jump)
{
    const bool running = playing && position >= 0;
    const double rate = backendRate();
    // Read before report() can change it, as the old line has to be painted over.
    const auto drawnBefore = playhead.drawn();
    const double now = core::monotonicMillis();

    // The display callback exists only while the playhead runs, so an idle roll does no work per
    // frame.
    if (running != playhead.isRunning()) {
        if (running)
            vblank = std::make_unique<juce::VBlankAttachment>(this, [this] { displayRefresh(); });
        else
            vblank.reset();
    }
    const bool changed = playhead.report(position, playing, jump, rate, now);

    // During a drag the view stays put, so that the grid does not slide away under the mouse.
    if (position >= 0 && input.gesture().kind == RollDrag::Kind::None) {
        PlayheadReport report{
            .position = position, .playing = running, .nowMs = now, .sampleRate = rate, .grows = timelineGrows()};
        if (!running) {
            // At rest, the report also carries the stretch of a lane's hits. The current lane is
            // tried first, then 0 to 5, and the first with two different end positions is taken: a
            // lane with a single hit has none and is passed over.
            for (int lane : {model.currentLane(), 0, 1, 2, 3, 4, 5}) {
                if (!core::isLane(lane))
                    continue;
                const auto& hits = model.laneHits(lane);
                if (!hits.empty() && hits.back().position > hits.front().position) {
                    report.rangeFirst = hits.front().position;
                    report.rangeLast = hits.back().position;
                    break;
                }
            }
        }
        const auto next = followPlayhead(state.follow, state.view, report);
        // From here on refreshNotes() keeps the zoom and start, or it would undo the following by
        // fitting the timeline again.
        state.manualView = true;
        if (next.start != state.view.start || next.totalSamples != state.view.totalSamples) {
            state.view = next;
            repaint();
            if (onViewChange)
                onViewChange();
        } else if (changed) {
            repaintPlayheadSpan(drawnBefore, playhead.drawn());
        }
    } else if (changed) {
        repaintPlayheadSpan(drawnBefore, playhead.drawn());
    }
}

// Answers true when the view moved and the whole roll was repainted, which tells displayRefresh()
// that it can leave out its strip.
bool PianoRoll::setViewport(const Viewport& next)
{
    if (next.start == state.view.start && next.totalSamples == state.view.totalSamples)
        return false;
    state.view = next;
    repaint();
    if (onViewChange)
        onViewChange();
    return true;
}

void PianoRoll::displayRefresh()
{
    if (!playhead.isRunning() || paused)
        return;
    // A hidden roll holds its playhead instead of advancing a line that nobody sees.
    if (!isShowing()) {
        playhead.hold();
        return;
    }
    const auto before = playhead.drawn();
    const auto drawn = playhead.advance(core::monotonicMillis());
    if (!drawn)
        return;
    // Paging needs an armed follow state and no drag in progress. If the view did not move, only
    // the line's strip is painted.
    if (input.gesture().kind == RollDrag::Kind::None && state.follow.armed &&
        setViewport(pageWithPlayhead(state.view, *drawn, timelineGrows())))
        return;
    repaintPlayheadSpan(before, *drawn);
}

void PianoRoll::repaintPlayheadSpan(std::int64_t from, std::int64_t to)
{
    // The union is a bounding box from the ruler down to the velocity body, so one strip covers
    // the line through its full height.
    auto area =
        state.layout.velocityBody.isEmpty() ? state.layout.grid : state.layout.grid.getUnion(state.layout.velocityBody);
    area = area.getUnion(state.layout.ruler);
    // A negative position means that no line was drawn on that side, so the strip shrinks to the
    // other one.
    if (from < 0)
        from = to;
    if (to < 0)
        to = from;
    const auto offset = [&](std::int64_t position) {
        // Clamped to just outside the grid, which keeps a far position within the range of int and
        // the strip small.
        const double px = static_cast<double>(position - state.view.start) / state.view.samplesPerPixel;
        return static_cast<int>(std::floor(std::clamp(px, -4.0, state.view.widthPx + 4.0)));
    };
    const int a = offset(from), b = offset(to);
    // Four pixels to either side leave room for the line's width: offsets 100 and 103 give a strip
    // from 96 to 107, which is 3 + 9 = 12 wide.
    const int left = state.layout.grid.getX() + std::min(a, b) - 4;
    const auto strip =
        juce::Rectangle<int>(left, area.getY(), std::abs(a - b) + 9, area.getHeight()).getIntersection(area);
    if (strip.getWidth() >= 0)
        repaint(strip);
}

} // namespace bt6::ui::midiview
