/*
 * Turns mouse, keys and menu answers into edits of the notes, the view and the loop. A press picks
 * a gesture by region and tool and stores its anchors in `drag`; each drag event recomputes the
 * deltas, and the release commits them. Note changes go through `edited`, while selection,
 * scrolling and zooming act at once. Menus and the quantize options answer later, so their
 * callbacks hold weak references and check that the roll still exists. While a quantize run is
 * active, new presses, double clicks and most keys are held off.
 */
#include "core/Utf8.h"

#include "core/Clock.h"
#include "dsp/math/UnitRange.h"
#include "ui/edit/EditViewModel.h"
#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/logic/NoteNames.h"
#include "ui/midiview/roll/PianoRoll.h"

#include <cmath>

// The piano roll's mouse, keys, menus and quantize runs.
namespace bt6::ui::midiview {
namespace {

using Kind = RollDrag::Kind;

// The largest number of notes quantized in place; 129 or more go to the `quantizer`.
constexpr int quantizeAtOnce = 128;

} // namespace

// Without a listener the time stamp stays untouched too, so it marks only hits that were really
// sent out.
void PianoRoll::audition(int lane, float velocity, int articulation)
{
    if (!onAudition)
        return;
    lastAuditionMs = core::monotonicMillis();
    onAudition(lane, velocity, articulation);
}

// Sub-rows can be dragged between only while they are open on screen.
bool PianoRoll::canDragArticulation(int lane) const
{
    return isExpanded(lane) && !model.captureView() && isArticulated(lane);
}

void PianoRoll::mouseDown(const juce::MouseEvent& event)
{
    if (isQuantizing())
        return;
    grabKeyboardFocus();
    // Every press starts from a clean record, so no delta or key list of an earlier gesture can
    // reach the next commit.
    drag = {};
    drag.press = event.position;
    const auto point = event.position;
    const auto pointInt = point.toInt();

    // Tested before the regions, so the middle button pans from anywhere but the toolbar.
    if (event.mods.isMiddleButtonDown() && !layout.toolbar.contains(pointInt)) {
        drag.kind = Kind::Pan;
        drag.lastPanX = point.x;
        manualView = true;
        follow.armed = false;
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        return;
    }
    if (layout.scrollbar.contains(pointInt)) {
        pressScrollbar(point.x);
        return;
    }
    if (layout.ruler.contains(pointInt)) {
        if (event.mods.isPopupMenu()) {
            showRulerMenu();
            return;
        }
        drag.kind = Kind::Ruler;
        // Both ends start equal; if the pointer hardly moves, `mouseUp` treats the press as a
        // click and seeks here.
        drag.rulerStart = drag.rulerEnd = std::max<std::int64_t>(snapPosition(positionAtX(point.x), event.mods), 0);
        return;
    }
    if (layout.keys.contains(pointInt)) {
        pressKeyColumn(event);
        return;
    }
    // The header strip takes the press and starts no gesture.
    if (layout.velocityHeader.contains(pointInt))
        return;
    if (layout.velocityBody.contains(pointInt)) {
        pressVelocity(point);
        return;
    }
    if (layout.grid.contains(pointInt))
        pressGrid(event);
}

// A press beside the thumb first centres the view on that point; the drag then goes on from there,
// as it does from a press on the thumb.
void PianoRoll::pressScrollbar(float x)
{
    follow.armed = false;
    // At least 1, so that an empty timeline does not divide by zero.
    const auto total = static_cast<double>(std::max<std::int64_t>(view.totalSamples, 1));
    // The thumb covers the visible share of the timeline, but never under 2 % of the bar. With
    // 1000 px at 100 samples each and 1000000 samples in total, it covers 10 %.
    const double visible = std::clamp(std::min(view.widthPx * view.samplesPerPixel, total) / total, 0.02, 1.0);
    const double from = std::clamp(view.start / total, 0.0, 1.0 - visible);
    const auto bar = layout.scrollbar.toFloat();
    const float thumbX = bar.getX() + static_cast<float>(from) * bar.getWidth();
    const float thumbW = static_cast<float>(visible) * bar.getWidth();
    if (x < thumbX || x > thumbX + thumbW) {
        // Half a window is taken off to centre the view: in that example, a press at 80 % of the
        // bar gives 800000 - 50000 = 750000.
        view.start = std::llround(total * (x - bar.getX()) / std::max(bar.getWidth(), 1.0f)) -
                     std::llround(view.widthPx * view.samplesPerPixel * 0.5);
        clampView();
        if (onViewChange)
            onViewChange();
    }
    drag.kind = Kind::ScrollBar;
    // Read after the jump, or the first drag event would throw the view back to where it was.
    drag.scrollStartAtPress = view.start;
    manualView = true;
    repaint();
}

void PianoRoll::pressKeyColumn(const juce::MouseEvent& event)
{
    const auto row = rowAt(event.position.y);
    if (!row)
        return;
    const int lane = rollRows.lanes()[static_cast<std::size_t>(*row)];
    if (isArticulated(lane)) {
        // The expander sits near the top of an open row and around the middle of a closed one:
        // with a top of 100 and a height of 40, its box starts at 108 and, with the margin, takes
        // presses from 104 to 124.
        const int labelTop = isExpanded(lane) ? rowTop(*row) + 9 : rowTop(*row) + rowHeight(*row) / 2 - 14;
        const auto expander = juce::Rectangle<int>(layout.keys.getX() + 6, labelTop + 2, 12, 12).expanded(4);
        if (expander.contains(event.position.toInt())) {
            rollRows.toggleOpen(lane);
            // Opening a lane adds sub-rows, so the layout has to run again before the repaint.
            resized();
            repaint();
            return;
        }
    }
    // Labels act only when a lane note listener is set, and only above the end of the last row.
    // The expander above works without one.
    if (!onLaneNoteChange || event.position.y >= static_cast<float>(rowTop(static_cast<int>(rollRows.lanes().size()))))
        return;
    for (const auto& item : labelItems(*row))
        if (item.bounds.expanded(3, 2).contains(event.position.toInt())) {
            // Label tags become menu selectors: 255 turns into -1 for the lane's note, 254 into -2
            // for all articulations, and an articulation index stays as it is.
            showNoteMenu(lane, item.tag == 255 ? -1 : item.tag == 254 ? -2 : item.tag, item.bounds);
            return;
        }
}

void PianoRoll::pressGrid(const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu()) {
        showContextMenu(event);
        return;
    }
    const auto point = event.position;
    const auto hit = hitTestNote(point);
    const bool toggling = event.mods.isShiftDown() || event.mods.isCommandDown();

