/*
 * Carries out the piano roll's note operations on the edit model and keeps the selection and the
 * clipboard that they work on. Most operations look up notes by key, gather their changes in a
 * `NoteBatch`, commit it as one history step and then pass the selection on to the model. The
 * wrappers for the selection build a list of requests and leave the rules to `moveNotes`,
 * `setLengths` and `setVelocities`. Quantizing is split up: `makeQuantizeJob` takes a snapshot,
 * `quantizeStep` is called until it returns false, and `finishQuantize` commits, provided that
 * neither the model nor the selection has changed since.
 */
#include "ui/midiview/notes/NoteEditor.h"

#include "ui/edit/EditViewModel.h"
#include "ui/midiview/logic/GridDivision.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::midiview::logic {
namespace {

// Bounds the search for a free key: at 44.1 kHz, 4096 samples reach about 93 ms past the wanted
// position.
constexpr int freeKeyTries = 4096;
// Keys handled per call of `quantizeStep`, which limits how long one call holds the read lock.
constexpr int quantizeStepKeys = 128;
constexpr std::int64_t shortestLength = 32;
// The lowest MIDI velocity that still counts as a note-on, since 0 means note-off.
constexpr float lowestVelocity = 1.0f / 127.0f;

// The key is the note's address in the map and `position` is where it sounds. The two can differ,
// so edits go by the key and musical arithmetic by the position.
Note noteOf(const edit::LaneHit& hit)
{
    return {.key = hit.key,
            .lane = hit.key.lane,
            .position = hit.position,
            .velocity = hit.velocity,
            .length = hit.noteLength,
            .analysis = hit.level >= 0.0f ? hit.level : -1.0f,
            .articulation = hit.articulation,
            .muted = static_cast<std::uint8_t>(hit.removed),
            .added = static_cast<std::uint8_t>(hit.added)};
}

float clampVelocity(float velocity) noexcept
{
    return std::clamp(velocity, lowestVelocity, 1.0f);
}

std::int64_t lengthOf(std::int64_t requested) noexcept
{
    // Zero and below ask for the default length and stay 0, while a real length is raised to the
    // shortest: 10 becomes 32, and 500 stays 500.
    return requested <= 0 ? 0 : std::max(requested, shortestLength);
}

} // namespace

