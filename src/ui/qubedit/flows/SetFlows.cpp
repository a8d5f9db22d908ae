/*
 * Decides which set the editor holds and guards the steps that would lose edits. Opening reads the
 * bundle, and starting anew or resetting first rewrites the bundle so that it describes the set to
 * come. New, reset, close and share go ahead at once when nothing is unsaved, and otherwise ask
 * first. Unsaved means that the model's edit counter differs from its saved one. Answers and save
 * callbacks arrive later, so each checks a weak pointer before it touches this object.
 */
#include "ui/qubedit/flows/SetFlows.h"

#include "format/signature/Provenance.h"
#include "platform/PathText.h"
#include "ui/qubedit/logic/NameRules.h"
#include "ui/qubedit/logic/SaveLocations.h"

namespace bt6::ui::qubedit {

SetFlows::SetFlows(Owner& editor, QubEditDeps& deps, logic::QubEditViewModel& viewModel, juce::UndoManager& undo,
                   OverlayPrompts& asker)
    : owner(editor), bundle(deps), view(viewModel), history(undo), prompts(asker)
{
}

void SetFlows::openFromBundle()
{
    // The order matters: no path means a new set, a legacy model is used only when the path is not
    // unsaved work, and everything else is read from the file.
    if (bundle.qubPath.empty())
        view.startNew();
    else if (bundle.legacyModel != nullptr && !bundle.isUnsavedSet)
        view.openLegacy(bundle.legacyModel, bundle.qubPath);
    else
        view.openFile(bundle.qubPath, logic::standardReadLimits());
    // Only a set that did load is resumed; after a failed read there is no work to give a save
    // target.
    if (bundle.isUnsavedSet && view.openState == logic::OpenState::Loaded)
        resumeUnsavedWork();
    view.setSessionHits(bundle.sessionVelocities);
}

void SetFlows::resumeUnsavedWork()
{
    constexpr auto userKind = static_cast<std::int32_t>(fmt::PublisherKind::User);
    // A save goes where the work began, or for a new set into the library under its name.
    if (!bundle.unsavedSourcePath.empty())
        view.setSaveTarget(bundle.unsavedSourcePath, static_cast<std::int32_t>(bundle.provenance));
    else
        view.setSaveTarget(fs::joinPath(bundle.userQubsFolder, logic::fileNameFor(view.model.name)), userKind);
    auto& model = view.model;
    // Freshly loaded work has equal counters and would pass for saved. Raising one, such as 0 and
    // 0 to 1 and 0, makes `hasUnsavedEdits` true, so closing asks first.
    if (model.editCounter == model.savedEditCounter)
        ++model.editCounter;
}

void SetFlows::startNewSet()
{
    // Cleared before the set changes, since the recorded steps belong to the old one.
    history.clearUndoHistory();
    view.startNew();
    bundle.liveLane = false;
    bundle.qubPath.clear();
    bundle.legacyModel.reset();
    bundle.isUnsavedSet = false;
    bundle.unsavedSourcePath.clear();
    // Told last, when view and bundle both describe the new set.
    owner.setReplaced();
}

void SetFlows::reopenFromBundle()
{
    history.clearUndoHistory();
    view.clearDerived();
    // A reset of unsaved work goes back to the file that it began from. The flag is cleared first,
    // or `openFromBundle` would resume the work again; with an empty source path it starts a new
    // set.
    if (bundle.isUnsavedSet) {
        bundle.isUnsavedSet = false;
        bundle.qubPath = bundle.unsavedSourcePath;
        view.setSaveTarget({}, 0);
    }
    openFromBundle();
    owner.setReplaced();
}

bool SetFlows::hasUnsavedEdits() const
{
    return view.model.editCounter != view.model.savedEditCounter;
}

void SetFlows::resetToOpened()
{
    // Dropped first, while the bundle still describes the unsaved work; reopening overwrites its
    // path and flag.
    owner.dropUnsavedWork();
    reopenFromBundle();
}

bool SetFlows::needsSaveBeforeShare() const
{
    const auto path = view.currentPath();
    // Sharing sends a file, so the set must have one of its own, outside the unsaved-work folder
    // and up to date with the edits.
    return hasUnsavedEdits() || path.empty() || (bundle.isUnsavedSet && bundle.unsavedSourcePath.empty()) ||
           logic::isInsideFolder(path, bundle.unsavedFolder);
}

void SetFlows::startShare()
{
    // The path is read again here because the save before it may have moved the set.
    if (const auto path = view.currentPath(); !path.empty() && bundle.shareHook)
        bundle.shareHook(path);
}

void SetFlows::doShare()
{
    if (!bundle.shareHook || view.openState != logic::OpenState::Loaded)
        return;
    if (!needsSaveBeforeShare())
        return startShare();
    prompts.ask(OverlayPrompts::Look::Plain, "Share to Community", "The QUB is shared as it is saved. Save it first?",
                {"Save and share", "Cancel"},
                [alive = std::weak_ptr<SetFlows*>(self), this](OverlayPrompts::Answer answer) {
                    if (alive.lock() == nullptr || answer != OverlayPrompts::Answer::First)
                        return;
                    // The save can outlast this object, so its callback checks again for itself.
                    owner.saveSet([alive, this] {
                        if (alive.lock() != nullptr)
                            startShare();
                    });
                });
}

void SetFlows::doNew()
{
    if (!hasUnsavedEdits())
        return startNewSet();
    prompts.ask(OverlayPrompts::Look::Question, "Unsaved changes",
                "The loaded qub has unsaved changes. Save them before starting a new qub?", {"Save", "Discard", "Cancel"},
                [alive = std::weak_ptr<SetFlows*>(self), this](OverlayPrompts::Answer answer) {
                    if (alive.lock() == nullptr)
                        return;
                    // The new set starts only from the save's callback, so until that runs the old
                    // set and its edits stay. Cancel matches neither branch.
                    if (answer == OverlayPrompts::Answer::First)
                        owner.saveSet([alive, this] {
                            if (alive.lock() != nullptr)
                                startNewSet();
                        });
                    if (answer == OverlayPrompts::Answer::Second) {
                        owner.dropUnsavedWork();
                        startNewSet();
                    }
                });
}

void SetFlows::doReset()
{
    if (!hasUnsavedEdits())
        return resetToOpened();
    prompts.ask(OverlayPrompts::Look::Question, "Reset the qub",
                "Discard every edit and reload the qub as it was opened? This cannot be undone.", {"Reset", "Cancel"},
                [alive = std::weak_ptr<SetFlows*>(self), this](OverlayPrompts::Answer answer) {
                    if (alive.lock() != nullptr && answer == OverlayPrompts::Answer::First)
                        resetToOpened();
                });
}

void SetFlows::doClose()
{
    // Carries its own check for life, so it can be handed to the save as it is.
    const auto closeEditor = [alive = std::weak_ptr<SetFlows*>(self), this] {
        if (alive.lock() != nullptr && bundle.host != nullptr)
            bundle.host->close();
    };
    if (!hasUnsavedEdits())
        return closeEditor();
    prompts.ask(OverlayPrompts::Look::Question, "Unsaved changes",
                "The loaded qub has unsaved changes. Save them before closing the editor?", {"Save", "Discard", "Cancel"},
                [alive = std::weak_ptr<SetFlows*>(self), this, closeEditor](OverlayPrompts::Answer answer) {
                    if (alive.lock() == nullptr)
                        return;
                    if (answer == OverlayPrompts::Answer::First)
                        owner.saveSet(closeEditor);
                    if (answer == OverlayPrompts::Answer::Second) {
                        owner.dropUnsavedWork();
                        // Comes last, since closing may take this object with it.
                        closeEditor();
                    }
                });
}

} // namespace bt6::ui::qubedit