    // The draw tool draws only on empty grid. Over a note it falls through to the selecting and
    // moving below, so a note can be adjusted without changing tools.
    if (currentTool == 1 && !hit) {
        const auto row = rowAt(point.y);
        if (canEdit() && row) {
            drag.kind = Kind::Draw;
            drag.drawLane = rollRows.lanes()[static_cast<std::size_t>(*row)];
            drag.drawStart = std::max<std::int64_t>(snapPosition(positionAtX(point.x), event.mods), 0);
            // Length 0 asks for the default length, so a click without a drag still gives a usable
            // note.
            drag.drawLength = 0;
            editor.setSelection({});
            editor.syncSelectionToModel();
        }
        return;
    }
    if (currentTool == 2) {
        drag.kind = Kind::Erase;
        // Keys are only collected here; the release deletes them together in one edit.
        if (hit)
            drag.eraseKeys.push_back(notes[hit->first].key);
        return;
    }
    if (!hit) {
        // With Shift or command held the selection is kept, because the lasso adds to it on
        // release.
        if (!toggling) {
            editor.setSelection({});
            editor.syncSelectionToModel();
        }
        // An empty spot also places the edit cursor, which is where a keyboard paste goes first.
        editCursor = snapPosition(positionAtX(point.x), event.mods);
        drag.kind = Kind::Lasso;
        repaint();
        return;
    }

    const auto note = notes[hit->first];
    if (toggling) {
        auto keys = editor.selection();
        // `std::erase` returns how many keys it removed, so 0 means that the note was not selected
        // and has to be added. The new key goes last, where `moveSelectionRows` looks for the
        // primary note.
        if (std::erase(keys, note.key) == 0)
            keys.push_back(note.key);
        editor.setSelection(keys);
        editor.syncSelectionToModel();
    } else {
        editor.select(note.key, isSelected(note.key));
    }
    // The anchors freeze the note as it was at the press. Every drag event measures from them
    // rather than from the previous event, so rounding and snapping do not add up.
    drag.anchorKey = note.key;
    drag.anchorPosition = note.position;
    drag.anchorLength = note.length > 0 ? note.length : static_cast<std::int64_t>(0.02 * backendRate());
    drag.anchorRow = rowOfLane(note.lane).value_or(0);
    drag.anchorLane = note.lane;
    drag.anchorVelocity = note.velocity;
    drag.anchorArticulation = articulationIndex(note.lane, note.analysis, note.articulation == 255 ? -1 : note.articulation);
    // Alt is read only at the press; pressing or releasing it later does not change whether the
    // drag copies.
    drag.copy = event.mods.isAltDown();
    drag.kind = hit->second == NotePart::Resize ? Kind::Resize : Kind::Move;

    // The articulation to sound: the note's own if it has one, else the zone of its analysis
    // value, else -1 when neither is known.
    int heard = -1;
    if (isArticulated(note.lane)) {
        if (note.articulation != 255)
            heard = note.articulation;
        else if (note.analysis >= 0.0f)
            heard = logic::zoneOfMeasure(noteMap, note.lane, note.analysis);
    }
    if (drag.kind == Kind::Move && canDragArticulation(note.lane)) {
        // In an open lane the drag can change sub-rows. Starting from the anchor's sub-row means
        // that a new sound plays only once the pointer reaches a different one.
        drag.articulationDrag = true;
        drag.auditionedArticulation = drag.anchorArticulation;
    } else {
        drag.auditionedArticulation = heard;
    }
    audition(note.lane, note.velocity, heard);
    repaint();
}

