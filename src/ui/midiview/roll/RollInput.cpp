/*
 * Turns mouse, wheel and key events into view changes, selections and note edits. mouseDown picks
 * a gesture from the region under the pointer and records its anchors in `drag`; mouseDrag updates
 * the deltas, which the geometry reads for its preview; mouseUp takes the gesture out and commits
 * it. Note changes go through roll.edited(), so one gesture is one undo step, while scrolling acts
 * on the shared view at once. Menus and the quantize options answer later, so their callbacks
 * check the state again. Presses, double clicks and keys are held back while a quantize runs.
 */
#include "ui/midiview/roll/RollInput.h"

#include "core/Clock.h"
#include "core/Utf8.h"
#include "dsp/math/UnitRange.h"
#include "ui/edit/EditViewModel.h"
#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/logic/NoteNames.h"
#include "ui/midiview/notes/NoteEditor.h"
#include "ui/midiview/roll/PlayheadSmoother.h"
#include "ui/midiview/roll/QuantizeRun.h"
#include "ui/midiview/roll/RollGeometry.h"
#include "ui/midiview/roll/RollRows.h"

#include <cmath>

// The piano roll's mouse, keys, menus and quantize runs.
namespace bt6::ui::midiview {
namespace {

using Kind = RollDrag::Kind;

// Up to this many notes are quantized in place; one more and the job goes to the stepped run with
// its progress box. The direct path calls quantizeStep once and ignores its result, so it relies
// on a single step covering this many notes.
constexpr int quantizeAtOnce = 128;

} // namespace

RollInput::RollInput(RollHost& owner, RollState& shared) : roll(owner), state(shared) {}

void RollInput::audition(int lane, float velocity, int articulation)
{
    // The time is read before the hook runs, so the hook's own duration is not counted, and it is
    // stored only when something listened.
    const double nowMs = core::monotonicMillis();
    if (roll.audition(lane, velocity, articulation))
        lastAuditionMs = nowMs;
}

// Sub-rows can be dragged between only while the lane is open and the analysed track is shown, not
// a capture.
bool RollInput::canDragArticulation(int lane) const
{
    return roll.rows().isExpanded(lane) && !roll.showsCapture() && roll.rows().isArticulated(lane);
}

void RollInput::mouseDown(const juce::MouseEvent& event)
{
    if (roll.isQuantizing())
        return;
    roll.component().grabKeyboardFocus();
    // Starts from an empty gesture, so that deltas, keys and flags left by an earlier one cannot
    // leak into this one. A press that matches no region below leaves the kind at None, which
    // mouseDrag ignores.
    drag = {};
    drag.press = event.position;
    const auto point = event.position;
    const auto pointInt = point.toInt();

    // Tested before the regions, so the middle button pans from the ruler, the keys or the
    // velocity lane as well as from the grid.
    if (event.mods.isMiddleButtonDown() && !state.layout.toolbar.contains(pointInt)) {
        drag.kind = Kind::Pan;
        drag.lastPanX = point.x;
        state.manualView = true;
        // Without this the next playhead report could page the view away from where the user is
        // dragging it.
        state.follow.armed = false;
        roll.component().setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        return;
    }
    if (state.layout.scrollbar.contains(pointInt)) {
        pressScrollbar(point.x);
        return;
    }
    if (state.layout.ruler.contains(pointInt)) {
        if (event.mods.isPopupMenu()) {
            showRulerMenu();
            return;
        }
        drag.kind = Kind::Ruler;
        // Both ends start at the same snapped position. On release, a press that did not move uses
        // it as the seek target.
        drag.rulerStart = drag.rulerEnd =
            std::max<std::int64_t>(roll.geometry().snapPosition(roll.geometry().positionAtX(point.x), event.mods), 0);
        return;
    }
    if (state.layout.keys.contains(pointInt)) {
        pressKeyColumn(event);
        return;
    }
    if (state.layout.velocityHeader.contains(pointInt))
        return;
    if (state.layout.velocityBody.contains(pointInt)) {
        pressVelocity(point);
        return;
    }
    if (state.layout.grid.contains(pointInt))
        pressGrid(event);
}

// A press on the thumb just starts a drag; a press beside it first centres the view on that spot.
// With a total of 1000000 samples, 80000 in view and a bar 1000 px wide, a press 200 px in sets
// the start to 200000 - 40000 = 160000.
void RollInput::pressScrollbar(float x)
{
    state.follow.armed = false;
    const auto total = static_cast<double>(std::max<std::int64_t>(state.view.totalSamples, 1));
    // The thumb is held to at least 2 % of the bar so that it can still be grabbed on a long
    // timeline. The upper limit of 1 keeps the clamp on the next line valid, as its high end is 1
    // - visible.
    const double visible =
        std::clamp(std::min(state.view.widthPx * state.view.samplesPerPixel, total) / total, 0.02, 1.0);
    const double from = std::clamp(state.view.start / total, 0.0, 1.0 - visible);
    const auto bar = state.layout.scrollbar.toFloat();
    const float thumbX = bar.getX() + static_cast<float>(from) * bar.getWidth();
    const float thumbW = static_cast<float>(visible) * bar.getWidth();
    if (x < thumbX || x > thumbX + thumbW) {
        state.view.start = std::llround(total * (x - bar.getX()) / std::max(bar.getWidth(), 1.0f)) -
                           std::llround(state.view.widthPx * state.view.samplesPerPixel * 0.5);
        roll.clampView();
        roll.viewChanged();
    }
    drag.kind = Kind::ScrollBar;
    // Read after clampView(), so that the drag continues from the start actually in use and not
    // from one beyond the end.
    drag.scrollStartAtPress = state.view.start;
    state.manualView = true;
    roll.component().repaint();
}

void RollInput::pressKeyColumn(const juce::MouseEvent& event)
{
    const auto row = roll.rows().rowAt(event.position.y);
    if (!row)
        return;
    const int lane = roll.rows().lanes()[static_cast<std::size_t>(*row)];
    // The expander is tested before the note labels and works even where lane notes cannot be
    // edited.
    if (roll.rows().isArticulated(lane)) {
        const int labelTop = roll.rows().isExpanded(lane)
                                 ? roll.rows().rowTop(*row) + 9
                                 : roll.rows().rowTop(*row) + roll.rows().rowHeight(*row) / 2 - 14;
        // A 12 px square widened by 4 px on each side, which gives a 20 px target. The label's top
        // differs between open and closed lanes, so the target moves with it.
        const auto expander = juce::Rectangle<int>(state.layout.keys.getX() + 6, labelTop + 2, 12, 12).expanded(4);
        if (expander.contains(event.position.toInt())) {
            roll.toggleOpen(lane);
            roll.component().repaint();
            return;
        }
    }
    // Asking for the top of the row after the last gives the lower end of the rows; a press at or
    // below it opens no menu.
    if (!roll.editsLaneNotes() ||
        event.position.y >= static_cast<float>(roll.rows().rowTop(static_cast<int>(roll.rows().lanes().size()))))
        return;
    for (const auto& item : roll.geometry().labelItems(*row))
        if (item.bounds.expanded(3, 2).contains(event.position.toInt())) {
            // The tags become showNoteMenu's selectors: 255 is the lane's own note (-1), 254 all
            // notes of a closed articulated lane (-2), and a smaller tag is the articulation index
            // itself.
            showNoteMenu(lane, item.tag == 255 ? -1 : item.tag == 254 ? -2 : item.tag, item.bounds);
            return;
        }
}

void RollInput::pressGrid(const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu()) {
        showContextMenu(event);
        return;
    }
    const auto point = event.position;
    const auto hit = roll.geometry().hitTestNote(point);
    const bool toggling = event.mods.isShiftDown() || event.mods.isCommandDown();

