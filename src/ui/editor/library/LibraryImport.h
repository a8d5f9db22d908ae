#pragma once

#include <juce_core/juce_core.h>

namespace bt6::ui::editor {

struct EditorContext;
class LibraryLink;

/// Turns audio files, folders and sets that the user picks into new sets in the library's "User Qubs" folder, on the
/// process's import runner. Message thread.
class LibraryImport {
public:
    LibraryImport(EditorContext&, LibraryLink&);

    /// The library page's import command. Returns at once.
    void importSamples();

    /// What the chooser returned.
    void importChosen(const juce::Array<juce::File>& chosen);

    /// Runs once a job has been queued, so that its progress shows at once.
    std::function<void()> onQueued;

private:
    EditorContext& editor;
    LibraryLink& link;
};

} // namespace bt6::ui::editor
