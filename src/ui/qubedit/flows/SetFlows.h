#pragma once

#include "ui/qubedit/QubEditDeps.h"
#include "ui/qubedit/flows/OverlayPrompts.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace bt6::ui::qubedit {

/// The set editor's header flows: which set it holds (the lane's, opened again, or a new one) and New, Reset, Close
/// and Share. Each asks first when the set has unsaved edits; an answer that comes after the editor is gone is
/// dropped. Message thread.
class SetFlows {
public:
    /// What the flows ask of the editor.
    class Owner {
    public:
        /// The view model holds another set, or the same set as opened: everything that shows it starts again.
        virtual void setReplaced() = 0;
        /// Reviews the room pairs, then saves; `done` runs only after a save that succeeded.
        virtual void saveSet(std::function<void()> done) = 0;
        /// Discards the unsaved-work snapshots of the set as it stands, and what would have followed them.
        virtual void dropUnsavedWork() = 0;

    protected:
        ~Owner() = default;
    };

    SetFlows(Owner&, QubEditDeps& bundle, logic::QubEditViewModel& view, juce::UndoManager& history,
             OverlayPrompts& prompts);

    /// Opens the bundle's set into the view model, as at construction.
    void openFromBundle();
    /// Starts an empty set, or opens the bundle's set again. Either forgets the undo history, whose steps name slots
    /// and indexes of the set they were made on.
    void startNewSet();
    void reopenFromBundle();

    void doNew();
    void doReset();
    void doClose();
    /// SHARE: the set goes out as it is saved, so one that is not saved as it stands is saved first.
    void doShare();

    bool hasUnsavedEdits() const;

private:
    /// The lane's working copy was reopened: it saves where the work began and counts as unsaved.
    void resumeUnsavedWork();
    void resetToOpened();
    bool needsSaveBeforeShare() const;
    void startShare();

    Owner& owner;
    QubEditDeps& bundle;
    logic::QubEditViewModel& view;
    juce::UndoManager& history;
    OverlayPrompts& prompts;
    /// Answers that come after the editor is gone are dropped.
    std::shared_ptr<SetFlows*> self = std::make_shared<SetFlows*>(this);
};

} // namespace bt6::ui::qubedit