void PianoRoll::mouseDrag(const juce::MouseEvent& event)
{
    hover = event.position;
    const auto point = event.position;
    switch (drag.kind) {
    case Kind::None: return;
    case Kind::Move: {
        // The note's start is snapped, not the distance. From 13000 with a step of 12000, dragging
        // 6000 samples gives 19000, which snaps to 24000, so the delta is 11000 and the rest of
        // the selection moves by the same amount.
        drag.timeDelta = std::max<std::int64_t>(snapPosition(drag.anchorPosition +
                                                                 std::llround((point.x - drag.press.x) *
                                                                              view.samplesPerPixel),
                                                             event.mods),
                                                0) -
                         drag.anchorPosition;
        const auto row = rowAt(point.y);
        // Within the anchor's own row the pointer picks a sub-row; in any other row it picks a
        // lane. One delta is set to 0 whenever the other applies, so a move never changes both.
        if (drag.articulationDrag && row && *row == drag.anchorRow) {
            drag.rowDelta = 0;
            const int sub = subRowAt(*row, point.y);
            drag.articulationDelta = sub - drag.anchorArticulation;
            const int heard = std::clamp(sub, 0, subRowCount(drag.anchorLane) - 1);
            // Sounds once per sub-row change, not on every mouse event.
            if (heard != drag.auditionedArticulation) {
                drag.auditionedArticulation = heard;
                audition(drag.anchorLane, drag.anchorVelocity, heard);
            }
        } else {
            // Beyond the rows, the selection shows in its own lanes again.
            drag.rowDelta = row ? *row - drag.anchorRow : 0;
            drag.articulationDelta = 0;
        }
        // Snapping can produce a time delta for an off-grid note from the slightest jitter, so a
        // move counts only beyond 2 px. Once set, the flag stays set even if the pointer comes
        // back.
        if (std::abs(point.x - drag.press.x) > 2.0f || std::abs(point.y - drag.press.y) > 2.0f)
            drag.moved = true;
        break;
    }
    case Kind::Resize: {
        // The end is snapped, not the length, and the note keeps at least 32 samples. For a note
        // at 1000 of length 500, an end dragged to 900 gives a delta of 32 - 500 = -468.
        const auto newEnd = snapPosition(drag.anchorPosition + drag.anchorLength +
                                             std::llround((point.x - drag.press.x) * view.samplesPerPixel),
                                         event.mods);
        drag.lengthDelta = std::max<std::int64_t>(newEnd - drag.anchorPosition, 32) - drag.anchorLength;
        drag.moved = true;
        break;
    }
    case Kind::Lasso: drag.moved = true; break;
    case Kind::Draw: {
        const auto length = snapPosition(positionAtX(point.x), event.mods) - drag.drawStart;
        // A drag to the left or shorter than 32 samples counts as none and falls back to the
        // default length.
        drag.drawLength = length < 32 ? 0 : length;
        break;
    }
    case Kind::Erase:
        // A note crossed twice is listed once.
        if (const auto hit = hitTestNote(point);
            hit && std::ranges::find(drag.eraseKeys, notes[hit->first].key) == drag.eraseKeys.end())
            drag.eraseKeys.push_back(notes[hit->first].key);
        break;
    case Kind::ScrollBar:
        // Measured from the press, in units of the whole timeline: 10 px on a bar 800 px wide move
        // the start by 12000 of 960000 samples.
        view.start = drag.scrollStartAtPress +
                     std::llround(static_cast<double>(view.totalSamples) * (point.x - drag.press.x) /
                                  std::max(layout.scrollbar.getWidth(), 1));
        clampView();
        if (onViewChange)
            onViewChange();
        break;
    case Kind::Ruler:
        drag.rulerEnd = std::max<std::int64_t>(snapPosition(positionAtX(point.x), event.mods), 0);
        // More than 3 px sideways makes it a loop drag; anything less remains a click that seeks.
        if (std::abs(point.x - drag.press.x) > 3.0f)
            drag.moved = true;
        break;
    case Kind::Pan:
        view.start += std::llround(view.samplesPerPixel * (drag.lastPanX - point.x));
        clampView();
        // Advances even when `clampView` held the start back, so reversing at the end of the
        // timeline moves the view at once.
        drag.lastPanX = point.x;
        if (onViewChange)
            onViewChange();
        break;
    case Kind::VelocityDrag:
    case Kind::VelocityDraw: dragVelocity(point); break;
    }
    repaint();
}