    // Tool 1 draws on empty grid only; over a note it falls through to the select, move and resize
    // code below. The note is added on release, so the press just records lane and snapped start.
    if (state.currentTool == 1 && !hit) {
        const auto row = roll.rows().rowAt(point.y);
        if (roll.canEdit() && row) {
            drag.kind = Kind::Draw;
            drag.drawLane = roll.rows().lanes()[static_cast<std::size_t>(*row)];
            drag.drawStart = std::max<std::int64_t>(
                roll.geometry().snapPosition(roll.geometry().positionAtX(point.x), event.mods), 0);
            drag.drawLength = 0;
            roll.noteEditor().setSelection({});
            roll.noteEditor().syncSelectionToModel();
        }
        return;
    }
    if (state.currentTool == 2) {
        // Keys are collected while the pointer sweeps and deleted together on release, which makes
        // the whole sweep one undo step.
        drag.kind = Kind::Erase;
        if (hit)
            drag.eraseKeys.push_back(state.notes[hit->first].key);
        return;
    }
    if (!hit) {
        // With Shift or Command held the selection is kept, so that the lasso can add to it.
        if (!toggling) {
            roll.noteEditor().setSelection({});
            roll.noteEditor().syncSelectionToModel();
        }
        state.editCursor = roll.geometry().snapPosition(roll.geometry().positionAtX(point.x), event.mods);
        drag.kind = Kind::Lasso;
        roll.component().repaint();
        return;
    }

    // A copy, so that the values below hold whatever the selection calls do to state.notes.
    const auto note = state.notes[hit->first];
    if (toggling) {
        auto keys = roll.noteEditor().selection();
        // std::erase returns how many keys it removed; zero means that the note was not selected,
        // so it is added instead.
        if (std::erase(keys, note.key) == 0)
            keys.push_back(note.key);
        roll.noteEditor().setSelection(keys);
        roll.noteEditor().syncSelectionToModel();
    } else {
        roll.noteEditor().select(note.key, roll.isSelected(note.key));
    }
    drag.anchorKey = note.key;
    drag.anchorPosition = note.position;
    // A note without a length is resized from the 20 ms that it is shown with, so the edge under
    // the pointer is where the drag begins.
    drag.anchorLength = note.length > 0 ? note.length : static_cast<std::int64_t>(0.02 * roll.backendRate());
    drag.anchorRow = roll.rows().rowOfLane(note.lane).value_or(0);
    drag.anchorLane = note.lane;
    drag.anchorVelocity = note.velocity;
    drag.anchorArticulation =
        roll.rows().articulationIndex(note.lane, note.analysis, note.articulation == 255 ? -1 : note.articulation);
    drag.copy = event.mods.isAltDown();
    drag.kind = hit->second == NotePart::Resize ? Kind::Resize : Kind::Move;

    // The articulation to play: the one set on the note, else the zone of its measured value, else
    // -1 when neither is known or the lane has none.
    int heard = -1;
    if (roll.rows().isArticulated(note.lane)) {
        if (note.articulation != 255)
            heard = note.articulation;
        else if (note.analysis >= 0.0f)
            heard = logic::zoneOfMeasure(state.noteMap, note.lane, note.analysis);
    }
    if (drag.kind == Kind::Move && canDragArticulation(note.lane)) {
        drag.articulationDrag = true;
        // Set to the note's own sub-row, so that the drag plays nothing new until the pointer
        // enters a different one.
        drag.auditionedArticulation = drag.anchorArticulation;
    } else {
        drag.auditionedArticulation = heard;
    }
    audition(note.lane, note.velocity, heard);
    roll.component().repaint();
}

