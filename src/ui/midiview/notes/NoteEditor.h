#pragma once

#include "ui/midiview/notes/NoteBatch.h"
#include "ui/midiview/notes/Note.h"

#include <functional>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace bt6::ui::edit {
class EditBackend;
class EditViewModel;
} // namespace bt6::ui::edit

namespace bt6::ui::midiview::logic {

/// One quantize run, collected over several steps and applied as one undo step at its end. Owned by the piano roll.
struct QuantizeJob {
    struct Validity {
        const edit::EditBackend* backend = nullptr;
        const map::HitMap* hitMap = nullptr;
        std::uint64_t generation = 0;
        std::uint64_t mapGeneration = 0;
        int mode = 0;

        bool operator==(const Validity&) const = default;
    };

    std::vector<HitKey> keys;
    std::vector<HitKey> newSelection;
    std::vector<HitKey> selectionAtStart;
    std::unordered_map<std::uint64_t, Note> notesByKey;
    std::unordered_set<std::uint64_t> existingKeys;
    std::unordered_set<std::uint64_t> claimedKeys;
    std::unordered_set<std::uint64_t> vacatedKeys;
    std::unique_ptr<cmds::NoteBatch> batch;
    Validity validity;
    QuantizeGrid grid;
    float strength = 1.0f;
    std::int64_t nextIndex = 0;
    int movedCount = 0;
    bool failed = false;
    bool selectWhenDone = false;
};

/// The lane in the top byte, the low 56 bits of the position below.
std::uint64_t packedKey(HitKey) noexcept;

/// The piano roll's notes: their selection and clipboard, and every change of them as one undo step of hit edits
/// with a worded history text. Notes are read from the hit-edit model on demand and never kept. Message thread.
class NoteEditor {
public:
    explicit NoteEditor(edit::EditViewModel&);

    /// Lane by lane in the order given, each in the model's order; lanes beyond 0..5 are skipped.
    std::vector<Note> notesOnLanes(std::span<const int> lanes) const;
    std::optional<Note> noteAt(HitKey) const;

    const std::vector<HitKey>& selection() const noexcept { return selected; }
    const std::vector<ClipNote>& clipboard() const noexcept { return clip; }

    /// Additive moves the key to the end, where it is primary.
    void select(HitKey, bool additive);
    void setSelection(std::vector<HitKey>);
    /// True when keys that are no notes of the lanes were dropped.
    bool pruneSelection(std::span<const int> lanes);
    void syncSelectionToModel();
    void selectAll(std::span<const int> lanes);
    std::vector<HitKey> unmutedKeysOnLanes(std::span<const int> lanes) const;
    SelectionSpan selectionSpan() const;

    /// Counting operations answer how many notes they changed.
    std::optional<HitKey> addNote(int lane, std::int64_t position, float velocity, std::int64_t length);
    int deleteNotes(std::span<const HitKey>);
    int toggleMute(std::span<const HitKey>);
    int moveNotes(const MoveRequest&);
    int setLengths(std::span<const std::pair<HitKey, std::int64_t>>);
    int setVelocities(std::span<const std::pair<HitKey, float>>);
    int copySelection();
    int paste(std::int64_t position);

    int moveSelection(std::int64_t delta, bool copy);
    int setSelectionLength(std::int64_t length);
    int resizeSelection(std::int64_t delta);
    int setSelectionVelocity(float velocity);
    int nudgeSelectionVelocity(float delta);
    int duplicateSelection(double gridStepSamples);

    /// Shifts the articulation of the selected notes of `lane` by `articulationDelta` within its `count` sub-rows.
    /// `indexOf` gives the sub-row that a note shows in.
    MoveRequest articulationMoveRequest(std::int64_t delta, int lane, int articulationDelta, int count, bool copy,
                                        const std::function<int(const Note&)>& indexOf) const;

    std::unique_ptr<QuantizeJob> makeQuantizeJob(std::span<const HitKey>, const QuantizeGrid&, float strength,
                                                 bool selectWhenDone) const;
    /// True while keys remain.
    bool quantizeStep(QuantizeJob&) const;
    /// Commits what the job moved; 0, with nothing changed, when it failed or went stale.
    int finishQuantize(std::unique_ptr<QuantizeJob>);
    bool quantizeJobValid(const QuantizeJob&) const;

    /// The first key at or after the position that no note of the lane and no key in `placed` holds; `excluded` counts
    /// as free. None when 4096 in a row are taken.
    std::optional<HitKey> findFreeKey(int lane, std::int64_t position, const std::vector<HitKey>& placed,
                                      std::optional<HitKey> excluded = std::nullopt) const;

    /// As the backend reads it; callers fall back to 44100.
    double sampleRate() const;
    double rateOrDefault() const;

private:
    std::int64_t defaultLength() const;
    QuantizeJob::Validity validityNow() const;

    edit::EditViewModel& model;
    std::vector<HitKey> selected;
    std::vector<ClipNote> clip;
};

} // namespace bt6::ui::midiview::logic