void PianoRoll::mouseUp(const juce::MouseEvent& event)
{
    // `drag` is cleared before anything is committed. The display functions add its deltas to
    // selected notes, so a repaint after the commit would otherwise shift them a second time.
    const auto done = std::exchange(drag, RollDrag{});
    switch (done.kind) {
    case Kind::Move:
        // A move that ends where it began makes no edit, and so no undo step.
        if (done.moved && (done.timeDelta != 0 || done.rowDelta != 0 || done.articulationDelta != 0))
            commitMove(done);
        break;
    case Kind::Resize:
        if (done.lengthDelta != 0)
            edited([&] { editor.resizeSelection(done.lengthDelta); });
        break;
    case Kind::Lasso:
        if (done.moved) {
            // Built from two opposite corners, so the lasso can be drawn in any direction.
            const auto box = juce::Rectangle<float>(done.press, event.position);
            std::vector<edit::HitKey> caught;
            for (const auto& note : notes) {
                const auto r = noteRect(note);
                // Any overlap is enough; a note need not lie wholly inside the box. Notes that
                // merely touch its edge are left out.
                if (r.getX() < box.getRight() && box.getX() < r.getRight() && r.getY() < box.getBottom() &&
                    box.getY() < r.getBottom())
                    caught.push_back(note.key);
            }
            auto keys = event.mods.isShiftDown() || event.mods.isCommandDown() ? editor.selection()
                                                                                : std::vector<edit::HitKey>{};
            // Notes already selected are not listed twice when the lasso adds to a selection.
            for (const auto key : caught)
                if (std::ranges::find(keys, key) == keys.end())
                    keys.push_back(key);
            editor.setSelection(keys);
            editor.syncSelectionToModel();
        }
        break;
    case Kind::VelocityDrag:
    case Kind::VelocityDraw:
        if (!done.velocityEdits.empty())
            edited([&] { editor.setVelocities(done.velocityEdits); });
        break;
    case Kind::Draw:
        // New notes start at velocity 100 of 127, as do those from a double click or the context
        // menu.
        edited([&] { editor.addNote(done.drawLane, done.drawStart, 100.0f / 127.0f, done.drawLength); });
        break;
    case Kind::Erase:
        if (!done.eraseKeys.empty())
            edited([&] { editor.deleteNotes(done.eraseKeys); });
        break;
    case Kind::Ruler:
        if (done.moved) {
            // A drag to the left leaves the end before the start, so the two are put in order
            // here.
            const auto start = std::max<std::int64_t>(std::min(done.rulerStart, done.rulerEnd), 0);
            const auto end = std::max<std::int64_t>(std::max(done.rulerStart, done.rulerEnd), 0);
            // Snapping can bring both ends onto one grid line; an empty range leaves the current
            // loop as it was.
            if (end - start >= 1) {
                loopStart = start;
                loopEnd = end;
                loopOn = true;
                if (onLoopChange)
                    onLoopChange(start, end, true);
            }
        } else {
            // A click moves the edit cursor along with the playhead request, so the next paste
            // lands there.
            editCursor = done.rulerStart;
            if (onSeek)
                onSeek(done.rulerStart);
        }
        break;
    default: break;
    }
    // Restores the cursor for the place under the pointer, for instance after the hand shown while
    // panning.
    updateCursor(event.position);
    repaint();
}

// Within the anchor's row of an open lane the request changes articulations; otherwise it carries
// a target lane for each selected note.
void PianoRoll::commitMove(const RollDrag& done)
{
    logic::MoveRequest request;
    if (done.articulationDrag && done.rowDelta == 0) {
        request = editor.articulationMoveRequest(
            done.timeDelta, done.anchorLane, done.articulationDelta, subRowCount(done.anchorLane), done.copy,
            [this](const logic::Note& note) {
                return articulationIndex(note.lane, note.analysis, note.articulation == 255 ? -1 : note.articulation);
            });
    } else {
        request = {.delta = done.timeDelta, .copy = done.copy};
        // Each note is clamped by itself, so notes can gather at the edge: from rows 4 and 5 of 6,
        // one row down puts both in row 5. A lane without a row keeps its notes.
        for (const auto key : editor.selection()) {
            int target = key.lane;
            if (const auto row = rowOfLane(key.lane); row && !rollRows.lanes().empty())
                target = rollRows.lanes()[static_cast<std::size_t>(
                    std::clamp(*row + done.rowDelta, 0, static_cast<int>(rollRows.lanes().size()) - 1))];
            request.entries.push_back({key, target});
        }
    }
    edited([&] { editor.moveNotes(request); });
}

void PianoRoll::moveSelectionRows(int direction)
{
    if (editor.selection().empty())
        return;
    // The most recently added note decides between sub-rows and lanes for the whole selection.
    const auto primary = editor.selection().back();
    logic::MoveRequest request;
    if (canDragArticulation(primary.lane)) {
        // The sign is turned round: the up key comes in as -1 and raises the articulation index by
        // one.
        request = editor.articulationMoveRequest(0, primary.lane, -direction, subRowCount(primary.lane), false,
                                                 [this](const logic::Note& note) {
                                                     return articulationIndex(note.lane, note.analysis,
                                                                              note.articulation == 255
                                                                                  ? -1
                                                                                  : note.articulation);
                                                 });
    } else if (rollRows.lanes().size() >= 2) {
        for (const auto key : editor.selection()) {
            const auto row = rowOfLane(key.lane);
            const int target = row ? rollRows.lanes()[static_cast<std::size_t>(std::clamp(
                                         *row + direction, 0, static_cast<int>(rollRows.lanes().size()) - 1))]
                                   : key.lane;
            request.entries.push_back({key, target});
        }
    } else {
        // With a single row and no open sub-rows there is nowhere to move to, so no edit is made.
        return;
    }
    edited([&] { editor.moveNotes(request); });
}

void PianoRoll::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (isQuantizing())
        return;
    const auto point = event.position.toInt();
    // On the ruler a double click clears the loop; on the grid it deletes the note under it or
    // adds one to an empty row. The eraser tool and a locked model rule out the grid part.
    if (layout.ruler.contains(point)) {
        clearLoop();
        return;
    }
    if (!layout.grid.contains(point) || currentTool == 2 || !canEdit())
        return;
    if (const auto hit = hitTestNote(event.position)) {
        // The key is copied before the edit, because the hit is only an index into `notes`, which
        // the deletion can change.
        const auto key = notes[hit->first].key;
        edited([&] { editor.deleteNotes(std::vector{key}); });
    } else if (const auto row = rowAt(event.position.y)) {
        const int lane = rollRows.lanes()[static_cast<std::size_t>(*row)];
        const auto at = std::max<std::int64_t>(snapPosition(positionAtX(event.position.x), event.mods), 0);
        edited([&] { editor.addNote(lane, at, 100.0f / 127.0f, 0); });
    }
}

