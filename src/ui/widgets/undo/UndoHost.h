#pragma once

#include "ui/widgets/undo/ParkedRecords.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace bt6::ui::shell {
namespace logic {

/// An undo history whose users report every change, so that the host learns that the project needs saving.
template <typename History>
class NotingHistory : public History {
public:
    using History::History;

    void noteChange() const
    {
        if (note)
            note();
    }

    std::function<void()> note;
};

} // namespace logic

/// The editor's one undo history. Message thread.
class UndoHost {
public:
    /// Performs the action as a step of its own. Does nothing for null.
    bool record(const juce::String& stepName, std::unique_ptr<juce::UndoableAction>);

    /// Performs the action as a part of the newest step.
    bool append(std::unique_ptr<juce::UndoableAction>);

    /// Acts on `activeManager`. False when there was no such step.
    bool undoOrRedo(bool redo);

    /// What runs around each undo or redo of `history`.
    void setUndoRedoHooks(std::function<void()> before, std::function<void()> after);

    /// A page with a history of its own registers it while it is shown; null returns to `history`.
    void setOverlayManager(juce::UndoManager*);
    juce::UndoManager* overlayManager() const noexcept { return pageHistory; }
    juce::UndoManager& activeManager() noexcept { return pageHistory != nullptr ? *pageHistory : history; }

    /// After every undo or redo attempt, and when the active manager changes.
    std::function<void()> onChanged;

    /// May be null. It outlives the steps of `history`, which may point to it.
    std::unique_ptr<ParkedRecords> modeContext;

    logic::NotingHistory<juce::UndoManager> history{unitsToKeep, leastStepsToKeep};

private:
    static constexpr int unitsToKeep = 30000;
    static constexpr int leastStepsToKeep = 30;

    bool stepHistory(bool redo);

    juce::UndoManager* pageHistory = nullptr;
    std::function<void()> beforeUndoRedo, afterUndoRedo;
};

} // namespace bt6::ui::shell
