/*
 * Converts between timeline positions, pixels and rows for the roll, reading the shared state and
 * the host afresh at each call. Two sets of results exist side by side: noteRect and hitTestNote
 * use the note as stored, while the display methods add the deltas of the gesture under way, so
 * that a drag is visible before anything is committed. labelItems lays out the key column's labels
 * with the tags that the input code turns into menu selectors.
 */
#include "ui/midiview/roll/RollGeometry.h"

#include "core/Utf8.h"
#include "ui/edit/EditViewModel.h"
#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/logic/NoteNames.h"
#include "ui/midiview/notes/NoteEditor.h"
#include "ui/midiview/roll/RollInput.h"
#include "ui/midiview/roll/RollMetrics.h"
#include "ui/midiview/roll/RollRows.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <cmath>

// The roll's geometry: where a position and a note stand, and what each row's key says.
namespace bt6::ui::midiview {

using namespace rollmetrics;

RollGeometry::RollGeometry(const RollHost& owner, const RollState& shared) : roll(owner), state(shared) {}

// ---- time ----

float RollGeometry::xOf(std::int64_t position) const noexcept
{
    return static_cast<float>(state.layout.grid.getX() +
                              static_cast<double>(position - state.view.start) / state.view.samplesPerPixel);
}

// The inverse of xOf, rounded to a whole sample. At 100 samples per pixel and a view start of
// 5000, a point 20 px into the grid is 7000. Left of the grid the result can be negative.
std::int64_t RollGeometry::positionAtX(float x) const noexcept
{
    return state.view.start +
           std::llround((x - static_cast<float>(state.layout.grid.getX())) * state.view.samplesPerPixel);
}

// Unsnapped positions are returned as they came, negative ones included, so callers that need a
// valid position clamp it themselves.
std::int64_t RollGeometry::snapPosition(std::int64_t position, const juce::ModifierKeys& modifiers) const
{
    if (!roll.snapsToGrid() || modifiers.isCommandDown())
        return position;
    const int division = roll.gridDivision();
    if (state.tempo.map) {
        // With a tempo map the grid is resolved from the tempo at this position, so one zoom level
        // can give different divisions in different places.
        const auto local = logic::tempoAt(state.tempo, std::max<std::int64_t>(position, 0));
        const int resolved = logic::resolveGridDivision(division, local, state.view.samplesPerPixel);
        return logic::snapOnTempoMap(position, *state.tempo.map, logic::gridStepQuarters(resolved));
    }
    const double step = logic::gridStepSamples(
        logic::resolveGridDivision(division, state.tempo, state.view.samplesPerPixel), state.tempo);
    // Written as a negation so that a NaN step is caught along with zero and negative ones before
    // the division.
    if (!(step > 0.0))
        return position;
    // With a step of 6000 samples, 8000 goes to 6000 and 9500 to 12000. A position before the
    // start goes to 0.
    return std::max<std::int64_t>(std::llround(std::round(static_cast<double>(position) / step) * step), 0);
}

double RollGeometry::gridStep() const
{
    const int division = roll.gridDivision();
    return logic::gridStepSamples(logic::resolveGridDivision(division, state.tempo, state.view.samplesPerPixel),
                                  state.tempo);
}

// ---- notes on the grid ----

std::int64_t RollGeometry::displayPosition(const logic::Note& note) const
{
    // A copying drag leaves the originals where they are, so the delta is left out for it. A
    // result before the timeline's start shows at 0.
    if (roll.pointer().gesture().kind == RollDrag::Kind::Move && roll.pointer().gesture().moved &&
        !roll.pointer().gesture().copy && roll.isSelected(note.key))
        return std::max<std::int64_t>(note.position + roll.pointer().gesture().timeDelta, 0);
    return note.position;
}

// A lane without a row falls back to row 0. The clamp keeps a note at the first or last row when
// the drag goes beyond it.
int RollGeometry::displayRow(const logic::Note& note) const
{
    const int row = roll.rows().rowOfLane(note.lane).value_or(0);
    if (roll.pointer().gesture().kind == RollDrag::Kind::Move && roll.pointer().gesture().moved &&
        !roll.pointer().gesture().copy && roll.isSelected(note.key) && !roll.rows().lanes().empty())
        return std::clamp(row + roll.pointer().gesture().rowDelta, 0, static_cast<int>(roll.rows().lanes().size()) - 1);
    return row;
}

std::int64_t RollGeometry::displayLength(const logic::Note& note) const
{
    // A note without a length is shown as 20 ms, for example 960 samples at 48000 a second, and
    // resizing starts from that same length.
    const std::int64_t length = note.length > 0 ? note.length : static_cast<std::int64_t>(0.02 * roll.backendRate());
    if (roll.pointer().gesture().kind == RollDrag::Kind::Resize && roll.isSelected(note.key))
        return std::max<std::int64_t>(length + roll.pointer().gesture().lengthDelta, 32);
    return std::max<std::int64_t>(length, 1);
}

// An articulation of 255 on the note means none was set; it is passed on as -1, together with the
// measured value, for the rows to choose the index.
int RollGeometry::displayArticulation(const logic::Note& note) const
{
    const int index =
        roll.rows().articulationIndex(note.lane, note.analysis, note.articulation == 255 ? -1 : note.articulation);
    if (roll.pointer().gesture().kind == RollDrag::Kind::Move && roll.pointer().gesture().moved &&
        roll.pointer().gesture().articulationDrag && !roll.pointer().gesture().copy &&
        note.lane == roll.pointer().gesture().anchorLane && roll.isSelected(note.key))
        return std::clamp(index + roll.pointer().gesture().articulationDelta, 0,
                          roll.rows().subRowCount(note.lane) - 1);
    return index;
}

float RollGeometry::displayVelocityRaw(const logic::Note& note) const
{
    // Velocities being dragged live in the gesture until release, so they are looked up there
    // before the stored one.
    for (const auto& [key, velocity] : roll.pointer().gesture().velocityEdits)
        if (key == note.key)
            return velocity;
    return note.velocity;
}

float RollGeometry::laneOffset(int lane) const
{
    return core::isLane(lane) ? roll.velocityOffset(lane) : 0.0f;
}

// Offset and velocity are rounded separately and then added: an offset of 10 and a velocity of
// 100/127 show as 110. RollInput subtracts the same rounded offset when it turns a shown value
// back into a stored one, so the two must round alike.
float RollGeometry::displayedVelocity(const logic::Note& note) const
{
    return static_cast<float>(
        std::clamp<long>(std::lround(laneOffset(note.lane)) + std::lround(displayVelocityRaw(note) * 127.0f), 1, 127));
}

// The per-lane filter counts only when more than one lane is shown.
bool RollGeometry::velocityShows(const logic::Note& note) const
{
    return roll.rows().lanes().size() <= 1 || (core::isLane(note.lane) && state.velocityFilter[note.lane]);
}

juce::Rectangle<float> RollGeometry::noteRect(const logic::Note& note) const
{
    const auto row = roll.rows().rowOfLane(note.lane);
    if (!row)
        return {};
    const auto band =
        roll.rows().bandOf(*row, roll.rows().articulationIndex(note.lane, note.analysis,
                                                               note.articulation == 255 ? -1 : note.articulation));
    const std::int64_t length = note.length > 0 ? note.length : static_cast<std::int64_t>(0.02 * roll.backendRate());
    // The width has a floor in pixels, so that a short note can still be seen and clicked when
    // zoomed far out.
    const float width = std::max(static_cast<float>(std::max<std::int64_t>(length, 1) / state.view.samplesPerPixel),
                                 static_cast<float>(shortestNotePx));
    return {xOf(note.position), band.getY(), width, band.getHeight()};
}

juce::Rectangle<float> RollGeometry::displayRect(const logic::Note& note) const
{
    if (roll.rows().lanes().empty())
        return {};
    const int row = displayRow(note);
    const int lane = roll.rows().lanes()[static_cast<std::size_t>(row)];
    // Once a drag has carried the note to another lane, its articulation index no longer applies,
    // so the first sub-row is used.
    const auto band = roll.rows().bandOf(row, lane == note.lane ? displayArticulation(note) : 0);
    const float width = std::max(static_cast<float>(displayLength(note) / state.view.samplesPerPixel),
                                 static_cast<float>(shortestNotePx));
    return {xOf(displayPosition(note)), band.getY(), width, band.getHeight()};
}

std::optional<std::pair<std::size_t, NotePart>> RollGeometry::hitTestNote(juce::Point<float> point) const
{
    const auto row = roll.rows().rowAt(point.y);
    if (!row)
        return std::nullopt;
    const int lane = roll.rows().lanes()[static_cast<std::size_t>(*row)];
    std::optional<std::pair<std::size_t, NotePart>> hit;
    for (std::size_t i = 0; i < state.notes.size(); ++i) {
        if (state.notes[i].lane != lane)
            continue;
        const auto r = noteRect(state.notes[i]);
        if (point.y < r.getY() || point.y >= r.getBottom() || point.x < r.getX() || point.x >= r.getRight())
            continue;
        // The last 6 px resize, but only on notes at least 16 px wide; on narrower ones the handle
        // would leave too little to grab for a move.
        const bool resize = r.getWidth() >= 16.0f && point.x >= r.getRight() - 6.0f;
        hit = std::pair{i, resize ? NotePart::Resize : NotePart::Body};
    }
    return hit;
}

juce::String RollGeometry::laneLabel(int lane) const
{
    if (state.singleDrum)
        return "DRUM";
    const auto name = core::laneNames[static_cast<std::size_t>(std::clamp(lane, 0, core::laneCount - 1))];
    return juce::String(name.data(), name.size()).toUpperCase();
}

// The row must be a valid index into the shown lanes, as it is not checked here. The boxes
// returned serve for hit testing too, so their size decides where a click opens a note menu.
std::vector<LabelItem> RollGeometry::labelItems(int row) const
{
    std::vector<LabelItem> items;
    const int lane = roll.rows().lanes()[static_cast<std::size_t>(row)];
    const bool articulated = roll.rows().isArticulated(lane);
    const int x = state.layout.keys.getX() + (articulated ? 22 : 12);
    const int limit = std::max(std::max(state.layout.keys.getWidth() - 78, 0) - (articulated ? 10 : 0), 0);
    const auto item = [&](int ix, int iy, int itemLimit, juce::String text, int tag) {
        // The box is the text's width rounded up plus 12 px, cut to the limit: a text 30.2 px wide
        // gets 43 px if there is room. The unrounded width is kept in the item.
        const float width = textWidth(text, noteLabelType);
        items.push_back({{ix, iy, std::min(static_cast<int>(std::ceil(width)) + 12, itemLimit), 12}, text, width, tag});
    };
    const int top = roll.rows().rowTop(row), height = roll.rows().rowHeight(row);
    if (roll.rows().isExpanded(lane)) {
        const int n = roll.rows().subRowCount(lane);
        for (int k = 0; k < n; ++k) {
            // An expanded lane gets one label per sub-row, centred in it when the sub-row is at
            // least 24 px high.
            const auto [subTop, subBottom] =
                logic::subRowSpan(static_cast<float>(top), static_cast<float>(height), expandedHeaderHeight, n, k);
            const int middle = static_cast<int>((subTop + subBottom) / 2.0f);
            item(x + 2, subBottom - subTop >= 24.0f ? middle : middle - 6, std::max(limit - 2, 0),
                 logic::noteLabel(state.noteMap.articulationNote(lane, k)), k);
        }
    } else if (articulated) {
        juce::StringArray numbers;
        for (int k = 0; k < roll.rows().subRowCount(lane); ++k)
            numbers.add(juce::String(state.noteMap.articulationNote(lane, k)));
        item(x, top + height / 2 + 1, limit, numbers.joinIntoString("/"), 254);
    } else {
        item(x, top + height / 2 + 1, limit, logic::noteLabel(state.laneNotes[static_cast<std::size_t>(lane)]), 255);
    }
    return items;
}

} // namespace bt6::ui::midiview