void PianoRoll::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (layout.toolbar.contains(event.position.toInt()))
        return;
    // A mostly sideways wheel, or Shift, scrolls; a plain vertical wheel zooms.
    if (std::abs(wheel.deltaX) > std::abs(wheel.deltaY) || event.mods.isShiftDown()) {
        manualView = true;
        follow.armed = false;
        // With Shift the movement still arrives as vertical, so the larger of the two deltas is
        // used. A delta of 0.5 at 100 samples per pixel scrolls back by 6000 samples.
        const float d = std::abs(wheel.deltaX) > std::abs(wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
        view.start += std::llround(-d * 120.0 * view.samplesPerPixel);
        clampView();
    } else {
        manualView = true;
        if (wheel.deltaY != 0.0f) {
            // The zoom is anchored at the pointer, held inside the grid so that a wheel over the
            // key column anchors at its left edge.
            const double anchor = std::clamp(static_cast<double>(event.position.x - layout.grid.getX()), 0.0,
                                             static_cast<double>(std::max(layout.grid.getWidth(), 1)));
            // An exponential factor makes equal turns up and down cancel out: a delta of 1 gives
            // about 1.74, and -1 its reciprocal.
            view = zoomViewportAt(view, anchor, std::pow(2.0, 0.8 * wheel.deltaY));
        }
        reprime();
    }
    repaint();
    if (onViewChange)
        onViewChange();
}

void PianoRoll::mouseMove(const juce::MouseEvent& event)
{
    hover = event.position;
    hovering = true;
    updateCursor(event.position);
    // Only the readout depends on the hover position, so the rest of the roll is not repainted on
    // every move.
    repaint(layout.status);
}

void PianoRoll::mouseExit(const juce::MouseEvent&)
{
    hovering = false;
    repaint(layout.status);
}

void PianoRoll::updateCursor(juce::Point<float> point)
{
    const auto at = point.toInt();
    auto cursor = juce::MouseCursor::NormalCursor;
    if (layout.grid.contains(at)) {
        const auto hit = hitTestNote(point);
        // The draw tool keeps its crosshair even over a note, which a press would select and move.
        if (currentTool == 1)
            cursor = juce::MouseCursor::CrosshairCursor;
        else if (hit && hit->second == NotePart::Resize)
            cursor = juce::MouseCursor::LeftRightResizeCursor;
        else if (hit && currentTool == 0)
            cursor = juce::MouseCursor::DraggingHandCursor;
    } else if (layout.velocityBody.contains(at) || layout.ruler.contains(at)) {
        cursor = juce::MouseCursor::PointingHandCursor;
    } else if (const auto row = rowAt(point.y); onLaneNoteChange && layout.keys.contains(at) && row) {
        // Uses the same margin as `pressKeyColumn`, so the hand shows exactly where a click opens
        // the menu.
        for (const auto& item : labelItems(*row))
            if (item.bounds.expanded(3, 2).contains(at))
                cursor = juce::MouseCursor::PointingHandCursor;
    }
    setMouseCursor(cursor);
}

bool PianoRoll::keyPressed(const juce::KeyPress& key)
{
    // Every key is consumed during a run, so no shortcut can change the notes it works on; Escape
    // alone acts, by stopping it.
    if (isQuantizing()) {
        if (key.isKeyCode(juce::KeyPress::escapeKey))
            stopQuantize();
        return true;
    }
    const auto mods = key.getModifiers();
    const bool ctrl = mods.isCommandDown(), shift = mods.isShiftDown(), alt = mods.isAltDown();
    const bool any = !editor.selection().empty();
    const int code = key.getKeyCode();
    // Key codes for letters may arrive in either case, so both match.
    const auto letter = [&](char c) { return code == c || code == juce::CharacterFunctions::toLowerCase(c); };
    const double step = gridStep();

    if (code == juce::KeyPress::escapeKey) {
        editor.setSelection({});
        editor.syncSelectionToModel();
        repaint();
        return true;
    }
    // With nothing selected, the arrows fall through and are reported as unhandled, which leaves
    // them to the parent.
    if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && any) {
        // With snap on, one grid step, or four with Shift. Otherwise the nudge is in milliseconds:
        // 1, or 0.1 with Alt, or 10 with Shift; at 48000 Hz that makes 48, 5 and 480 samples.
        double d = snapToggle.getToggleState() && step > 0.0
                       ? step * (shift ? 4.0 : 1.0)
                       : backendRate() * (alt ? 0.1 : shift ? 10.0 : 1.0) / 1000.0;
        // At least one sample, so that a key press always moves something.
        const auto delta = std::max<std::int64_t>(std::llround(d), 1);
        edited([&] { editor.moveSelection(code == juce::KeyPress::leftKey ? -delta : delta, false); });
        return true;
    }
    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && any) {
        if (alt) {
            // One step of the 127 velocity steps, or ten with Shift.
            const float amount = (shift ? 10.0f : 1.0f) / 127.0f;
            edited([&] { editor.nudgeSelectionVelocity(code == juce::KeyPress::upKey ? amount : -amount); });
        } else {
            moveSelectionRows(code == juce::KeyPress::upKey ? -1 : +1);
        }
        return true;
    }
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && any) {
        // A copy, since deleting can change the selection that the keys come from.
        const auto keys = editor.selection();
        edited([&] { editor.deleteNotes(keys); });
        return true;
    }
    if (letter('M') && !ctrl && any) {
        const auto keys = editor.selection();
        edited([&] { editor.toggleMute(keys); });
        return true;
    }
    if (letter('Q') && !ctrl) {
        openQuantizeOptions();
        return true;
    }
    if ((code == '1' || code == '2' || code == '3') && !ctrl) {
        setTool(code - '1');
        return true;
    }
    if (ctrl && letter('A')) {
        // Limited to the lanes that have a row, so hidden lanes are not selected unseen.
        editor.selectAll(rollRows.lanes());
        repaint();
        return true;
    }
    if (ctrl && letter('C')) {
        editor.copySelection();
        return true;
    }
    if (ctrl && letter('V')) {
        if (!editor.clipboard().empty() && canEdit()) {
            // The target is the edit cursor, else the playhead's last reported position, else the
            // left edge of the view; a negative value means that one is not set.
            const auto at = editCursor >= 0 ? editCursor : playhead.reported() >= 0 ? playhead.reported() : view.start;
            edited([&] { editor.paste(at); });
        }
        return true;
    }
    if (ctrl && letter('D') && any) {
        edited([&] { editor.duplicateSelection(step); });
        return true;
    }
    // Accepting the equals sign allows zooming in without Shift on layouts where both signs share
    // a key.
    if (ctrl && (code == '+' || code == '=')) {
        zoomStep(+1);
        return true;
    }
    if (ctrl && code == '-') {
        zoomStep(-1);
        return true;
    }
    if (ctrl && code == '0') {
        zoomToFit();
        return true;
    }
    return false;
}

