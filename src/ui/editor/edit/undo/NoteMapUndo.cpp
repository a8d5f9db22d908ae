/*
 * Records edits of the note map, together with the tom fit switch, and edits of the tempo as undo
 * steps. NoteMapUndo takes a snapshot before an edit and another at commit; a MapAction built from
 * the two merges their difference into whatever the map is at the time of an undo or redo. Fields
 * that belong to an input mode go to that mode's parked settings when another mode is active.
 * Tempo steps are independent and just set one of two values.
 */
#include "ui/editor/edit/undo/NoteMapUndo.h"

#include "midi/time/Tempo.h"
#include "processor/Loadout.h"
#include "processor/toms/TomSplitFitter.h"
#include "ui/editor/edit/undo/ChangedFields.h"

namespace bt6::ui::midiview {
namespace {

constexpr auto tomsFitId = "toms.art.fit";

class TempoAction final : public juce::UndoableAction {
public:
    TempoAction(double from, double to, std::function<void(double)> setter)
        : oldBpm(from), newBpm(to), apply(std::move(setter))
    {}

    bool perform() override { return set(newBpm); }
    bool undo() override { return set(oldBpm); }

private:
    bool set(double bpm) const
    {
        apply(bpm);
        return true;
    }

    const double oldBpm, newBpm;
    const std::function<void(double)> apply;
};

/// The fields that all input modes share.
void takeChangedNotes(midi::NoteMap& current, const midi::NoteMap& from, const midi::NoteMap& to)
{
    using midi::LaneNote, midi::NoteMap;
    editor::takeChangedFields(current, from, to, &NoteMap::preset, &NoteMap::hatCcOn, &NoteMap::hatCc,
                              &NoteMap::hatCcInverted, &NoteMap::tomNotes, &NoteMap::hatNotes);
    // A step that changed a lane's note from 38 to 40 puts 38 back on undo, and a channel set
    // since then stays.
    for (int lane = 0; lane < core::laneCount; ++lane)
        editor::takeChangedFields(current.lanes[lane], from.lanes[lane], to.lanes[lane], &LaneNote::note,
                                  &LaneNote::channel);
}

/// Calls `visit(parameterId, fields...)` for what each input mode has of its own.
void forEachModeField(auto visit, auto&... maps)
{
    // The packs expand in parallel, so visit gets the fields in the order of the maps that were
    // passed: current, from, to. The ids count splits from 1, the arrays from 0.
    visit("toms.art.auto", maps.tomAuto...);
    visit("hat.art.auto", maps.hatAuto...);
    visit("toms.split1", maps.tomSplits[0]...);
    visit("toms.split2", maps.tomSplits[1]...);
    visit("toms.split3", maps.tomSplits[2]...);
    visit("hat.split1", maps.hatSplits[0]...);
    visit("hat.split2", maps.hatSplits[1]...);
}

} // namespace

/// The change has been made by the time that it is recorded.
class NoteMapUndo::MapAction final : public juce::UndoableAction {
public:
    MapAction(const NoteMapUndo& owner, Snapshot from, Snapshot to)
        : loadout(owner.loadout), parked(owner.host.modeContext.get()),
          modeKey(parked != nullptr ? parked->currentModeKey() : 0), afterApply(owner.afterApply),
          before(std::move(from)), after(std::move(to))
    {}

    // The edit is already in place when it is recorded, so the first perform only clears the flag;
    // a redo applies it.
    bool perform() override { return std::exchange(isFirst, false) || apply(before, after); }
    bool undo() override { return apply(after, before); }

private:
    bool apply(const Snapshot& from, const Snapshot& to) const
    {
        const juce::ScopedLock lock(loadout.context.stateLock);
        const bool modeIsParked = parked != nullptr && parked->currentModeKey() != modeKey;
        // The current fields belong to the active mode. When that is not the mode of the edit, a
        // changed value goes to the parked store and the current field stays untouched.
        const auto take = [&](const char* id, auto& field, auto old, auto value) {
            if (old != value && modeIsParked)
                parked->setParkedParameter(modeKey, id, static_cast<float>(value));
            else
                editor::takeIfChanged(field, old, value);
        };

        auto current = loadout.context.retainedState.noteMap;
        takeChangedNotes(current.map, from.state.map, to.state.map);
        editor::takeIfChanged(current.clipOneTrack, from.state.clipOneTrack, to.state.clipOneTrack);
        forEachModeField(take, current.map, from.state.map, to.state.map);
        loadout.sync.setNoteMap(current);

        bool tomsFit = loadout.tomFitter.isOn();
        take(tomsFitId, tomsFit, from.tomsFit, to.tomsFit);
        params::setBoolIfChanged(loadout.context.parameters, tomsFitId, tomsFit);

        if (afterApply)
            afterApply();
        return true;
    }

    Loadout& loadout;
    shell::ParkedRecords* const parked;
    const int modeKey;
    const std::function<void()> afterApply;
    const Snapshot before, after;
    bool isFirst = true;
};

midi::NoteMapState NoteMapUndo::read() const
{
    const juce::ScopedLock lock(loadout.context.stateLock);
    return loadout.context.retainedState.noteMap;
}

NoteMapUndo::Snapshot NoteMapUndo::snapshot() const
{
    return {read(), loadout.tomFitter.isOn()};
}

void NoteMapUndo::begin()
{
    if (!gestureStart)
        gestureStart = snapshot();
}

void NoteMapUndo::set(const midi::NoteMapState& state)
{
    const juce::ScopedLock lock(loadout.context.stateLock);
    // Read before begin fills gestureStart. A lone edit commits at once; one inside a gesture
    // waits for the gesture's commit.
    const bool inGesture = gestureStart.has_value();
    begin();
    loadout.sync.setNoteMap(state);
    if (!inGesture)
        commit();
}

void NoteMapUndo::commit()
{
    // Emptying gestureStart ends the gesture first, so onMapEdited finds no edit in progress. A
    // commit without a begin makes no step.
    const auto before = std::exchange(gestureStart, std::nullopt);
    const auto after = snapshot();
    if (!before || before->state == after.state)
        return;

    host.record("MIDI map", std::make_unique<MapAction>(*this, *before, after));
    // Runs before the new transaction begins, otherwise what it records would become a separate
    // step.
    if (onMapEdited)
        onMapEdited(before->state, after.state);
    host.history.beginNewTransaction();
}

void changeTempo(shell::UndoHost& undoHost, double oldBpm, double newBpm, std::function<void(double)> apply)
{
    // Compares the limited value: at the top of the range, a still higher tempo changes nothing
    // and makes no step.
    if (!std::isfinite(newBpm) || !apply || midi::sanitizeTempo(newBpm) == oldBpm)
        return;
    undoHost.record("Change tempo",
                    std::make_unique<TempoAction>(oldBpm, midi::sanitizeTempo(newBpm), std::move(apply)));
    undoHost.history.beginNewTransaction();
}

} // namespace bt6::ui::midiview