void RollInput::mouseDrag(const juce::MouseEvent& event)
{
    hover = event.position;
    const auto point = event.position;
    switch (drag.kind) {
    case Kind::None: return;
    case Kind::Move: {
        // The target position is snapped, not the distance, so an off-grid note lands on the grid.
        // With a step of 6000, an anchor at 5000 dragged by 2000 reaches 7000, snaps to 6000 and
        // gives a delta of 1000. The floor of 0 keeps the anchor note from starting before the
        // timeline.
        drag.timeDelta =
            std::max<std::int64_t>(
                roll.geometry().snapPosition(drag.anchorPosition +
                                                 std::llround((point.x - drag.press.x) * state.view.samplesPerPixel),
                                             event.mods),
                0) -
            drag.anchorPosition;
        const auto row = roll.rows().rowAt(point.y);
        // Inside the anchor's own row the drag changes the articulation; in another row it changes
        // the lane. Each branch zeroes the other's delta, because commitMove picks its path by
        // rowDelta.
        if (drag.articulationDrag && row && *row == drag.anchorRow) {
            drag.rowDelta = 0;
            const int sub = roll.rows().subRowAt(*row, point.y);
            drag.articulationDelta = sub - drag.anchorArticulation;
            const int heard = std::clamp(sub, 0, roll.rows().subRowCount(drag.anchorLane) - 1);
            // Plays a sound when the sub-row changes, not on each mouse event within it.
            if (heard != drag.auditionedArticulation) {
                drag.auditionedArticulation = heard;
                audition(drag.anchorLane, drag.anchorVelocity, heard);
            }
        } else {
            drag.rowDelta = row ? *row - drag.anchorRow : 0;
            drag.articulationDelta = 0;
        }
        // Once over 2 px in either direction the drag counts as moved and stays so, even if the
        // pointer returns. Less than that is a click and changes no note.
        if (std::abs(point.x - drag.press.x) > 2.0f || std::abs(point.y - drag.press.y) > 2.0f)
            drag.moved = true;
        break;
    }
    case Kind::Resize: {
        const auto newEnd =
            roll.geometry().snapPosition(drag.anchorPosition + drag.anchorLength +
                                             std::llround((point.x - drag.press.x) * state.view.samplesPerPixel),
                                         event.mods);
        // The end is kept at least 32 samples after the start. For a note at 1000 of length 960
        // and an end dragged to 900, the delta is 32 - 960 = -928.
        drag.lengthDelta = std::max<std::int64_t>(newEnd - drag.anchorPosition, 32) - drag.anchorLength;
        drag.moved = true;
        break;
    }
    case Kind::Lasso: drag.moved = true; break;
    case Kind::Draw: {
        const auto length =
            roll.geometry().snapPosition(roll.geometry().positionAtX(point.x), event.mods) - drag.drawStart;
        // A drag to the left or of less than 32 samples gives 0, which the roll shows as a 20 ms
        // note.
        drag.drawLength = length < 32 ? 0 : length;
        break;
    }
    case Kind::Erase:
        // The key is looked up first, since the pointer reports the same note on many events and
        // it should be deleted once.
        if (const auto hit = roll.geometry().hitTestNote(point);
            hit && std::ranges::find(drag.eraseKeys, state.notes[hit->first].key) == drag.eraseKeys.end())
            drag.eraseKeys.push_back(state.notes[hit->first].key);
        break;
    case Kind::ScrollBar:
        // Measured from the start at the press rather than added up, so clamping at an end builds
        // up no error. On a bar 1000 px wide over 1000000 samples, 10 px move the view by 10000.
        state.view.start = drag.scrollStartAtPress +
                           std::llround(static_cast<double>(state.view.totalSamples) * (point.x - drag.press.x) /
                                        std::max(state.layout.scrollbar.getWidth(), 1));
        roll.clampView();
        roll.viewChanged();
        break;
    case Kind::Ruler:
        drag.rulerEnd =
            std::max<std::int64_t>(roll.geometry().snapPosition(roll.geometry().positionAtX(point.x), event.mods), 0);
        if (std::abs(point.x - drag.press.x) > 3.0f)
            drag.moved = true;
        break;
    case Kind::Pan:
        // Panning adds up small steps, so lastPanX must be renewed on each event or the same
        // distance would count again. The content goes with the pointer: dragging left moves the
        // start forward.
        state.view.start += std::llround(state.view.samplesPerPixel * (drag.lastPanX - point.x));
        roll.clampView();
        drag.lastPanX = point.x;
        roll.viewChanged();
        break;
    case Kind::VelocityDrag:
    case Kind::VelocityDraw: dragVelocity(point); break;
    }
    roll.component().repaint();
}