// ---- velocity lane ----

void PianoRoll::pressVelocity(juce::Point<float> point)
{
    std::optional<logic::Note> hit;
    for (const auto& note : notes) {
        // The stem can be grabbed from 3.5 px left to 3.5 px right of the note's start. If several
        // are in reach, the last one in `notes` is taken.
        const float left = xOf(displayPosition(note)) - 1.5f;
        if (velocityShows(note) && point.x >= left - 2.0f && point.x <= left + 5.0f)
            hit = note;
    }
    const auto body = layout.velocityBody.toFloat();
    const auto valueAt = [&](float y) {
        // The top of the lane is 127 and the bottom 1: in a body 100 px high, 25 px down gives 95.
        // A body without height yields 100 instead of dividing by zero.
        const float v = body.getHeight() > 0.0f
                            ? std::clamp(1.0f - (y - body.getY()) / body.getHeight(), 1.0f / 127.0f, 1.0f)
                            : 100.0f / 127.0f;
        return static_cast<int>(std::clamp<long>(std::lround(v * 127.0f), 1, 127));
    };
    if (hit) {
        // A note already selected keeps the whole selection, so that the group can be dragged
        // together.
        if (!isSelected(hit->key))
            editor.select(hit->key, false);
        drag.kind = Kind::VelocityDrag;
        drag.anchorKey = hit->key;
        drag.velocityStart = valueAt(point.y);
    } else {
        drag.kind = Kind::VelocityDraw;
    }
    // Applied at the press, so a plain click already sets a value without waiting for a drag.
    dragVelocity(point);
    repaint();
}

void PianoRoll::dragVelocity(juce::Point<float> point)
{
    const auto body = layout.velocityBody.toFloat();
    const float v = body.getHeight() > 0.0f
                        ? std::clamp(1.0f - (point.y - body.getY()) / body.getHeight(), 1.0f / 127.0f, 1.0f)
                        : 100.0f / 127.0f;
    const int target = static_cast<int>(std::clamp<long>(std::lround(v * 127.0f), 1, 127));
    // Takes the lane offset back out, because `displayedVelocity` adds it. To show 90 in a lane
    // with an offset of 10, 80/127 is stored; whatever would fall below 1 is held at 1/127.
    const auto velocityFor = [](int value, float offset) {
        return std::clamp((static_cast<float>(value) - static_cast<float>(std::lround(offset))) / 127.0f,
                          1.0f / 127.0f, 1.0f);
    };

    if (drag.kind == Kind::VelocityDrag) {
        // Rebuilt from the stored velocities on every event, so a note pushed against a limit
        // comes back as the pointer returns.
        drag.velocityEdits.clear();
        // A single note takes the pointer's value directly, while a group shifts by the distance
        // from the press.
        if (editor.selection().size() < 2) {
            drag.velocityEdits.emplace_back(drag.anchorKey, velocityFor(target, laneOffset(drag.anchorKey.lane)));
            return;
        }
        for (const auto& note : notes) {
            if (!isSelected(note.key))
                continue;
            const float offset = laneOffset(note.lane);
            const auto shown =
                std::clamp<long>(std::lround(offset) + std::lround(note.velocity * 127.0f), 1, 127);
            // The shift is made in shown values: a press at 80 dragged to 95 adds 15, so 60
            // becomes 75 and 120 stops at 127.
            const int moved = static_cast<int>(std::clamp<long>(shown + (target - drag.velocityStart), 1, 127));
            drag.velocityEdits.emplace_back(note.key, velocityFor(moved, offset));
        }
        return;
    }
    // Drawing sets every shown stem under the pointer. Its edits stay listed between events, so
    // one sweep can shape many notes.
    for (const auto& note : notes) {
        const float left = xOf(displayPosition(note)) - 1.5f;
        if (!velocityShows(note) || point.x < left - 2.0f || point.x > left + 5.0f)
            continue;
        const float velocity = velocityFor(target, laneOffset(note.lane));
        // A second pass over a stem replaces its entry, which leaves one value per note for the
        // commit.
        const auto found = std::ranges::find(drag.velocityEdits, note.key, &std::pair<edit::HitKey, float>::first);
        if (found != drag.velocityEdits.end())
            found->second = velocity;
        else
            drag.velocityEdits.emplace_back(note.key, velocity);
    }
}