// Puts the lane in the top 8 bits and the position in the lower 56, so lane 2 at position 5 gives
// 0x0200000000000005. The mask keeps the sign bits of a negative position out of the lane. Keys
// stay distinct as long as lanes fit in 8 bits and positions in 56.
std::uint64_t packedKey(HitKey key) noexcept
{
    return static_cast<std::uint64_t>(key.lane) << 56 |
           (static_cast<std::uint64_t>(key.position) & 0x00FF'FFFF'FFFF'FFFFull);
}

NoteEditor::NoteEditor(edit::EditViewModel& viewModel) : model(viewModel) {}

std::vector<Note> NoteEditor::notesOnLanes(std::span<const int> lanes) const
{
    std::vector<Note> notes;
    for (const int lane : lanes)
        if (core::isLane(lane))
            for (const auto& hit : model.laneHits(lane))
                notes.push_back(noteOf(hit));
    return notes;
}

std::optional<Note> NoteEditor::noteAt(HitKey key) const
{
    if (!core::isLane(key.lane))
        return std::nullopt;
    const auto* hit = model.hitAt(key);
    return hit != nullptr ? std::optional(noteOf(*hit)) : std::nullopt;
}

void NoteEditor::select(HitKey key, bool additive)
{
    // Erasing the key before it is appended avoids a duplicate and makes it the last one, which is
    // the primary selection.
    if (additive)
        std::erase(selected, key);
    else
        selected.clear();
    selected.push_back(key);
    syncSelectionToModel();
}

// Changes only the list here; the model's own selection stays as it was until something calls
// `syncSelectionToModel`.
void NoteEditor::setSelection(std::vector<HitKey> keys)
{
    selected = std::move(keys);
}

bool NoteEditor::pruneSelection(std::span<const int> lanes)
{
    const auto before = selected.size();
    // A key goes when its lane is not among those given or when the model no longer has a note for
    // it.
    std::erase_if(selected, [&](HitKey key) {
        return std::ranges::find(lanes, key.lane) == lanes.end() || !noteAt(key);
    });
    // With nothing removed, the model is left alone and listeners get no needless notification.
    if (selected.size() == before)
        return false;
    syncSelectionToModel();
    return true;
}

void NoteEditor::syncSelectionToModel()
{
    // The model holds a single primary selection, so it gets the last key of the list, or none
    // when the list is empty.
    model.setSelection(selected.empty() ? std::nullopt : std::optional(selected.back()));
    model.notifyChanged();
}

// Muted notes are selected too, and the last note of the last lane becomes the primary one.
void NoteEditor::selectAll(std::span<const int> lanes)
{
    selected.clear();
    for (const auto& note : notesOnLanes(lanes))
        selected.push_back(note.key);
    syncSelectionToModel();
}

std::vector<HitKey> NoteEditor::unmutedKeysOnLanes(std::span<const int> lanes) const
{
    std::vector<HitKey> keys;
    for (const auto& note : notesOnLanes(lanes))
        if (!note.muted)
            keys.push_back(note.key);
    return keys;
}

SelectionSpan NoteEditor::selectionSpan() const
{
    SelectionSpan span;
    for (const auto key : selected) {
        const auto note = noteAt(key);
        if (!note)
            continue;
        // A stored length of 0 means the default, so the note's end is reckoned with 882 samples
        // at 44.1 kHz.
        const auto end = note->position + (note->length > 0 ? note->length : defaultLength());
        span.start = span.valid ? std::min(span.start, note->position) : note->position;
        span.end = span.valid ? std::max(span.end, end) : end;
        span.valid = true;
    }
    return span;
}

std::optional<HitKey> NoteEditor::addNote(int lane, std::int64_t position, float velocity, std::int64_t length)
{
    if (!core::isLane(lane))
        return std::nullopt;
    // Held until the method returns, so that the key search and the commit both run under it.
    const auto reading = model.backend().lockReads();
    const auto key = findFreeKey(lane, position, {});
    if (!key)
        return std::nullopt;
    cmds::NoteBatch batch(model);
    batch.addNote(*key, clampVelocity(velocity), std::max<std::int64_t>(length, 0), -1);
    batch.commit("Add note");
    // The note may have landed later than `position`, so it is the key found that is selected.
    select(*key, false);
    return key;
}

int NoteEditor::deleteNotes(std::span<const HitKey> keys)
{
    const auto reading = model.backend().lockReads();
    cmds::NoteBatch batch(model);
    for (const auto key : keys) {
        const auto note = noteAt(key);
        if (!note)
            continue;
        // An added note loses its add edit whether it is muted or not. A detected note can only be
        // muted, and one that is muted already needs nothing.
        if (note->added)
            batch.removeAdded(key);
        else if (!note->muted)
            batch.removeDetected(key);
    }
    const int changed = batch.count();
    // Returns before the selection is cleared, so a call that changes nothing keeps it.
    if (changed == 0)
        return 0;
    batch.commit(cmds::batchText(changed, "Delete note", "Delete "));
    selected.clear();
    syncSelectionToModel();
    return changed;
}

int NoteEditor::toggleMute(std::span<const HitKey> keys)
{
    const auto reading = model.backend().lockReads();
    cmds::NoteBatch batch(model);
    std::vector<HitKey> deleted;
    for (const auto key : keys) {
        const auto note = noteAt(key);
        if (!note)
            continue;
        // Decided note by note, so a mixed selection swaps its states rather than taking on a
        // common one.
        if (note->muted)
            batch.unmute(key);
        else if (note->added && batch.removeAdded(key))
            deleted.push_back(key);
        else if (!note->added)
            batch.removeDetected(key);
    }
    const int changed = batch.count();
    if (changed == 0)
        return 0;
    batch.commit(cmds::batchText(changed, "Mute note", "Mute "));
    std::erase_if(selected, [&](HitKey key) { return std::ranges::find(deleted, key) != deleted.end(); });
    syncSelectionToModel();
    return changed;
}

// Moves or copies the entries as one history step and returns how many notes were affected.
// Entries are judged against the model as it was before the batch. Added notes get a new key,
// detected notes keep theirs on the same lane, and a change of lane turns a detected note into a
// mute and an added note. The new selection is built alongside and replaces the old one only when
// something was counted.
int NoteEditor::moveNotes(const MoveRequest& request)
{
    const auto reading = model.backend().lockReads();
    cmds::NoteBatch batch(model);
    // The model does not know of notes placed in this batch before the commit, so `placed` keeps
    // later ones off their keys.
    std::vector<HitKey> placed, nextSelection;
    int counted = 0;

    for (const auto& entry : request.entries) {
        const auto note = noteAt(entry.key);
        if (!note || !core::isLane(entry.targetLane))
            continue;
        // Clamped for each note on its own, so spacing can shrink at the start: notes at 100 and
        // 500 moved by -300 land at 0 and 200.
        const auto position = std::max<std::int64_t>(0, note->position + request.delta);
        const bool sameLane = entry.targetLane == note->lane;
        std::optional<int> override;
        if (sameLane)
            for (const auto& wanted : request.overrides)
                if (wanted.key == entry.key)
                    override = wanted.articulation;

        if (request.copy) {
            const auto key = findFreeKey(entry.targetLane, position, placed);
            // A copy that finds no free key is left out, and its original stays as it was.
            if (!key)
                continue;
            placed.push_back(*key);
            // A copy takes no articulation from its original; one that should keep it needs an
            // override.
            batch.addNote(*key, note->velocity, note->length, override.value_or(-1));
            nextSelection.push_back(*key);
            ++counted;
            continue;
        }

        // A note without articulation holds 255 while an override uses -1 for none, so the two are
        // brought to one scale before they are compared.
        const bool newArticulation = override && *override != (note->articulation == 255 ? -1 : note->articulation);
        if (note->added && (!sameLane || request.delta != 0)) {
            // The note's own key is passed as free, because the note leaves it in the same batch.
            const auto key = findFreeKey(entry.targetLane, position, placed, note->key);
            if (!key) {
                // With no free key the note stays put and selected but is not counted.
                nextSelection.push_back(note->key);
                continue;
            }
            placed.push_back(*key);
            batch.replaceAdded(note->key, *key, note->velocity, note->length,
                               newArticulation ? override : std::nullopt);
            nextSelection.push_back(*key);
            ++counted;
        } else if (!sameLane && note->muted) {
            // A muted detected note does not change lanes, since the note added on the other lane
            // would sound. It only stays selected.
            nextSelection.push_back(note->key);
        } else if (!sameLane) {
            const auto key = findFreeKey(entry.targetLane, position, placed);
            if (!key) {
                nextSelection.push_back(note->key);
                continue;
            }
            placed.push_back(*key);
            batch.relaneDetected(note->key, *key, note->velocity, note->length);
            nextSelection.push_back(*key);
            ++counted;
        } else {
            if (request.delta != 0 && !note->added)
                batch.moveDetected(note->key, position - note->position);
            if (newArticulation) {
                if (note->added)
                    batch.replaceAdded(note->key, note->key, note->velocity, note->length, override);
                else
                    batch.chooseDetectedArticulation(note->key, *override);
            }
            // A note that is both moved and given an articulation still counts once.
            counted += request.delta != 0 || newArticulation;
            nextSelection.push_back(note->key);
        }
    }

    if (counted == 0)
        return 0;
    batch.commit(request.copy ? cmds::batchText(counted, "Copy note", "Copy ")
                              : cmds::batchText(counted, "Move note", "Move "));
    selected = std::move(nextSelection);
    syncSelectionToModel();
    return counted;
}

int NoteEditor::setLengths(std::span<const std::pair<HitKey, std::int64_t>> lengths)
{
    const auto reading = model.backend().lockReads();
    cmds::NoteBatch batch(model);
    for (const auto& [key, requested] : lengths) {
        const auto note = noteAt(key);
        const auto length = lengthOf(requested);
        // Notes that already have the length are passed over, so they neither enter the history
        // nor raise the count.
        if (!note || note->length == length)
            continue;
        if (note->added)
            batch.replaceAdded(key, key, note->velocity, length, std::nullopt);
        else
            batch.setDetectedLength(key, length);
    }
    const int changed = batch.count();
    // With no changes the batch is empty and `commit` returns without making a history step.
    batch.commit(cmds::batchText(changed, "Note length", "Length of "));
    syncSelectionToModel();
    return changed;
}

int NoteEditor::setVelocities(std::span<const std::pair<HitKey, float>> velocities)
{
    const auto reading = model.backend().lockReads();
    cmds::NoteBatch batch(model);
    for (const auto& [key, requested] : velocities) {
        const auto note = noteAt(key);
        const float velocity = clampVelocity(requested);
        // Changes of less than half a MIDI step are ignored: from 0.500 to 0.503 nothing happens,
        // while 0.508 is applied.
        if (!note || std::abs(note->velocity - velocity) < 0.5f / 127.0f)
            continue;
        if (note->added)
            batch.replaceAdded(key, key, velocity, note->length, std::nullopt);
        else
            batch.setDetectedVelocity(key, velocity);
    }
    const int changed = batch.count();
    batch.commit(cmds::batchText(changed, "Note velocity", "Velocity of "));
    syncSelectionToModel();
    return changed;
}

int NoteEditor::copySelection()
{
    // Emptied first, so copying with nothing usable selected also discards the earlier clipboard.
    clip.clear();
    std::vector<Note> notes;
    for (const auto key : selected)
        if (const auto note = noteAt(key); note && !note->muted)
            notes.push_back(*note);
    if (notes.empty())
        return 0;
    const auto origin = std::ranges::min(notes, {}, &Note::position).position;
    // Offsets count from the earliest note, so notes at 1000 and 1480 are stored at 0 and 480.
    for (const auto& note : notes)
        clip.push_back({note.lane, note.position - origin, note.velocity, note.length});
    return static_cast<int>(clip.size());
}

int NoteEditor::paste(std::int64_t position)
{
    if (clip.empty())
        return 0;
    const auto reading = model.backend().lockReads();
    cmds::NoteBatch batch(model);
    std::vector<HitKey> placed;
    for (const auto& note : clip) {
        // Notes keep their lanes, and each one that lands on a taken key slides on to the next
        // free one.
        const auto key = findFreeKey(note.lane, std::max<std::int64_t>(0, position + note.offset), placed);
        if (!key)
            continue;
        placed.push_back(*key);
        batch.addNote(*key, note.velocity, note.length, -1);
    }
    const int changed = batch.count();
    if (changed == 0)
        return 0;
    batch.commit(cmds::batchText(changed, "Paste note", "Paste "));
    // Moved only after the commit, as the key searches above need the full list.
    selected = std::move(placed);
    syncSelectionToModel();
    return changed;
}

int NoteEditor::moveSelection(std::int64_t delta, bool copy)
{
    MoveRequest request{.delta = delta, .copy = copy};
    for (const auto key : selected)
        request.entries.push_back({key, key.lane});
    return moveNotes(request);
}

int NoteEditor::setSelectionLength(std::int64_t length)
{
    std::vector<std::pair<HitKey, std::int64_t>> lengths;
    for (const auto key : selected)
        lengths.emplace_back(key, length);
    return setLengths(lengths);
}

int NoteEditor::resizeSelection(std::int64_t delta)
{
    std::vector<std::pair<HitKey, std::int64_t>> lengths;
    for (const auto key : selected)
        if (const auto note = noteAt(key))
            lengths.emplace_back(
                key, std::max(delta + (note->length > 0 ? note->length : defaultLength()), shortestLength));
    return setLengths(lengths);
}

int NoteEditor::setSelectionVelocity(float velocity)
{
    std::vector<std::pair<HitKey, float>> velocities;
    for (const auto key : selected)
        velocities.emplace_back(key, velocity);
    return setVelocities(velocities);
}

int NoteEditor::nudgeSelectionVelocity(float delta)
{
    std::vector<std::pair<HitKey, float>> velocities;
    for (const auto key : selected)
        if (const auto note = noteAt(key))
            velocities.emplace_back(key, note->velocity + delta);
    return setVelocities(velocities);
}

int NoteEditor::duplicateSelection(double gridStepSamples)
{
    const auto span = selectionSpan();
    if (!span.valid)
        return 0;
    // At least one sample, so that the copies never ask for the keys of their originals.
    auto shift = std::max<std::int64_t>(1, span.end - span.start);
    // Rounds the shift up to whole grid steps: with a step of 480, a span of 1000 becomes 1440 and
    // one of 960 stays 960. The small subtraction keeps a rounding error just above a whole number
    // from adding another step.
    if (gridStepSamples > 0.0)
        shift = std::max<std::int64_t>(
            1, std::llround(std::ceil(static_cast<double>(shift) / gridStepSamples - 1e-9) * gridStepSamples));
    return moveSelection(shift, true);
}

MoveRequest NoteEditor::articulationMoveRequest(std::int64_t delta, int lane, int articulationDelta, int count,
                                                bool copy, const std::function<int(const Note&)>& indexOf) const
{
    MoveRequest request{.delta = delta, .copy = copy};
    for (const auto key : selected) {
        request.entries.push_back({key, key.lane});
        // Notes on other lanes move along in time but keep their articulation.
        if (key.lane != lane)
            continue;
        const auto note = noteAt(key);
        if (!note)
            continue;
        const int index = indexOf(*note);
        // A count below 1 is treated as 1 to keep the bounds in order. With three articulations,
        // index 1 raised by 2 stops at 2.
        const int shifted = std::clamp(index + articulationDelta, 0, std::max(count, 1) - 1);
        if (shifted != index)
            request.overrides.push_back({key, shifted});
        else if (copy && note->articulation != 255)
            request.overrides.push_back({key, note->articulation});
    }
    return request;
}

std::optional<HitKey> NoteEditor::findFreeKey(int lane, std::int64_t position, const std::vector<HitKey>& placed,
                                              std::optional<HitKey> excluded) const
{
    HitKey candidate{lane, std::max<std::int64_t>(0, position)};
    for (int tries = 0; tries < freeKeyTries; ++tries, ++candidate.position) {
        // An empty `excluded` differs from every candidate, so the model is then asked about each
        // of them.
        const bool held = candidate != excluded && model.hitAt(candidate) != nullptr;
        if (!held && std::ranges::find(placed, candidate) == placed.end())
            return candidate;
    }
    return std::nullopt;
}

double NoteEditor::sampleRate() const
{
    return model.backend().sampleRate();
}

double NoteEditor::rateOrDefault() const
{
    // Gives lengths a usable base while the backend reports no rate.
    const double rate = sampleRate();
    return rate > 0.0 ? rate : 44100.0;
}

std::int64_t NoteEditor::defaultLength() const
{
    return static_cast<std::int64_t>(rateOrDefault() * 0.02);
}

// A stamp of the state that a quantize job relies on: the backend and its map by address, both
// change counters and the mode. If any of these differs later, the job's snapshot no longer
// counts.
QuantizeJob::Validity NoteEditor::validityNow() const
{
    const auto& backend = model.backend();
    return {&backend, &backend.hitMap(), model.changeGeneration(), backend.mapGeneration(),
            static_cast<int>(model.mode())};
}

std::unique_ptr<QuantizeJob> NoteEditor::makeQuantizeJob(std::span<const HitKey> keys, const QuantizeGrid& grid,
                                                         float strength, bool selectWhenDone) const
{
    const double scale = grid.map ? grid.noteValue : grid.step;
    // Written as a negated comparison so that NaN is refused along with zero and negative steps.
    if (keys.empty() || !(scale > 0.0) || !std::isfinite(scale) || !std::isfinite(strength))
        return nullptr;

    auto job = std::make_unique<QuantizeJob>();
    job->keys.assign(keys.begin(), keys.end());
    job->selectionAtStart = selected;
    std::vector<int> lanes;
    // The lanes of the selection are included as well as those of the keys to quantize.
    for (const auto& list : {job->keys, job->selectionAtStart})
        for (const auto key : list)
            if (core::isLane(key.lane) && std::ranges::find(lanes, key.lane) == lanes.end())
                lanes.push_back(key.lane);
    for (const auto& note : notesOnLanes(lanes)) {
        job->notesByKey.emplace(packedKey(note.key), note);
        // Lets the steps look for free keys in the snapshot without asking the model about each
        // candidate.
        job->existingKeys.insert(packedKey(note.key));
    }
    job->batch = std::make_unique<cmds::NoteBatch>(model);
    // The batch is filled over several calls, so this stamp is what ties it to the map that it was
    // started on.
    job->validity = validityNow();
    job->grid = grid;
    job->strength = std::clamp(strength, 0.0f, 1.0f);
    job->selectWhenDone = selectWhenDone;
    return job;
}

bool NoteEditor::quantizeJobValid(const QuantizeJob& job) const
{
    return job.validity == validityNow() && selected == job.selectionAtStart;
}

bool NoteEditor::quantizeStep(QuantizeJob& job) const
{
    if (job.failed || !quantizeJobValid(job)) {
        // Remembered in the job, so that a later step or `finishQuantize` cannot resume it even if
        // the state matches again.
        job.failed = true;
        return false;
    }

    const auto reading = model.backend().lockReads();
    const auto total = std::ssize(job.keys);
    for (int handled = 0; handled < quantizeStepKeys && job.nextIndex < total; ++handled) {
        const auto key = job.keys[static_cast<std::size_t>(job.nextIndex++)];
        const auto found = job.notesByKey.find(packedKey(key));
        if (found == job.notesByKey.end())
            continue;
        const Note& note = found->second;
        if (note.muted) {
            job.newSelection.push_back(key);
            continue;
        }

        const auto target =
            job.grid.map ? snapOnTempoMap(note.position, *job.grid.map, job.grid.noteValue)
                         : std::max<std::int64_t>(
                               std::llround(std::round(note.position / job.grid.step) * job.grid.step), 0);
        // Strength scales the way to the grid: with a step of 480, a note at 1100 aims for 960,
        // and at half strength it moves by -70.
        const auto move = std::llround(static_cast<double>(target - note.position) * job.strength);
        if (move == 0) {
            job.newSelection.push_back(key);
            continue;
        }

        if (note.added) {
            std::optional<HitKey> free;
            HitKey candidate{key.lane, std::max<std::int64_t>(0, note.position + move)};
            for (int tries = 0; tries <= 4096 && !free; ++tries, ++candidate.position) {
                const auto packed = packedKey(candidate);
                // The note may keep its own key, which no other note can have claimed because
                // `existingKeys` blocks it.
                if (candidate == key || (!job.existingKeys.contains(packed) && !job.claimedKeys.contains(packed)))
                    free = candidate;
            }
            // With no free key the note stays where it is rather than share a key with another.
            if (!free) {
                job.newSelection.push_back(key);
                continue;
            }
            job.claimedKeys.insert(packedKey(*free));
            if (*free != key)
                job.vacatedKeys.insert(packedKey(key));
            job.batch->replaceAdded(key, *free, note.velocity, note.length, std::nullopt);
            job.newSelection.push_back(*free);
        } else {
            // A detected note keeps its key and only gains a shift, so it needs no search for a
            // free one.
            job.batch->moveDetected(key, move);
            job.newSelection.push_back(key);
        }
        ++job.movedCount;
    }
    // False means either that all keys are handled or that the job failed; `finishQuantize` tells
    // the two apart.
    return job.nextIndex < total;
}

int NoteEditor::finishQuantize(std::unique_ptr<QuantizeJob> job)
{
    if (!job || job->nextIndex < std::ssize(job->keys) || job->failed || !quantizeJobValid(*job) ||
        job->movedCount == 0)
        return 0;

    auto next = job->selectWhenDone ? job->newSelection : job->selectionAtStart;
    // The kept selection loses keys that moved notes have left, as they no longer address those
    // notes.
    if (!job->selectWhenDone)
        std::erase_if(next, [&](HitKey key) { return job->vacatedKeys.contains(packedKey(key)); });

    model.beginBatch();
    job->batch->commit(cmds::batchText(job->movedCount, "Quantize note", "Quantize "),
                       next.empty() ? std::nullopt : std::optional(next.back()));
    selected = std::move(next);
    syncSelectionToModel();
    model.endBatch();
    return job->movedCount;
}

} // namespace bt6::ui::midiview::logic