void RollInput::mouseUp(const juce::MouseEvent& event)
{
    // The gesture is cleared before anything is committed. If it stayed, the geometry would add
    // its deltas to notes that the edit had already moved, and they would show displaced twice.
    const auto done = std::exchange(drag, RollDrag{});
    switch (done.kind) {
    case Kind::Move:
        // A drag that ended where it began makes no edit and so leaves no undo step.
        if (done.moved && (done.timeDelta != 0 || done.rowDelta != 0 || done.articulationDelta != 0))
            commitMove(done);
        break;
    case Kind::Resize:
        if (done.lengthDelta != 0)
            roll.edited([&] { roll.noteEditor().resizeSelection(done.lengthDelta); });
        break;
    case Kind::Lasso:
        if (done.moved) {
            const auto box = juce::Rectangle<float>(done.press, event.position);
            std::vector<edit::HitKey> caught;
            for (const auto& note : state.notes) {
                const auto r = roll.geometry().noteRect(note);
                // The overlap is tested by hand with strict comparisons, so that a lasso drawn as
                // a flat line, with no height, still catches the notes that it crosses.
                if (r.getX() < box.getRight() && box.getX() < r.getRight() && r.getY() < box.getBottom() &&
                    box.getY() < r.getBottom())
                    caught.push_back(note.key);
            }
            auto keys = event.mods.isShiftDown() || event.mods.isCommandDown() ? roll.noteEditor().selection()
                                                                               : std::vector<edit::HitKey>{};
            // Keys already selected are skipped, so none appears twice in the selection; a lasso
            // with a modifier adds and never removes.
            for (const auto key : caught)
                if (std::ranges::find(keys, key) == keys.end())
                    keys.push_back(key);
            roll.noteEditor().setSelection(keys);
            roll.noteEditor().syncSelectionToModel();
        }
        break;
    case Kind::VelocityDrag:
    case Kind::VelocityDraw:
        if (!done.velocityEdits.empty())
            roll.edited([&] { roll.noteEditor().setVelocities(done.velocityEdits); });
        break;
    case Kind::Draw:
        // Runs for a plain click as well, with a length of 0.
        roll.edited(
            [&] { roll.noteEditor().addNote(done.drawLane, done.drawStart, 100.0f / 127.0f, done.drawLength); });
        break;
    case Kind::Erase:
        if (!done.eraseKeys.empty())
            roll.edited([&] { roll.noteEditor().deleteNotes(done.eraseKeys); });
        break;
    case Kind::Ruler:
        if (done.moved) {
            // The ends are sorted, so dragging leftward works too. When both snap to the same
            // position there is no loop to set, and the old one stays.
            const auto start = std::max<std::int64_t>(std::min(done.rulerStart, done.rulerEnd), 0);
            const auto end = std::max<std::int64_t>(std::max(done.rulerStart, done.rulerEnd), 0);
            if (end - start >= 1) {
                state.loopStart = start;
                state.loopEnd = end;
                state.loopOn = true;
                roll.loopChanged(start, end, true);
            }
        } else {
            state.editCursor = done.rulerStart;
            roll.seek(done.rulerStart);
        }
        break;
    default: break;
    }
    updateCursor(event.position);
    roll.component().repaint();
}

// A drag within an articulated row shifts articulations; any other maps each selected key to a
// target lane. `done` is passed in because `drag` has already been cleared.
void RollInput::commitMove(const RollDrag& done)
{
    logic::MoveRequest request;
    if (done.articulationDrag && done.rowDelta == 0) {
        request = roll.noteEditor().articulationMoveRequest(
            done.timeDelta, done.anchorLane, done.articulationDelta, roll.rows().subRowCount(done.anchorLane),
            done.copy, [this](const logic::Note& note) {
                return roll.rows().articulationIndex(note.lane, note.analysis,
                                                     note.articulation == 255 ? -1 : note.articulation);
            });
    } else {
        request = {.delta = done.timeDelta, .copy = done.copy};
        for (const auto key : roll.noteEditor().selection()) {
            int target = key.lane;
            // Each key is clamped by itself, so a selection pushed against the edge closes up:
            // with three rows, notes in rows 0, 1 and 2 moved down by one end in 1, 2 and 2. A key
            // whose lane has no row keeps its lane.
            if (const auto row = roll.rows().rowOfLane(key.lane); row && !roll.rows().lanes().empty())
                target = roll.rows().lanes()[static_cast<std::size_t>(
                    std::clamp(*row + done.rowDelta, 0, static_cast<int>(roll.rows().lanes().size()) - 1))];
            request.entries.push_back({key, target});
        }
    }
    roll.edited([&] { roll.noteEditor().moveNotes(request); });
}

void RollInput::moveSelectionRows(int direction)
{
    if (roll.noteEditor().selection().empty())
        return;
    // The key last in the selection decides whether the arrows move articulations or lanes.
    const auto primary = roll.noteEditor().selection().back();
    logic::MoveRequest request;
    if (canDragArticulation(primary.lane)) {
        // The sign is reversed: Up arrives as a direction of -1 and raises the articulation index
        // by one, while for lanes it lowers the row index.
        request = roll.noteEditor().articulationMoveRequest(
            0, primary.lane, -direction, roll.rows().subRowCount(primary.lane), false, [this](const logic::Note& note) {
                return roll.rows().articulationIndex(note.lane, note.analysis,
                                                     note.articulation == 255 ? -1 : note.articulation);
            });
    } else if (roll.rows().lanes().size() >= 2) {
        for (const auto key : roll.noteEditor().selection()) {
            const auto row = roll.rows().rowOfLane(key.lane);
            const int target = row ? roll.rows().lanes()[static_cast<std::size_t>(std::clamp(
                                         *row + direction, 0, static_cast<int>(roll.rows().lanes().size()) - 1))]
                                   : key.lane;
            request.entries.push_back({key, target});
        }
    } else {
        // With fewer than two lanes there is nowhere to move to, so no edit is made.
        return;
    }
    roll.edited([&] { roll.noteEditor().moveNotes(request); });
}

void RollInput::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (roll.isQuantizing())
        return;
    const auto point = event.position.toInt();
    if (state.layout.ruler.contains(point)) {
        roll.clearLoop();
        return;
    }
    // Tool 2 is left out because its single press already erases.
    if (!state.layout.grid.contains(point) || state.currentTool == 2 || !roll.canEdit())
        return;
    if (const auto hit = roll.geometry().hitTestNote(event.position)) {
        const auto key = state.notes[hit->first].key;
        // Deletes just the note under the pointer, even when it is part of a larger selection.
        roll.edited([&] { roll.noteEditor().deleteNotes(std::vector{key}); });
    } else if (const auto row = roll.rows().rowAt(event.position.y)) {
        const int lane = roll.rows().lanes()[static_cast<std::size_t>(*row)];
        const auto at = std::max<std::int64_t>(
            roll.geometry().snapPosition(roll.geometry().positionAtX(event.position.x), event.mods), 0);
        roll.edited([&] { roll.noteEditor().addNote(lane, at, 100.0f / 127.0f, 0); });
    }
}