// ---- menus ----

void PianoRoll::showContextMenu(const juce::MouseEvent& event)
{
    const auto clicked = std::max<std::int64_t>(
        snapPosition(std::llround((event.position.x - layout.grid.getX()) * view.samplesPerPixel) + view.start,
                     event.mods),
        0);
    const auto row = rowAt(event.position.y);
    // Samples per quarter note: 48000 Hz at 120 bpm gives 24000. The length items below are
    // multiples of it.
    const double beat = tempo.sampleRate * 60.0 / tempo.bpm;
    juce::PopupMenu menu;

    if (const auto hit = hitTestNote(event.position)) {
        const auto& note = notes[hit->first];
        // A right click on an unselected note selects it, because the menu's actions work on the
        // selection. A click inside a selection leaves it whole.
        if (!isSelected(note.key))
            editor.select(note.key, false);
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
        for (const auto& [id, text] : {std::pair{20, "127"}, {21, "112"}, {22, "100"}, {23, "80"}, {24, "64"}, {25, "40"}})
            velocities.addItem(id, text);
        menu.addSubMenu("Velocity", velocities);
        menu.addSeparator();
        menu.addItem(5, "Copy");
    } else {
        editCursor = clicked;
        menu.addItem(30, "Add note here", canEdit());
        menu.addItem(31, "Paste here", canEdit() && !editor.clipboard().empty());
        menu.addItem(32, "Select all");
    }

    const juce::WeakReference<PianoRoll> weak(this);
    // The lane is fixed now, as the answer comes later; -1 means that the click hit no row.
    const int rowLane =
        row && *row < static_cast<int>(rollRows.lanes().size()) ? rollRows.lanes()[static_cast<std::size_t>(*row)] : -1;
    menu.showMenuAsync(juce::PopupMenu::Options().withParentComponent(getTopLevelComponent()).withMousePosition(),
                       [weak, clicked, rowLane, beat](int result) {
                           auto* roll = weak.get();
                           // 0 is the result of a menu closed without a choice.
                           if (roll == nullptr || result == 0)
                               return;
                           auto& notes = roll->editor;
                           // Quantize, copy and select all change no notes at this point, so they
                           // return before `edited` is called.
                           if (result == 4) {
                               roll->openQuantizeOptions();
                               return;
                           }
                           if (result == 5) {
                               notes.copySelection();
                               return;
                           }
                           if (result == 32) {
                               notes.selectAll(roll->rollRows.lanes());
                               roll->grabKeyboardFocus();
                               return;
                           }
                           roll->edited([&] {
                               const auto& t = roll->tempo;
                               switch (result) {
                               // The keys are copied, since the call changes the notes that the
                               // selection refers to.
                               case 1: notes.deleteNotes(std::vector(notes.selection())); break;
                               case 2: notes.toggleMute(std::vector(notes.selection())); break;
                               case 3: notes.duplicateSelection(roll->gridStep()); break;
                               case 10: notes.setSelectionLength(0); break;
                               case 11: notes.setSelectionLength(std::llround(beat * 0.125)); break;
                               case 12: notes.setSelectionLength(std::llround(beat * 0.25)); break;
                               case 13: notes.setSelectionLength(std::llround(beat * 0.5)); break;
                               case 14: notes.setSelectionLength(std::llround(beat)); break;
                               case 15: notes.setSelectionLength(std::llround(beat * 2.0)); break;
                               case 16:
                                   // A bar follows the time signature: 6/8 at 120 bpm and 48000 Hz
                                   // gives 24000 * 4 / 8 * 6 = 72000 samples.
                                   notes.setSelectionLength(std::llround(t.sampleRate * 60.0 / t.bpm * 4.0 /
                                                                         t.beatUnit * t.beatsPerBar));
                                   break;
                               case 20: notes.setSelectionVelocity(1.0f); break;
                               case 21: notes.setSelectionVelocity(112.0f / 127.0f); break;
                               case 22: notes.setSelectionVelocity(100.0f / 127.0f); break;
                               case 23: notes.setSelectionVelocity(80.0f / 127.0f); break;
                               case 24: notes.setSelectionVelocity(64.0f / 127.0f); break;
                               case 25: notes.setSelectionVelocity(40.0f / 127.0f); break;
                               case 30:
                                   // Rejects the -1 of a click outside the rows.
                                   if (core::isLane(rowLane))
                                       notes.addNote(rowLane, clicked, 100.0f / 127.0f, 0);
                                   break;
                               case 31: notes.paste(clicked); break;
                               default: break;
                               }
                           });
                       });
}

void PianoRoll::showRulerMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, core::utf8("Bars \u00B7 Beats"), true, rulerMode == 0);
    menu.addItem(2, "Time", true, rulerMode == 1);
    menu.addSeparator();
    menu.addItem(3, "Clear loop", loopOn);
    const juce::WeakReference<PianoRoll> weak(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withParentComponent(getTopLevelComponent()).withMousePosition(),
                       [weak](int result) {
                           auto* roll = weak.get();
                           if (roll == nullptr || result == 0)
                               return;
                           if (result == 3) {
                               roll->clearLoop();
                               return;
                           }
                           // Only items 1 and 2 get here, for bars and beats (0) and time (1).
                           roll->rulerMode = result == 1 ? 0 : 1;
                           roll->repaint();
                       });
}

