/*
 * Turns the user's changes into HitEdit records on the active map and takes them back by id. The
 * edit makers all end in append, which stores the edit with a fingerprint, ties it to its source
 * audio and rebuilds the plan if the playing map changed. Reverting an edit that has a source
 * leaves a memo, and a later edit of the same kind, lane and place uses that memo up, so that a
 * redo lands where the audio lies now.
 */
#include "map/edits/HitEditor.h"

#include "map/hits/LaneFingerprint.h"

#include <utility>

namespace bt6::map {
namespace {

// Beyond this the oldest memo goes, and a redo without its memo is stamped like a new edit.
constexpr std::size_t maxMemos = 256;

// The range test comes before the narrowing, for a cast of 256 would give 0 and pass for a real
// choice.
std::uint8_t articulationOf(int choice) noexcept
{
    return choice >= 0 && choice <= HitEdit::lastArticulation ? static_cast<std::uint8_t>(choice)
                                                              : HitEdit::noArticulation;
}

} // namespace

std::uint64_t HitEditor::fingerprintAt(int lane, std::int64_t position) const noexcept
{
    return laneFingerprint(store.features(activeBank()).columnView(lane), position, store.sessionRate,
                           store.decimation);
}

std::uint32_t HitEditor::removeHitEdit(int lane, std::int64_t position)
{
    return append(lane, position, {.kind = HitEditKind::Remove});
}

std::uint32_t HitEditor::removeExactHitEdit(int lane, std::int64_t position)
{
    return append(lane, position, {.kind = HitEditKind::RemoveExact});
}

std::uint32_t HitEditor::addHitEdit(int lane, std::int64_t position, float velocity, std::int64_t noteLength,
                                    float estimate, int choice)
{
    return append(lane, position,
                  {.kind = HitEditKind::Add,
                   .value = std::max<std::int64_t>(noteLength, 0),
                   .amount = velocity,
                   .articulation = articulationOf(choice),
                   .openness = HitEdit::isOpenness(estimate) ? estimate : HitEdit::noOpenness});
}

std::uint32_t HitEditor::moveHitEdit(int lane, std::int64_t position, std::int64_t shift)
{
    return append(lane, position, {.kind = HitEditKind::Move, .value = shift});
}

std::uint32_t HitEditor::velocityHitEdit(int lane, std::int64_t position, float velocity)
{
    return append(lane, position, {.kind = HitEditKind::Velocity, .amount = velocity});
}

std::uint32_t HitEditor::choiceHitEdit(int lane, std::int64_t position, int sample, int choice)
{
    return append(lane, position, {.kind = HitEditKind::Choice, .value = sample, .articulation = articulationOf(choice)});
}

std::uint32_t HitEditor::noteLengthHitEdit(int lane, std::int64_t position, std::int64_t length)
{
    return append(lane, position, {.kind = HitEditKind::NoteLength, .value = std::max<std::int64_t>(length, 0)});
}

std::uint32_t HitEditor::append(int lane, std::int64_t position, HitEdit edit)
{
    // A lane out of range is stored as laneCount, one past the last; a bare cast would turn -1
    // into 255.
    edit.lane = static_cast<std::uint8_t>(core::isLane(lane) ? lane : core::laneCount);
    edit.position = position;
    edit.fingerprint = fingerprintAt(lane, position);

    const auto id = activeMap().appendEdit(edit);
    if (edit.kind == HitEditKind::Move && activeBank() == MapKind::Kit)
        store.reanchorEdits(MapKind::Kit);
    // Needs the new edit to be last in the list still, so nothing may append or reorder after
    // appendEdit. The rebuild waits, as stamping can change the position.
    stampNewEdit(activeMap().edits.back());
    rebuildIfPlaying();
    return id;
}

/// The undo history knows an edit by the position at which it was made, where its audio may no longer be.
void HitEditor::stampNewEdit(HitEdit& edit)
{
    // Searched from the newest, so the latest reversal wins. A memo with originalPosition 1000 and
    // position 5000 answers a redo at either place.
    const auto found = std::ranges::find_if(memos.rbegin(), memos.rend(), [&](const RevertedEditMemo& memo) {
        return memo.bank == activeBank() && memo.edit.lane == edit.lane && memo.edit.kind == edit.kind &&
               (memo.edit.originalPosition == edit.position || memo.edit.position == edit.position);
    });
    if (found == memos.rend()) {
        stampFromSegments(edit, layout.lastSegments(), true);
        return;
    }

    // Copied out, because the erase destroys the memo. The base of a reverse iterator lies one
    // past its element, hence std::prev.
    const auto [bank, reverted, windowOrigin] = *found;
    memos.erase(std::prev(found.base()));
    edit.sourceId = reverted.sourceId;
    edit.sourceTime = reverted.sourceTime;
    edit.segmentKey = reverted.segmentKey;
    edit.set(HitEdit::Detached, reverted.has(HitEdit::Detached));

    const auto times = engine::SegmentTimes::fromSegments(layout.lastSegments());
    if (relocate(edit, times) == Relocation::Moved && edit.modifiesHit()) {
        awaitRedetectedHit(edit, bank);
        // Keeps the distance from window start to hit: with windowOrigin 4800 and a reverted
        // position of 5000, a move to 7000 gives 6800.
        if (windowOrigin >= 0)
            restoreWindowOffset(activeMap(), edit.lane, edit.position, windowOrigin + edit.position - reverted.position);
    }
    store.reanchorEdits(bank);
}

bool HitEditor::revertEdits(std::span<const std::uint32_t> ids)
{
    // Memos come before the erase, while the edits are there to copy. Unknown ids are skipped, and
    // if nothing was erased the plan is left alone.
    auto& edits = activeMap().edits;
    for (const auto id : ids)
        if (const auto edit = std::ranges::find(edits, id, &HitEdit::id); edit != edits.end())
            rememberRevertedEdit(*edit);

    const std::set<std::uint32_t> unwanted(ids.begin(), ids.end());
    if (std::erase_if(edits, [&](const HitEdit& edit) { return unwanted.contains(edit.id); }) == 0)
        return false;
    rebuildIfPlaying();
    return true;
}

void HitEditor::rememberRevertedEdit(const HitEdit& edit)
{
    // Without a source there is nothing to follow, so a redo can be stamped afresh.
    if (edit.sourceId == 0)
        return;
    if (memos.size() == maxMemos)
        memos.pop_front();
    memos.push_back({activeBank(), edit, editedWindowStart(activeMap(), edit)});
}

void HitEditor::rebuildIfPlaying()
{
    if (activeBank() == store.playingKind())
        plans.rebuildMap();
}

} // namespace bt6::map