void RollInput::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (state.layout.toolbar.contains(event.position.toInt()))
        return;
    // Scrolls sideways when the wheel's horizontal part is larger or Shift is held, and zooms
    // otherwise. Shift with a deltaY of 0.1 at 100 samples per pixel moves the start by -0.1 * 120
    // * 100 = -1200 samples.
    if (std::abs(wheel.deltaX) > std::abs(wheel.deltaY) || event.mods.isShiftDown()) {
        state.manualView = true;
        state.follow.armed = false;
        const float d = std::abs(wheel.deltaX) > std::abs(wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
        state.view.start += std::llround(-d * 120.0 * state.view.samplesPerPixel);
        roll.clampView();
    } else {
        state.manualView = true;
        if (wheel.deltaY != 0.0f) {
            // The anchor is an offset in pixels from the grid's left edge. It is clamped to the
            // grid, so a wheel turn over the key column zooms about the left edge.
            const double anchor = std::clamp(static_cast<double>(event.position.x - state.layout.grid.getX()), 0.0,
                                             static_cast<double>(std::max(state.layout.grid.getWidth(), 1)));
            // The exponent makes equal turns in opposite directions cancel out: a deltaY of 0.5
            // gives a factor of about 1.32, and -0.5 its reciprocal.
            state.view = zoomViewportAt(state.view, anchor, std::pow(2.0, 0.8 * wheel.deltaY));
        }
        roll.reprime();
    }
    roll.component().repaint();
    roll.viewChanged();
}

void RollInput::mouseMove(const juce::MouseEvent& event)
{
    hover = event.position;
    hovering = true;
    updateCursor(event.position);
    // Hovering repaints just the status area, which keeps plain mouse movement cheap.
    roll.component().repaint(state.layout.status);
}

void RollInput::mouseExit()
{
    hovering = false;
    roll.component().repaint(state.layout.status);
}

void RollInput::updateCursor(juce::Point<float> point)
{
    const auto at = point.toInt();
    auto cursor = juce::MouseCursor::NormalCursor;
    if (state.layout.grid.contains(at)) {
        const auto hit = roll.geometry().hitTestNote(point);
        // The draw tool's crosshair comes first, so it also shows over notes, though a press there
        // moves or resizes them.
        if (state.currentTool == 1)
            cursor = juce::MouseCursor::CrosshairCursor;
        else if (hit && hit->second == NotePart::Resize)
            cursor = juce::MouseCursor::LeftRightResizeCursor;
        else if (hit && state.currentTool == 0)
            cursor = juce::MouseCursor::DraggingHandCursor;
    } else if (state.layout.velocityBody.contains(at) || state.layout.ruler.contains(at)) {
        cursor = juce::MouseCursor::PointingHandCursor;
    } else if (const auto row = roll.rows().rowAt(point.y);
               roll.editsLaneNotes() && state.layout.keys.contains(at) && row) {
        // Uses the same widened boxes as pressKeyColumn, so the hand appears exactly where a press
        // would open the menu. Change both together.
        for (const auto& item : roll.geometry().labelItems(*row))
            if (item.bounds.expanded(3, 2).contains(at))
                cursor = juce::MouseCursor::PointingHandCursor;
    }
    roll.component().setMouseCursor(cursor);
}

// Returns true for keys that it has used, so they go no further. Several commands need a selection
// and are passed on without one. While a quantize runs, each key is swallowed and Escape cancels
// the run.
bool RollInput::keyPressed(const juce::KeyPress& key)
{
    if (roll.isQuantizing()) {
        if (key.isKeyCode(juce::KeyPress::escapeKey))
            stopQuantize();
        return true;
    }
    const auto mods = key.getModifiers();
    const bool ctrl = mods.isCommandDown(), shift = mods.isShiftDown(), alt = mods.isAltDown();
    const bool any = !roll.noteEditor().selection().empty();
    const int code = key.getKeyCode();
    // Matches both cases, because the key code for a letter may come as either.
    const auto letter = [&](char c) { return code == c || code == juce::CharacterFunctions::toLowerCase(c); };
    const double step = roll.geometry().gridStep();

    if (code == juce::KeyPress::escapeKey) {
        roll.noteEditor().setSelection({});
        roll.noteEditor().syncSelectionToModel();
        roll.component().repaint();
        return true;
    }
    if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && any) {
        // With snapping on, a nudge is one grid step, or four with Shift. Otherwise it is 1 ms,
        // 0.1 ms with Alt or 10 ms with Shift: 48, 5 and 480 samples at 48000 a second. Notes move
        // by this distance and are not pulled onto the grid, so they keep their offset from it.
        double d = roll.snapsToGrid() && step > 0.0 ? step * (shift ? 4.0 : 1.0)
                                                    : roll.backendRate() *
                                                          (alt     ? 0.1
                                                           : shift ? 10.0
                                                                   : 1.0) /
                                                          1000.0;
        // At least one sample, so that a press of the key is never without effect at a low rate.
        const auto delta = std::max<std::int64_t>(std::llround(d), 1);
        roll.edited([&] { roll.noteEditor().moveSelection(code == juce::KeyPress::leftKey ? -delta : delta, false); });
        return true;
    }
    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && any) {
        if (alt) {
            // Velocities run from 0 to 1, so this is one step of the 127 that are shown, or ten
            // with Shift.
            const float amount = (shift ? 10.0f : 1.0f) / 127.0f;
            roll.edited(
                [&] { roll.noteEditor().nudgeSelectionVelocity(code == juce::KeyPress::upKey ? amount : -amount); });
        } else {
            moveSelectionRows(code == juce::KeyPress::upKey ? -1 : +1);
        }
        return true;
    }
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && any) {
        // The keys are copied first, since deleting may change the selection that they come from.
        const auto keys = roll.noteEditor().selection();
        roll.edited([&] { roll.noteEditor().deleteNotes(keys); });
        return true;
    }
    if (letter('M') && !ctrl && any) {
        const auto keys = roll.noteEditor().selection();
        roll.edited([&] { roll.noteEditor().toggleMute(keys); });
        return true;
    }
    if (letter('Q') && !ctrl) {
        openQuantizeOptions();
        return true;
    }
    if ((code == '1' || code == '2' || code == '3') && !ctrl) {
        roll.setTool(code - '1');
        return true;
    }
    if (ctrl && letter('A')) {
        roll.noteEditor().selectAll(roll.rows().lanes());
        roll.component().repaint();
        return true;
    }
    if (ctrl && letter('C')) {
        roll.noteEditor().copySelection();
        return true;
    }
    if (ctrl && letter('V')) {
        if (!roll.noteEditor().clipboard().empty() && roll.canEdit()) {
            // Pastes at the edit cursor if there is one, else at the last reported playhead, else
            // at the left edge of the view. Negative values mean not set.
            const auto at = state.editCursor >= 0                  ? state.editCursor
                            : roll.playheadShown().reported() >= 0 ? roll.playheadShown().reported()
                                                                   : state.view.start;
            roll.edited([&] { roll.noteEditor().paste(at); });
        }
        return true;
    }
    if (ctrl && letter('D') && any) {
        roll.edited([&] { roll.noteEditor().duplicateSelection(step); });
        return true;
    }
    // Takes '=' too, as it shares a key with '+' on many keyboards, and the zoom then needs no
    // Shift.
    if (ctrl && (code == '+' || code == '=')) {
        roll.zoomStep(+1);
        return true;
    }
    if (ctrl && code == '-') {
        roll.zoomStep(-1);
        return true;
    }
    if (ctrl && code == '0') {
        roll.zoomToFit();
        return true;
    }
    return false;
}