// Selector -2 offers one submenu for each articulation of the hi-hat or toms, -1 the lane's single
// note, and 0 or more one articulation. The choice goes out through the hooks and is not stored
// here.
void PianoRoll::showNoteMenu(int lane, int selector, juce::Rectangle<int> target)
{
    juce::PopupMenu menu;
    if (selector == -2) {
        const char* const hat[] = {"CLOSED", "HALF", "OPEN"};
        const char* const toms[] = {"FLOOR", "LOW", "MID", "HIGH"};
        const int count = lane == core::Lane::Hat ? 3 : 4;
        for (int i = 0; i < count; ++i) {
            const int current = lane == core::Lane::Hat ? noteMap.hatNotes[static_cast<std::size_t>(i)]
                                                        : noteMap.tomNotes[static_cast<std::size_t>(i)];
            const juce::String word = lane == core::Lane::Hat ? hat[i] : toms[i];
            juce::PopupMenu sub;
            // Each submenu gets its own block of 128 ids, one per MIDI note, starting at 1128 so
            // that the articulation can be read back from the result.
            logic::buildNoteMenu(sub, 1128 + 128 * i, current);
            menu.addSubMenu(word.substring(0, 1) + word.substring(1).toLowerCase() + ": " + logic::noteLabel(current),
                            sub);
        }
    } else {
        const int current = selector < 0 ? noteMap.lanes[static_cast<std::size_t>(std::clamp(lane, 0, 5))].note
                                         : noteMap.articulationNote(lane, selector);
        logic::buildNoteMenu(menu, 1000, current);
    }
    const juce::WeakReference<PianoRoll> weak(this);
    menu.showMenuAsync(juce::PopupMenu::Options()
                           .withParentComponent(getTopLevelComponent())
                           .withTargetScreenArea(localAreaToGlobal(target)),
                       [weak, lane, selector](int result) {
                           auto* roll = weak.get();
                           if (roll == nullptr || result < 1000)
                               return;
                           const int r = result - 1000;
                           if (selector == -2) {
                               // Undoes that numbering: result 1430 leaves 430, where 430 / 128 -
                               // 1 is articulation 2 and 430 % 128 is note 46.
                               const int articulation = r / 128 - 1;
                               if (articulation >= 0 && roll->onArticulationNoteChange)
                                   roll->onArticulationNoteChange(lane, articulation, r % 128);
                           } else if (selector == -1) {
                               if (roll->onLaneNoteChange)
                                   roll->onLaneNoteChange(lane, r);
                           } else if (roll->onArticulationNoteChange) {
                               roll->onArticulationNoteChange(lane, selector, r);
                           }
                       });
}

// ---- quantize ----

void PianoRoll::openQuantizeOptions()
{
    if (isQuantizing() || !onQuantizeOptions)
        return;
    const juce::WeakReference<PianoRoll> weak(this);
    // The answer may come long after the question, or be empty when cancelled. Focus returns to
    // the roll in both cases, provided it is showing.
    onQuantizeOptions(lastQuantizeDivision, [weak](std::optional<logic::QuantizeDiv> division) {
        auto* roll = weak.get();
        if (roll == nullptr)
            return;
        if (roll->isShowing())
            roll->grabKeyboardFocus();
        // Checked again, because a run may have started while the options were open.
        if (division && !roll->isQuantizing()) {
            roll->lastQuantizeDivision = *division;
            roll->quantizeSelection(*division);
        }
    });
}

void PianoRoll::quantizeSelection(logic::QuantizeDiv division)
{
    if (isQuantizing())
        return;
    const double noteValue = logic::quantizeNoteValue(division);
    // The step is the note value times the samples per quarter: 0.25 at 120 bpm and 48000 Hz gives
    // 6000. The tempo map goes along with it, if there is one.
    const logic::QuantizeGrid grid{
        .step = noteValue * tempo.sampleRate * 60.0 / tempo.bpm, .map = tempo.map, .noteValue = noteValue};
    const bool fromSelection = !editor.selection().empty();
    // With nothing selected, the unmuted notes of all shown lanes are quantized.
    const auto keys = fromSelection ? editor.selection() : editor.unmutedKeysOnLanes(rollRows.lanes());
    auto job = editor.makeQuantizeJob(keys, grid, 1.0f, fromSelection);
    // No job means nothing to do, so there is no empty undo step.
    if (!job)
        return;
    if (keys.size() <= static_cast<std::size_t>(quantizeAtOnce)) {
        // A small set is worked out in one call and applied at once, without a run to wait for.
        editor.quantizeStep(*job);
        edited([&] { editor.finishQuantize(std::move(job)); });
        return;
    }

    // A larger set is handed to the `quantizer`, which passes the job back when done. Only then
    // are the notes changed, in a single edit like the short path.
    quantizer.start(std::move(job), keys.size(), [this](std::unique_ptr<logic::QuantizeJob> done) {
        edited([&] { editor.finishQuantize(std::move(done)); });
    });
}

void PianoRoll::stopQuantize()
{
    // Reached from the Escape key during a run; nothing is committed from here.
    quantizer.stop();
}

} // namespace bt6::ui::midiview
