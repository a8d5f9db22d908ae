/*
 * Converts between sample positions, lanes and pixels for the roll, and works out where each note
 * and key label stands. Two families of note geometry run side by side: `noteRect` uses the stored
 * note and serves hit tests and the lasso, while the display functions add the pending deltas of
 * the current drag. Nothing here changes a note, so a gesture stays a preview until the input code
 * commits it. All conversions share the viewport's start and samples per pixel with the grid's
 * left edge.
 */
#include "ui/midiview/roll/PianoRoll.h"

#include "core/Utf8.h"
#include "ui/edit/EditViewModel.h"
#include "ui/midiview/logic/NoteMapRows.h"
#include "ui/midiview/logic/NoteNames.h"
#include "ui/midiview/roll/RollMetrics.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <cmath>

// The roll's geometry: where a position and a note stand, and what each row's key says.
namespace bt6::ui::midiview {

using namespace rollmetrics;

void PianoRoll::rebuildRows()
{
    rebuildVelChips();
    // With no size yet there is nothing to lay out, so only the sliders are placed.
    if (!getLocalBounds().isEmpty())
        resized();
    else
        placeSliders();
}

// ---- time ----

double PianoRoll::backendRate() const
{
    return editor.rateOrDefault();
}

// Not clamped: a position outside the window gives an x outside the grid. With a start of 48000
// and 100 samples per pixel, position 58000 lies 100 px right of the grid's left edge.
float PianoRoll::xOf(std::int64_t position) const noexcept
{
    return static_cast<float>(layout.grid.getX() + static_cast<double>(position - view.start) / view.samplesPerPixel);
}

// The inverse of `xOf`, to the nearest sample. It goes negative left of sample 0, so callers that
// need a real position clamp it.
std::int64_t PianoRoll::positionAtX(float x) const noexcept
{
    return view.start + std::llround((x - static_cast<float>(layout.grid.getX())) * view.samplesPerPixel);
}

std::int64_t PianoRoll::snapPosition(std::int64_t position, const juce::ModifierKeys& modifiers) const
{
    // Holding the command key suspends snapping for one gesture. The position then comes back as
    // it was, even if negative.
    if (!snapToggle.getToggleState() || modifiers.isCommandDown())
        return position;
    // Chip ids start at 1 and divisions at 0; with nothing selected, id 0 clamps to division 0.
    const int division = std::clamp(gridChip.getSelectedId() - 1, 0, 8);
    if (tempo.map) {
        // With a tempo map, the division is resolved at the tempo in force at this position, and
        // the snap is made in quarters because a step has no fixed length in samples.
        const auto local = logic::tempoAt(tempo, std::max<std::int64_t>(position, 0));
        const int resolved = logic::resolveGridDivision(division, local, view.samplesPerPixel);
        return logic::snapOnTempoMap(position, *tempo.map, logic::gridStepQuarters(resolved));
    }
    const double step =
        logic::gridStepSamples(logic::resolveGridDivision(division, tempo, view.samplesPerPixel), tempo);
    if (!(step > 0.0))
        return position;
    // With a step of 12000, position 17000 snaps back to 12000 and 18000, exactly halfway, goes on
    // to 24000.
    return std::max<std::int64_t>(std::llround(std::round(static_cast<double>(position) / step) * step), 0);
}

double PianoRoll::gridStep() const
{
    const int division = std::clamp(gridChip.getSelectedId() - 1, 0, 8);
    return logic::gridStepSamples(logic::resolveGridDivision(division, tempo, view.samplesPerPixel), tempo);
}

bool PianoRoll::timelineGrows() const
{
    return model.timelineOpenEnded() || model.captureView() || model.mode() == edit::ViewMode::Live;
}

// Edits need a model that accepts them and a settled take: capture view and live mode both refuse.
bool PianoRoll::canEdit() const
{
    return !model.editsBlocked() && !model.captureView() && model.mode() != edit::ViewMode::Live;
}

// ---- notes on the grid ----

std::int64_t PianoRoll::displayPosition(const logic::Note& note) const
{
    // A copying drag leaves the originals in place, so only a plain move shifts the selected
    // notes.
    if (drag.kind == RollDrag::Kind::Move && drag.moved && !drag.copy && isSelected(note.key))
        return std::max<std::int64_t>(note.position + drag.timeDelta, 0);
    return note.position;
}

int PianoRoll::displayRow(const logic::Note& note) const
{
    // A lane without a row falls back to row 0, and the drag is clamped to the rows: row 4 of 6
    // dragged down by 3 shows in row 5.
    const int row = rowOfLane(note.lane).value_or(0);
    if (drag.kind == RollDrag::Kind::Move && drag.moved && !drag.copy && isSelected(note.key) &&
        !rollRows.lanes().empty())
        return std::clamp(row + drag.rowDelta, 0, static_cast<int>(rollRows.lanes().size()) - 1);
    return row;
}

std::int64_t PianoRoll::displayLength(const logic::Note& note) const
{
    // Length 0 stands for the default of 20 ms, which is 960 samples at 48000 Hz.
    const std::int64_t length = note.length > 0 ? note.length : static_cast<std::int64_t>(0.02 * backendRate());
    if (drag.kind == RollDrag::Kind::Resize && isSelected(note.key))
        return std::max<std::int64_t>(length + drag.lengthDelta, 32);
    return std::max<std::int64_t>(length, 1);
}

int PianoRoll::displayArticulation(const logic::Note& note) const
{
    // 255 marks a note with no articulation of its own and is passed on as -1, together with its
    // analysis value.
    const int index = articulationIndex(note.lane, note.analysis, note.articulation == 255 ? -1 : note.articulation);
    if (drag.kind == RollDrag::Kind::Move && drag.moved && drag.articulationDrag && !drag.copy &&
        note.lane == drag.anchorLane && isSelected(note.key))
        return std::clamp(index + drag.articulationDelta, 0, subRowCount(note.lane) - 1);
    return index;
}

float PianoRoll::displayVelocityRaw(const logic::Note& note) const
{
    // Pending edits win over the stored velocity, so the lane follows the pointer before release
    // commits them.
    for (const auto& [key, velocity] : drag.velocityEdits)
        if (key == note.key)
            return velocity;
    return note.velocity;
}

float PianoRoll::laneOffset(int lane) const
{
    return core::isLane(lane) ? sliders[lane]->valueNow() : 0.0f;
}

float PianoRoll::displayedVelocity(const logic::Note& note) const
{
    // Offset and velocity are rounded separately, as in `dragVelocity`, so both agree on the shown
    // value: 0.9 gives 114, and an offset of 10 makes it 124.
    return static_cast<float>(std::clamp<long>(std::lround(laneOffset(note.lane)) +
                                                   std::lround(displayVelocityRaw(note) * 127.0f),
                                               1, 127));
}

bool PianoRoll::velocityShows(const logic::Note& note) const
{
    // The lane filter counts only when there are several rows to choose from.
    return rollRows.lanes().size() <= 1 || (core::isLane(note.lane) && velocityFilter[note.lane]);
}

juce::Rectangle<float> PianoRoll::noteRect(const logic::Note& note) const
{
    const auto row = rowOfLane(note.lane);
    if (!row)
        return {};
    const auto band =
        bandOf(*row, articulationIndex(note.lane, note.analysis, note.articulation == 255 ? -1 : note.articulation));
    const std::int64_t length = note.length > 0 ? note.length : static_cast<std::int64_t>(0.02 * backendRate());
    const float width = std::max(static_cast<float>(std::max<std::int64_t>(length, 1) / view.samplesPerPixel),
                                 static_cast<float>(shortestNotePx));
    return {xOf(note.position), band.getY(), width, band.getHeight()};
}

juce::Rectangle<float> PianoRoll::displayRect(const logic::Note& note) const
{
    if (rollRows.lanes().empty())
        return {};
    const int row = displayRow(note);
    const int lane = rollRows.lanes()[static_cast<std::size_t>(row)];
    // The articulation applies only within the note's own lane; dragged over another lane, the
    // note shows at index 0.
    const auto band = bandOf(row, lane == note.lane ? displayArticulation(note) : 0);
    const float width = std::max(static_cast<float>(displayLength(note) / view.samplesPerPixel),
                                 static_cast<float>(shortestNotePx));
    return {xOf(displayPosition(note)), band.getY(), width, band.getHeight()};
}

std::optional<std::pair<std::size_t, PianoRoll::NotePart>> PianoRoll::hitTestNote(juce::Point<float> point) const
{
    const auto row = rowAt(point.y);
    if (!row)
        return std::nullopt;
    const int lane = rollRows.lanes()[static_cast<std::size_t>(*row)];
    std::optional<std::pair<std::size_t, NotePart>> hit;
    // The loop runs to the end, so where notes overlap the last one in `notes` wins.
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].lane != lane)
            continue;
        const auto r = noteRect(notes[i]);
        if (point.y < r.getY() || point.y >= r.getBottom() || point.x < r.getX() || point.x >= r.getRight())
            continue;
        // The last 6 px resize, but only on notes at least 16 px wide; a narrower one can still be
        // grabbed to move.
        const bool resize = r.getWidth() >= 16.0f && point.x >= r.getRight() - 6.0f;
        hit = std::pair{i, resize ? NotePart::Resize : NotePart::Body};
    }
    return hit;
}