// ---- velocity lane ----

void RollInput::pressVelocity(juce::Point<float> point)
{
    std::optional<logic::Note> hit;
    for (const auto& note : state.notes) {
        // The target reaches 3.5 px to either side of the note's start: 1.5 px off the position,
        // then from 2 px before that to 5 px after it. Where targets overlap, the last note wins.
        const float left = roll.geometry().xOf(roll.geometry().displayPosition(note)) - 1.5f;
        if (roll.geometry().velocityShows(note) && point.x >= left - 2.0f && point.x <= left + 5.0f)
            hit = note;
    }
    const auto body = state.layout.velocityBody.toFloat();
    // The top of the lane is 127 and the bottom 1; halfway gives 63.5, which rounds to 64. A lane
    // without height falls back to 100 instead of dividing by zero.
    const auto valueAt = [&](float y) {
        const float v = body.getHeight() > 0.0f
                            ? std::clamp(1.0f - (y - body.getY()) / body.getHeight(), 1.0f / 127.0f, 1.0f)
                            : 100.0f / 127.0f;
        return static_cast<int>(std::clamp<long>(std::lround(v * 127.0f), 1, 127));
    };
    if (hit) {
        // A note already selected leaves the selection as it is, so that a group can be dragged by
        // any of its members.
        if (!roll.isSelected(hit->key))
            roll.noteEditor().select(hit->key, false);
        drag.kind = Kind::VelocityDrag;
        drag.anchorKey = hit->key;
        drag.velocityStart = valueAt(point.y);
    } else {
        drag.kind = Kind::VelocityDraw;
    }
    // Applied at once, so a click without movement already records velocities for the release to
    // commit.
    dragVelocity(point);
    roll.component().repaint();
}

void RollInput::dragVelocity(juce::Point<float> point)
{
    const auto body = state.layout.velocityBody.toFloat();
    const float v = body.getHeight() > 0.0f
                        ? std::clamp(1.0f - (point.y - body.getY()) / body.getHeight(), 1.0f / 127.0f, 1.0f)
                        : 100.0f / 127.0f;
    const int target = static_cast<int>(std::clamp<long>(std::lround(v * 127.0f), 1, 127));
    // The inverse of RollGeometry::displayedVelocity: with a lane offset of 10, a shown 110 is
    // stored as 100/127. The result is held between 1/127 and 1, so a large offset can make the
    // requested value unreachable.
    const auto velocityFor = [](int value, float offset) {
        return std::clamp((static_cast<float>(value) - static_cast<float>(std::lround(offset))) / 127.0f, 1.0f / 127.0f,
                          1.0f);
    };

    if (drag.kind == Kind::VelocityDrag) {
        // Rebuilt from the stored velocities on each event. Notes that hit 1 or 127 on the way
        // therefore regain their distance from the others when the pointer comes back.
        drag.velocityEdits.clear();
        // With fewer than two notes selected, the grabbed one takes the pointer's value directly.
        if (roll.noteEditor().selection().size() < 2) {
            drag.velocityEdits.emplace_back(drag.anchorKey,
                                            velocityFor(target, roll.geometry().laneOffset(drag.anchorKey.lane)));
            return;
        }
        for (const auto& note : state.notes) {
            if (!roll.isSelected(note.key))
                continue;
            const float offset = roll.geometry().laneOffset(note.lane);
            const auto shown = std::clamp<long>(std::lround(offset) + std::lround(note.velocity * 127.0f), 1, 127);
            // A group moves by the pointer's change since the press: from 80 to 90, a note shown
            // at 60 goes to 70 and one at 120 stops at 127.
            const int moved = static_cast<int>(std::clamp<long>(shown + (target - drag.velocityStart), 1, 127));
            drag.velocityEdits.emplace_back(note.key, velocityFor(moved, offset));
        }
        return;
    }
    // Drawing sets the notes under the pointer to its height. Edits from earlier events stay in
    // the list, so one sweep shapes many notes.
    for (const auto& note : state.notes) {
        const float left = roll.geometry().xOf(roll.geometry().displayPosition(note)) - 1.5f;
        if (!roll.geometry().velocityShows(note) || point.x < left - 2.0f || point.x > left + 5.0f)
            continue;
        const float velocity = velocityFor(target, roll.geometry().laneOffset(note.lane));
        // A note passed twice has its entry overwritten, which keeps one velocity per key for
        // setVelocities.
        const auto found = std::ranges::find(drag.velocityEdits, note.key, &std::pair<edit::HitKey, float>::first);
        if (found != drag.velocityEdits.end())
            found->second = velocity;
        else
            drag.velocityEdits.emplace_back(note.key, velocity);
    }
}

