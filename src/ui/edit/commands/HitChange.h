#pragma once

#include "ui/edit/backend/EditBackend.h"
#include "ui/edit/commands/HitEditCmd.h"
#include "ui/edit/model/LaneHit.h"

namespace bt6::ui::edit {

/// Works out which edits give hits the wanted properties, and performs them as one command. A detected hit gets one
/// edit for each property; a hit that was added by hand is its edit, and is replaced by another.
class HitChange {
public:
    HitChange(EditViewModel&, const char* stepName);

    void add(HitKey, float velocity);
    void remove(const logic::LaneHit&);
    void removeExactly(HitKey);
    void takeOut(const map::HitEdit&);

    /// Shifts the hit, sets its velocity, or both. Returns its key afterwards.
    HitKey alter(const logic::LaneHit&, std::int64_t shift, std::optional<float> velocity);

    /// A hi-hat or tom class, or -1 for the automatic one.
    void chooseDrum(const logic::LaneHit&, int drumClass);
    /// Pins the hit to a sample of its lane's set, from 1; 0 hands the choice back to the lane. A hit added by hand
    /// is never pinned.
    void pinSample(const logic::LaneHit&, int sampleNumber);

    /// The change was chosen by how the hits sound, so it must not be undone or redone on another analysis of them.
    void holdOnlyOnThisMap();
    /// Where the hits move to another lane, the change goes with this one.
    void followHit(HitKey);
    /// The command's own name, under the step's.
    void nameCommand(std::string);

    /// False when there is nothing to do, or it was refused.
    bool perform(std::vector<HitKey> selectionAfter = {}, bool newStep = true);

private:
    const map::HitEdit* lastEdit(map::HitEditKind, HitKey) const;
    map::HitEdit& put(map::HitEditKind, HitKey);
    map::HitEdit& replace(map::HitEditKind, HitKey);
    map::HitEdit& replaceAdded(HitKey from, HitKey to);
    HitKey keyOfMove(HitKey) const;
    HitKey firstFreeKey(HitKey own, std::int64_t position) const;

    EditViewModel& model;
    const char* stepName;
    /// The plan points into the map's edits.
    const EditBackend::ReadLock reading;
    std::unique_ptr<cmds::HitEditCmd> command;
};

} // namespace bt6::ui::edit