juce::String PianoRoll::laneLabel(int lane) const
{
    if (singleDrum)
        return "DRUM";
    const auto name = core::laneNames[static_cast<std::size_t>(std::clamp(lane, 0, core::laneCount - 1))];
    return juce::String(name.data(), name.size()).toUpperCase();
}

// The row must be valid. Each tag tells `pressKeyColumn` what the label edits: an articulation
// index, 254 for all articulations of a closed lane, or 255 for the lane's single note.
std::vector<PianoRoll::LabelItem> PianoRoll::labelItems(int row) const
{
    std::vector<LabelItem> items;
    const int lane = rollRows.lanes()[static_cast<std::size_t>(row)];
    const bool articulated = isArticulated(lane);
    const int x = layout.keys.getX() + (articulated ? 22 : 12);
    // In a column 150 px wide a label gets 72 px, or 62 in an articulated lane, whose text starts
    // further right to leave room for the expander.
    const int limit = std::max(std::max(layout.keys.getWidth() - 78, 0) - (articulated ? 10 : 0), 0);
    const auto item = [&](int ix, int iy, int itemLimit, juce::String text, int tag) {
        const float width = textWidth(text, noteLabelType);
        items.push_back({{ix, iy, std::min(static_cast<int>(std::ceil(width)) + 12, itemLimit), 12}, text, width, tag});
    };
    const int top = rowTop(row), height = rowHeight(row);
    if (isExpanded(lane)) {
        const int n = subRowCount(lane);
        for (int k = 0; k < n; ++k) {
            const auto [subTop, subBottom] = logic::subRowSpan(static_cast<float>(top), static_cast<float>(height),
                                                               expandedHeaderHeight, n, k);
            const int middle = static_cast<int>((subTop + subBottom) / 2.0f);
            // A sub-row under 24 px centres the 12 px label; a taller one puts it below the
            // middle.
            item(x + 2, subBottom - subTop >= 24.0f ? middle : middle - 6, std::max(limit - 2, 0),
                 logic::noteLabel(noteMap.articulationNote(lane, k)), k);
        }
    } else if (articulated) {
        juce::StringArray numbers;
        for (int k = 0; k < subRowCount(lane); ++k)
            numbers.add(juce::String(noteMap.articulationNote(lane, k)));
        item(x, top + height / 2 + 1, limit, numbers.joinIntoString("/"), 254);
    } else {
        item(x, top + height / 2 + 1, limit, logic::noteLabel(laneNotes[static_cast<std::size_t>(lane)]), 255);
    }
    return items;
}

// ---- layout ----

} // namespace bt6::ui::midiview