// ---- menus ----

void RollInput::showContextMenu(const juce::MouseEvent& event)
{
    // Worked out now, because the pointer will have moved on by the time a menu item is chosen.
    const auto clicked = std::max<std::int64_t>(
        roll.geometry().snapPosition(
            std::llround((event.position.x - state.layout.grid.getX()) * state.view.samplesPerPixel) + state.view.start,
            event.mods),
        0);
    const auto row = roll.rows().rowAt(event.position.y);
    // Samples in one beat: 24000 at 120 bpm and a rate of 48000. The length items are multiples of
    // it, so 1/32 is 0.125 of it, or 3000.
    const double beat = state.tempo.sampleRate * 60.0 / state.tempo.bpm;
    juce::PopupMenu menu;

    if (const auto hit = roll.geometry().hitTestNote(event.position)) {
        const auto& note = state.notes[hit->first];
        // The menu's commands act on the selection, so the clicked note has to be in it; an
        // existing group that contains it is kept.
        if (!roll.isSelected(note.key))
            roll.noteEditor().select(note.key, false);
        menu.addItem(1, "Delete");
        menu.addItem(2, note.muted ? "Unmute" : "Mute");
        menu.addItem(3, "Duplicate");
        menu.addItem(4, "Quantize");
        juce::PopupMenu lengths;
        lengths.addItem(10, "20 ms (default)");
        lengths.addItem(11, "1/32");
        lengths.addItem(12, "1/16");
        lengths.addItem(13, "1/8");
        lengths.addItem(14, "1/4");
        lengths.addItem(15, "1/2");
        lengths.addItem(16, "1 bar");
        menu.addSubMenu("Length", lengths);
        juce::PopupMenu velocities;
        for (const auto& [id, text] :
             {std::pair{20, "127"}, {21, "112"}, {22, "100"}, {23, "80"}, {24, "64"}, {25, "40"}})
            velocities.addItem(id, text);
        menu.addSubMenu("Velocity", velocities);
        menu.addSeparator();
        menu.addItem(5, "Copy");
    } else {
        state.editCursor = clicked;
        menu.addItem(30, "Add note here", roll.canEdit());
        menu.addItem(31, "Paste here", roll.canEdit() && !roll.noteEditor().clipboard().empty());
        menu.addItem(32, "Select all");
    }

    // The menu answers later, when the roll may be gone. The callback checks this pointer before
    // it touches `this`.
    const juce::Component::SafePointer<juce::Component> alive(&roll.component());
    // The lane is captured instead of the row, so the choice still fits if the rows change while
    // the menu is open. Off the rows it is -1, and the add command tests the lane first.
    const int rowLane = row && *row < static_cast<int>(roll.rows().lanes().size())
                            ? roll.rows().lanes()[static_cast<std::size_t>(*row)]
                            : -1;
    menu.showMenuAsync(
        juce::PopupMenu::Options().withParentComponent(roll.component().getTopLevelComponent()).withMousePosition(),
        [this, alive, clicked, rowLane, beat](int result) {
            if (alive == nullptr || result == 0)
                return;
            auto& notes = roll.noteEditor();
            // Quantize, copy and select all are handled before roll.edited(), as they change no
            // note here and should leave no undo step. Quantize makes its own edit later.
            if (result == 4) {
                openQuantizeOptions();
                return;
            }
            if (result == 5) {
                notes.copySelection();
                return;
            }
            if (result == 32) {
                notes.selectAll(roll.rows().lanes());
                roll.component().grabKeyboardFocus();
                return;
            }
            roll.edited([&] {
                const auto& t = state.tempo;
                switch (result) {
                // Passes a copy of the selection, so that the call does not read a list that it
                // may be changing.
                case 1: notes.deleteNotes(std::vector(notes.selection())); break;
                case 2: notes.toggleMute(std::vector(notes.selection())); break;
                case 3: notes.duplicateSelection(roll.geometry().gridStep()); break;
                case 10: notes.setSelectionLength(0); break;
                case 11: notes.setSelectionLength(std::llround(beat * 0.125)); break;
                case 12: notes.setSelectionLength(std::llround(beat * 0.25)); break;
                case 13: notes.setSelectionLength(std::llround(beat * 0.5)); break;
                case 14: notes.setSelectionLength(std::llround(beat)); break;
                case 15: notes.setSelectionLength(std::llround(beat * 2.0)); break;
                case 16:
                    notes.setSelectionLength(
                        std::llround(t.sampleRate * 60.0 / t.bpm * 4.0 / t.beatUnit * t.beatsPerBar));
                    break;
                case 20: notes.setSelectionVelocity(1.0f); break;
                case 21: notes.setSelectionVelocity(112.0f / 127.0f); break;
                case 22: notes.setSelectionVelocity(100.0f / 127.0f); break;
                case 23: notes.setSelectionVelocity(80.0f / 127.0f); break;
                case 24: notes.setSelectionVelocity(64.0f / 127.0f); break;
                case 25: notes.setSelectionVelocity(40.0f / 127.0f); break;
                case 30:
                    if (core::isLane(rowLane))
                        notes.addNote(rowLane, clicked, 100.0f / 127.0f, 0);
                    break;
                case 31: notes.paste(clicked); break;
                default: break;
                }
            });
        });
}

