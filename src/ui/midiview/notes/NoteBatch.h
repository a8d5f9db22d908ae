#pragma once

#include "ui/edit/commands/HitEditCmd.h"

#include <memory>
#include <set>
#include <string>

namespace bt6::ui::edit {
class EditViewModel;
}

namespace bt6::ui::midiview::logic::cmds {

using edit::HitKey;

/// The note commands of one operation of the piano roll, gathered into one exchange of hit edits: undone, redone or
/// refused all together, and each edit keeps its id through that. Each command addresses one note; a note that is
/// addressed twice keeps its first command. Reads the model's map as it is, so build and commit in one go.
/// Message thread.
class NoteBatch {
public:
    explicit NoteBatch(edit::EditViewModel&);

    /// A new note, with its articulation or -1.
    void addNote(HitKey, float velocity, std::int64_t length, int articulation);

    /// Deletes an added note, with its mutes. False when it has no add edit.
    bool removeAdded(HitKey);

    /// Replaces an added note by one at `to`, which may lie on another lane; its mute goes with it. The articulation
    /// stays on the same lane unless one is given; on another lane it is none.
    bool replaceAdded(HitKey from, HitKey to, float velocity, std::int64_t length, std::optional<int> articulation);

    /// Takes a detected note off its lane and adds it, without articulation, at `to`.
    void relaneDetected(HitKey from, HitKey to, float velocity, std::int64_t length);

    /// Takes back the latest removal or mute at exactly the key. False when there is none.
    bool unmute(HitKey);

    /// Mutes a detected note; the detected hits within reach of it fall silent with it.
    void removeDetected(HitKey);

    /// A detected note's own edits, folded into the one of that kind that it has.
    void moveDetected(HitKey, std::int64_t shift);
    void setDetectedVelocity(HitKey, float velocity);
    void setDetectedLength(HitKey, std::int64_t length);
    void chooseDetectedArticulation(HitKey, int articulation);

    /// Notes with a command.
    int count() const noexcept { return static_cast<int>(touched.size()); }
    bool empty() const noexcept { return command->empty(); }

    /// Shown in the history as `stepText`; `selectAfter` is the primary selection that redoing it restores. False
    /// when it was empty or refused.
    bool commit(const std::string& stepText, std::optional<HitKey> selectAfter = std::nullopt);

private:
    bool claim(HitKey);
    const map::HitEdit* lastEdit(map::HitEditKind, HitKey) const;
    const map::HitEdit* addEditOf(HitKey) const;
    void takeOut(const map::HitEdit&);
    void takeOutMutes(HitKey);
    map::HitEdit& put(map::HitEditKind, HitKey);
    map::HitEdit& fold(map::HitEditKind, HitKey);

    edit::EditViewModel& model;
    std::unique_ptr<edit::cmds::HitEditCmd> command;
    std::set<HitKey> touched;
    std::set<std::uint32_t> leaving;
};

/// A batch's history text: the one for a single note, or the prefix, the count and " notes".
std::string batchText(int notes, const char* single, const char* prefix);

} // namespace bt6::ui::midiview::logic::cmds
