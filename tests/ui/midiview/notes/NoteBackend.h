/*
 * Provides an in-memory edit backend and undo history for testing the note editor without a
 * session. The backend's edit calls meet in make(), which appends to the list that hitMap()
 * exposes or answers 0 when told to refuse. The history applies a command to the model first and
 * stores it only on success, and undo() reverts from the newest step back. Reverting and restoring
 * ids ignore the refusal setting, so a half-made operation can still be rolled back.
 */
#pragma once

#include "ui/edit/EditViewModel.h"

#include <string>
#include <vector>

namespace bt6::ui::midiview::logic {

/// Keeps the hit edits in a map of its own, as the session does, and can be told to refuse edits from some point on.
struct NoteBackend : edit::EmptyBackend {
    using HitEdit = map::HitEdit;
    using Kind = map::HitEditKind;

    const map::HitMap& hitMap() const override { return shown; }
    std::uint64_t mapGeneration() const override { return generation; }
    int sampleRate() const override { return 44100; }

    edit::EditId removeHit(int lane, std::int64_t position) override { return make(Kind::Remove, lane, position); }
    edit::EditId removeHitAt(int lane, std::int64_t position) override
    {
        return make(Kind::RemoveExact, lane, position);
    }
    edit::EditId addHit(int lane, std::int64_t position, float velocity, std::int64_t length, float estimate,
                        int choice) override
    {
        // A choice outside 0 to 3 is stored as no articulation; the estimate goes into the edit's
        // openness.
        return make(Kind::Add, lane, position, length, velocity, estimate,
                    choice < 0 || choice > 3 ? HitEdit::noArticulation : static_cast<std::uint8_t>(choice));
    }
    edit::EditId moveHit(int lane, std::int64_t position, std::int64_t shift) override
    {
        // The edit's value is the distance to move, not the target position.
        return make(Kind::Move, lane, position, shift);
    }
    edit::EditId setHitVelocity(int lane, std::int64_t position, float velocity) override
    {
        return make(Kind::Velocity, lane, position, 0, velocity);
    }
    edit::EditId setHitDrum(int lane, std::int64_t position, int sample, int choice) override
    {
        return make(Kind::Choice, lane, position, sample, 0.0f, HitEdit::noOpenness,
                    choice < 0 ? HitEdit::noArticulation : static_cast<std::uint8_t>(choice));
    }
    edit::EditId setHitLength(int lane, std::int64_t position, std::int64_t length) override
    {
        return make(Kind::NoteLength, lane, position, length);
    }
    // Ids that match nothing are ignored: the result is true if at least one edit went. The
    // generation rises either way.
    bool revertEdits(std::span<const edit::EditId> ids) override
    {
        ++generation;
        return std::erase_if(shown.edits, [&](const HitEdit& e) { return std::ranges::find(ids, e.id) != ids.end(); }) > 0;
    }
    // Gives an edit that was made again its former id, so that older commands holding that id find
    // it. Sorting by id then puts it back in its old place, which comparisons of the whole list
    // rely on.
    void restoreEditId(edit::EditId current, edit::EditId former) override
    {
        if (const auto found = std::ranges::find(shown.edits, current, &HitEdit::id); found != shown.edits.end())
            found->id = former;
        std::ranges::stable_sort(shown.edits, {}, &HitEdit::id);
    }

    // Returns the new edit's id, or 0 for a refusal, which leaves the edits and the generation
    // untouched.
    edit::EditId make(Kind kind, int lane, std::int64_t position, std::int64_t value = 0, float amount = 0.0f,
                      float openness = HitEdit::noOpenness, std::uint8_t articulation = HitEdit::noArticulation)
    {
        // The counter is read before it drops. After refuseAfter(1) the first call sees 1 and goes
        // through, the second sees 0 and is refused, and later ones see negative numbers. It stays
        // still while refusing is false.
        if (refusing && madeBeforeRefusal-- <= 0)
            return 0;
        ++generation;
        return shown.appendEdit({.kind = kind, .lane = static_cast<std::uint8_t>(lane), .position = position,
                                 .value = value, .amount = amount, .articulation = articulation,
                                 .openness = openness});
    }

    /// The next `count` edits are made, then every one is refused.
    void refuseAfter(int count)
    {
        refusing = true;
        madeBeforeRefusal = count;
    }

    map::HitMap shown;
    std::uint64_t generation = 1;
    bool refusing = false;
    int madeBeforeRefusal = 0;
};

/// Keeps what was performed, as the shell's history does: a refused command leaves no step.
struct StepHistory : edit::HistorySink {
    struct Step {
        std::string name;
        std::unique_ptr<edit::EditCmdBase> command;
    };

    bool perform(std::unique_ptr<edit::EditCmdBase> command, edit::EditViewModel& model, bool,
                 const char* stepName) override
    {
        // A command that fails is destroyed on return.
        if (!command->apply(model))
            return false;
        // The braces evaluate from left to right, so name() is read before the command is moved
        // away.
        steps.push_back({stepName != nullptr ? stepName : command->name(), std::move(command)});
        return true;
    }

    bool undo(edit::EditViewModel& model)
    {
        if (steps.empty())
            return false;
        // The step leaves the history before it is reverted, so it is gone even if revert() fails.
        auto step = std::move(steps.back());
        steps.pop_back();
        return step.command->revert(model);
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& step : steps)
            all.push_back(step.name);
        return all;
    }

    std::vector<Step> steps;
};

} // namespace bt6::ui::midiview::logic