void RollInput::showRulerMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, core::utf8("Bars \u00B7 Beats"), true, state.rulerMode == 0);
    menu.addItem(2, "Time", true, state.rulerMode == 1);
    menu.addSeparator();
    menu.addItem(3, "Clear loop", state.loopOn);
    const juce::Component::SafePointer<juce::Component> alive(&roll.component());
    menu.showMenuAsync(
        juce::PopupMenu::Options().withParentComponent(roll.component().getTopLevelComponent()).withMousePosition(),
        [this, alive](int result) {
            if (alive == nullptr || result == 0)
                return;
            if (result == 3) {
                roll.clearLoop();
                return;
            }
            state.rulerMode = result == 1 ? 0 : 1;
            roll.component().repaint();
        });
}

// A selector of -2 opens one submenu per articulation of a hat or tom lane, -1 edits the lane's
// note, and 0 or more edits that articulation.
void RollInput::showNoteMenu(int lane, int selector, juce::Rectangle<int> target)
{
    juce::PopupMenu menu;
    if (selector == -2) {
        const char* const hat[] = {"CLOSED", "HALF", "OPEN"};
        const char* const toms[] = {"FLOOR", "LOW", "MID", "HIGH"};
        const int count = lane == core::Lane::Hat ? 3 : 4;
        for (int i = 0; i < count; ++i) {
            const int current = lane == core::Lane::Hat ? state.noteMap.hatNotes[static_cast<std::size_t>(i)]
                                                        : state.noteMap.tomNotes[static_cast<std::size_t>(i)];
            const juce::String word = lane == core::Lane::Hat ? hat[i] : toms[i];
            juce::PopupMenu sub;
            // Each submenu has its own block of 128 ids, so that one number carries both
            // articulation and note. Articulation 2 with note 46 is 1128 + 256 + 46 = 1430.
            logic::buildNoteMenu(sub, 1128 + 128 * i, current);
            menu.addSubMenu(word.substring(0, 1) + word.substring(1).toLowerCase() + ": " + logic::noteLabel(current),
                            sub);
        }
    } else {
        const int current = selector < 0 ? state.noteMap.lanes[static_cast<std::size_t>(std::clamp(lane, 0, 5))].note
                                         : state.noteMap.articulationNote(lane, selector);
        logic::buildNoteMenu(menu, 1000, current);
    }
    const juce::Component::SafePointer<juce::Component> alive(&roll.component());
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withParentComponent(roll.component().getTopLevelComponent())
                           .withTargetScreenArea(roll.component().localAreaToGlobal(target)),
                       [this, alive, lane, selector](int result) {
                           if (alive == nullptr || result < 1000)
                               return;
                           const int r = result - 1000;
                           if (selector == -2) {
                               // Undoes the id blocks: 1430 leaves 430, where 430 / 128 - 1 is
                               // articulation 2 and 430 % 128 is note 46. The first block is
                               // unused here, so a negative articulation is dropped.
                               const int articulation = r / 128 - 1;
                               if (articulation >= 0)
                                   roll.articulationNoteChanged(lane, articulation, r % 128);
                           } else if (selector == -1) {
                               roll.laneNoteChanged(lane, r);
                           } else {
                               roll.articulationNoteChanged(lane, selector, r);
                           }
                       });
}

// ---- quantize ----

void RollInput::openQuantizeOptions()
{
    if (roll.isQuantizing())
        return;
    roll.askQuantizeOptions(lastQuantizeDivision, [this](std::optional<logic::QuantizeDiv> division) {
        if (roll.component().isShowing())
            roll.component().grabKeyboardFocus();
        // Checked again because a quantize may have started while the options were open. The
        // division is remembered just when one was chosen, not after a cancel.
        if (division && !roll.isQuantizing()) {
            lastQuantizeDivision = *division;
            quantizeSelection(*division);
        }
    });
}

void RollInput::quantizeSelection(logic::QuantizeDiv division)
{
    if (roll.isQuantizing())
        return;
    const double noteValue = logic::quantizeNoteValue(division);
    // The step in samples, at the tempo's fixed bpm: a noteValue of 0.25 at 120 bpm and 48000
    // gives 6000. The tempo map goes along beside it.
    const logic::QuantizeGrid grid{.step = noteValue * state.tempo.sampleRate * 60.0 / state.tempo.bpm,
                                   .map = state.tempo.map,
                                   .noteValue = noteValue};
    // With nothing selected, the unmuted notes on the shown lanes are quantized, and the job is
    // told which of the two it was.
    const bool fromSelection = !roll.noteEditor().selection().empty();
    const auto keys =
        fromSelection ? roll.noteEditor().selection() : roll.noteEditor().unmutedKeysOnLanes(roll.rows().lanes());
    auto job = roll.noteEditor().makeQuantizeJob(keys, grid, 1.0f, fromSelection);
    if (!job)
        return;
    if (keys.size() <= static_cast<std::size_t>(quantizeAtOnce)) {
        roll.noteEditor().quantizeStep(*job);
        roll.edited([&] { roll.noteEditor().finishQuantize(std::move(job)); });
        return;
    }

    // The notes change just once, when the finished job comes back, so a run cancelled on the way
    // leaves nothing to undo.
    roll.quantizeRun().start(std::move(job), keys.size(), [this](std::unique_ptr<logic::QuantizeJob> done) {
        roll.edited([&] { roll.noteEditor().finishQuantize(std::move(done)); });
    });
}

void RollInput::stopQuantize()
{
    roll.quantizeRun().stop();
}

} // namespace bt6::ui::midiview
