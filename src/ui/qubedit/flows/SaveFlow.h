#pragma once

#include "ui/qubedit/QubEditDeps.h"
#include "ui/qubedit/flows/OverlayPrompts.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace bt6::ui::qubedit {

/// The "Save qub" dialog's content: overwrite the loaded set, or save as a new name.
class SaveDialogContent : public juce::Component {
public:
    SaveDialogContent(bool offerOverwrite, const juce::String& proposedName);
    ~SaveDialogContent() override;

    void resized() override;

    juce::ToggleButton overwrite{"Overwrite existing qub"};
    juce::ToggleButton saveAs{"Save as:"};
    juce::TextEditor name;
};

/// How the set editor writes its set: the dialog or the owner's chooser, what it asks first, and what it tells
/// the owner after. The writing itself is the view model's. An answer that comes after the flow is gone does
/// nothing. Message thread.
class SaveFlow {
public:
    struct Hooks {
        std::function<void()> refreshAfterEdit;
        std::function<void()> reportDirty;
    };

    SaveFlow(QubEditDeps& bundle, logic::QubEditViewModel& view, OverlayPrompts& prompts, Hooks hooks);
    ~SaveFlow();

    /// `done` runs only after a save that succeeded.
    void doSave(std::function<void()> done);
    void showSaveFailure();

    /// The key of the edited set's unsaved work.
    std::string snapshotKey() const;

private:
    void openDialog(std::function<void()> done);
    void finishDialog(OverlayPrompts::Answer answer, SaveDialogContent& content, std::function<void()> done);
    /// The file that the view model's save under `name` writes: the current file for an empty name.
    std::string namedTarget(const std::string& name) const;
    void chooseSaveLocation(std::function<void()> done);
    void finishSaveLocation(const std::string& chosen, std::function<void()> done);
    void chooseSaveAsCopy(const std::string& name, std::function<void()> done);
    void finishSaveAsCopy(const std::string& chosen, std::function<void()> done);
    /// Asks first when `target` is another file that exists, unless the chooser `askedAlready`; `write` gets the answer
    /// as the model takes it.
    void confirmReplacing(const std::string& target, std::function<void(logic::Replacing)> write,
                          bool askedAlready = false);
    bool chooserAskedAbout(const std::string& chosen, const std::string& target) const;
    void afterSave(const fmt::Result<logic::SaveOutcome>& saved, const std::function<void()>& done);
    void showRoomMatchReport(const logic::SaveOutcome& outcome);
    std::string oldPath() const;
    void adoptWritten(const std::string& written);
    /// A save in place or of a copy, or one to a chosen place.
    enum class Told { Saved, SavedAs };
    /// Tells the owner of a save that succeeded, and of the snapshot that it made stale.
    void tellOwner(Told told, bool rememberFolder, const std::string& previous, const std::string& written,
                   const std::string& key);
    /// Runs `body` later only while this flow lives.
    template <typename Body>
    auto whileAlive(Body body)
    {
        return [alive = std::weak_ptr<SaveFlow*>(self), body = std::move(body)](auto&&... args) {
            if (alive.lock() != nullptr)
                body(std::forward<decltype(args)>(args)...);
        };
    }

    QubEditDeps& bundle;
    logic::QubEditViewModel& view;
    OverlayPrompts& prompts;
    Hooks hooks;
    std::shared_ptr<SaveFlow*> self;
};

} // namespace bt6::ui::qubedit
