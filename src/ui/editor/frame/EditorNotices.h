#pragma once

#include "core/threads/Lifetime.h"
#include "ui/widgets/overlay/EditorNotice6.h"
#include "ui/widgets/text/UserMessages.h"

namespace bt6::ui::editor {

/// The number of 1..999 that follows one of the first eight "error"s of a text; 0 without one.
int errorCodeInText(const juce::String& text);

/// Tells the user what did not work: one notice at a time, over the whole shell, until it is dismissed or replaced.
/// Message thread.
class EditorNotices {
public:
    explicit EditorNotices(juce::Component& shellToCover) : shell(shellToCover) {}

    void showEditorNotice(const juce::String& title, const juce::String& body);
    void showEditorNotice(const UserMessage&);

    /// `onReplace` runs only if the user agrees to lose the file.
    void askBeforeReplacing(const juce::File&, std::function<void()> onReplace);

private:
    void present(const juce::String& title, const juce::String& body, std::function<void()> onPrimary);
    std::function<void()> dismissal(std::function<void()> then = {});

    juce::Component& shell;
    std::unique_ptr<shell::EditorNotice6> currentNotice;
    int shownCount = 0;
    core::Lifetime lifetime;
};

} // namespace bt6::ui::editor
