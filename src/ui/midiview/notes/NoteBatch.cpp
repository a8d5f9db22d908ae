/*
 * Turns note operations into one exchange of hit edits: `takenOut` lists the edits that leave the
 * map and `putIn` those that enter it. Operations look up the note's present edits in the model's
 * map and record their change in the command, so the map keeps its old state until `commit`.
 * `touched` holds the addressed keys and supplies the count for the history text, while `leaving`
 * holds the ids of edits already taken out. `commit` hands the command to the model, so it comes
 * last and ends the batch.
 */
#include "ui/midiview/notes/NoteBatch.h"

#include "ui/edit/EditViewModel.h"

namespace bt6::ui::midiview::logic::cmds {
namespace {

using map::HitEdit;
using enum map::HitEditKind;

/// The host may have moved the edit since it was made.
bool addresses(const HitEdit& edit, HitKey key) noexcept
{
    return edit.lane == key.lane && (edit.position == key.position || edit.originalPosition == key.position);
}

/// A mute of an added note stands on its own, anchored to no detected hit.
bool mutesAdded(const HitEdit& edit, HitKey key) noexcept
{
    return edit.kind == RemoveExact && !edit.anchorMissing && edit.anchor == map::noPosition && addresses(edit, key);
}

std::uint8_t articulationByte(int articulation) noexcept
{
    // Values out of range, such as the -1 that callers pass for none, become the byte for none
    // instead of wrapping round in the cast.
    return articulation < 0 || articulation > HitEdit::lastArticulation ? HitEdit::noArticulation
                                                                          : static_cast<std::uint8_t>(articulation);
}

} // namespace

NoteBatch::NoteBatch(edit::EditViewModel& viewModel)
    : model(viewModel), command(std::make_unique<edit::cmds::HitEditCmd>("Edit notes"))
{}

bool NoteBatch::claim(HitKey key)
{
    return touched.insert(key).second;
}

void NoteBatch::addNote(HitKey key, float velocity, std::int64_t length, int articulation)
{
    // The claimed key is the new note's own, so a second note at the same key in this batch is
    // dropped.
    if (!claim(key))
        return;
    auto& added = put(Add, key);
    // An add edit keeps its velocity in `amount` and its length in `value`, where 0 stands for the
    // default length.
    added.amount = velocity;
    added.value = std::max<std::int64_t>(length, 0);
    added.openness = model.backend().estimateArticulation(key.lane, key.position);
    added.articulation = articulationByte(articulation);
}

bool NoteBatch::removeAdded(HitKey key)
{
    const auto* added = addEditOf(key);
    // The look-up comes before the claim, so a key without an add edit is not counted as touched.
    if (added == nullptr || !claim(key))
        return false;
    takeOut(*added);
    takeOutMutes(key);
    return true;
}

bool NoteBatch::replaceAdded(HitKey from, HitKey to, float velocity, std::int64_t length,
                             std::optional<int> articulation)
{
    const auto* added = addEditOf(from);
    if (added == nullptr || !claim(from))
        return false;

    // Copied from the old edit so that fields not set below carry over to the new one.
    HitEdit replacement = *added;
    takeOut(*added);
    // Measured after the add edit was taken out, so growth from here on can only come from its
    // mutes.
    const auto mutesBefore = command->takenOut.size();
    takeOutMutes(from);
    const bool wasMuted = command->takenOut.size() > mutesBefore;

    // The copy still bears the id of the edit that leaves; resetting it keeps the two apart.
    replacement.id = 0;
    replacement.lane = static_cast<std::uint8_t>(to.lane);
    replacement.position = to.position;
    replacement.amount = velocity;
    replacement.value = std::max<std::int64_t>(length, 0);
    if (to != from)
        replacement.openness = model.backend().estimateArticulation(to.lane, to.position);
    if (articulation)
        replacement.articulation = articulationByte(*articulation);
    else if (to.lane != from.lane)
        replacement.articulation = HitEdit::noArticulation;
    command->putIn.push_back(replacement);
    // The old mute addressed `from`, so without a new one at `to` a muted note would sound again
    // after its move.
    if (wasMuted)
        put(RemoveExact, to);
    return true;
}

void NoteBatch::relaneDetected(HitKey from, HitKey to, float velocity, std::int64_t length)
{
    if (!claim(from))
        return;
    // Only `from` is claimed, so this pair of edits counts as one note.
    put(Remove, from);
    auto& added = put(Add, to);
    added.amount = velocity;
    added.value = std::max<std::int64_t>(length, 0);
    added.openness = model.backend().estimateArticulation(to.lane, to.position);
}

bool NoteBatch::unmute(HitKey key)
{
    const auto& edits = model.backend().hitMap().edits;
    // Searched from the end, so that of several mutes at the key the latest one goes.
    const auto found = std::find_if(edits.rbegin(), edits.rend(), [key](const HitEdit& edit) {
        return (edit.kind == Remove || edit.kind == RemoveExact) && edit.lane == key.lane && edit.position == key.position;
    });
    if (found == edits.rend() || !claim(key))
        return false;
    takeOut(*found);
    return true;
}

void NoteBatch::removeDetected(HitKey key)
{
    if (claim(key))
        put(Remove, key);
}

void NoteBatch::moveDetected(HitKey key, std::int64_t shift)
{
    // A move that found its hit again after a new detection still counts from where it was made.
    const auto& edits = model.backend().hitMap().edits;
    HitKey moveKey = key;
    for (const auto& edit : edits)
        if (edit.kind == Move && edit.lane == key.lane && !edit.anchorMissing && edit.anchor == key.position)
            moveKey = {edit.lane, edit.position};
    // The result is ignored because one note may take both a move and an articulation choice in
    // the same batch.
    claim(key);
    // Shifts add up: a note already moved by 300 samples and now by -100 gets a single move of
    // 200.
    fold(Move, moveKey).value += shift;
}

void NoteBatch::setDetectedVelocity(HitKey key, float velocity)
{
    claim(key);
    fold(Velocity, key).amount = velocity;
}

void NoteBatch::setDetectedLength(HitKey key, std::int64_t length)
{
    claim(key);
    fold(NoteLength, key).value = std::max<std::int64_t>(length, 0);
}

void NoteBatch::chooseDetectedArticulation(HitKey key, int articulation)
{
    claim(key);
    auto& choice = fold(Choice, key);
    choice.articulation = articulationByte(articulation);
    choice.value = 0;
}

bool NoteBatch::commit(const std::string& stepText, std::optional<HitKey> selectAfter)
{
    if (command->empty())
        return false;
    command->title = stepText;
    if (selectAfter)
        command->selectionAfter = {*selectAfter};
    // The command is given away here, so `empty` and the note operations must not be called on
    // this batch afterwards.
    return model.perform(std::move(command), true, stepText.c_str());
}

const HitEdit* NoteBatch::lastEdit(map::HitEditKind kind, HitKey key) const
{
    const auto& edits = model.backend().hitMap().edits;
    const auto found = std::find_if(edits.rbegin(), edits.rend(), [=](const HitEdit& edit) {
        return edit.kind == kind && edit.lane == key.lane && edit.position == key.position;
    });
    // Points into the map's own list, so it is good only until that list changes.
    return found != edits.rend() ? &*found : nullptr;
}

const HitEdit* NoteBatch::addEditOf(HitKey key) const
{
    if (const auto* exact = lastEdit(Add, key))
        return exact;
    // One that was anchored again elsewhere.
    const auto& edits = model.backend().hitMap().edits;
    const auto found = std::find_if(edits.rbegin(), edits.rend(), [=](const HitEdit& edit) {
        return edit.kind == Add && edit.lane == key.lane && edit.anchor == key.position && edit.anchor != edit.position;
    });
    return found != edits.rend() ? &*found : nullptr;
}

void NoteBatch::takeOut(const HitEdit& edit)
{
    // An edit that is reached twice, by its key and as a mute, say, is still listed once.
    if (leaving.insert(edit.id).second)
        command->takenOut.push_back(edit);
}

void NoteBatch::takeOutMutes(HitKey key)
{
    for (const auto& edit : model.backend().hitMap().edits)
        if (mutesAdded(edit, key))
            takeOut(edit);
}

HitEdit& NoteBatch::put(map::HitEditKind kind, HitKey key)
{
    // The reference leads into `putIn`, so callers finish filling it in before they put another
    // edit.
    return command->putIn.emplace_back(
        HitEdit{.kind = kind, .lane = static_cast<std::uint8_t>(key.lane), .position = key.position});
}

/// The new edit starts with the values of the one that it replaces.
HitEdit& NoteBatch::fold(map::HitEditKind kind, HitKey key)
{
    const auto* prior = lastEdit(kind, key);
    auto& edit = put(kind, key);
    // A prior edit that is already leaving has passed on its values; copying them again would
    // count an old shift twice.
    if (prior != nullptr && !leaving.contains(prior->id)) {
        edit = *prior;
        edit.id = 0;
        takeOut(*prior);
    }
    return edit;
}

std::string batchText(int notes, const char* single, const char* prefix)
{
    // With the prefix "Delete ", one note gives the single text and three give "Delete 3 notes".
    return notes == 1 ? std::string(single) : prefix + std::to_string(notes) + " notes";
}

} // namespace bt6::ui::midiview::logic::cmds
