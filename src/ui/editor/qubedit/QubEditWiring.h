#pragma once

#include "ui/editor/qubedit/QubEditBundle.h"
#include "ui/library/page/SetEditorLauncher.h"

namespace bt6::ui::editor {

/// Ties the set editor to the views that open it and to the lane that it edits: EDIT QUB and NEW QUB, "Edit QUB" on a
/// library row, the bundle that the shell opens it with, and the editor's reopening when its lane gets another set.
/// Message thread.
class QubEditWiring final : public ViewWiring, private library::SetEditorLauncher {
public:
    explicit QubEditWiring(EditorContext&);
    ~QubEditWiring() override;

    /// Opens the editor on the selected lane. Another lane's unsaved work is asked about first, as a load would; when
    /// the user cancels, nothing opens. `then` runs on the editor that opened.
    void openEditor(std::function<void(qubedit::QubEditOverlay&)> then = {});

    /// Loads the file into the selected lane, past the question about its unsaved work, and then opens the editor.
    void editFile(const juce::File&);

    void tick(bool sessionRestored) override;
    void editorClosing() override;

private:
    void wireViews();
    void editLoadedSet() override { openEditor(); }
    void newSet() override;
    /// The lane whose unsaved work the instance's one record holds, when it is not `lane`; else -1.
    int otherLaneWithWork(int lane) const;
    void opened(qubedit::QubEditOverlay&);
    /// The lane's set changed under the open editor: unless it holds edits, it opens the lane's new set.
    void followLaneSet();
    /// A working copy that the lane could not load leaves the lane on its old set: the user is told so.
    void reportFailedWorkingCopy();

    EditorContext& editor;
    QubEditBundle bundle{editor};
    unsigned seenCopyFailures = 0; ///< of the working copies that would not load, those already told of
    /// What the lane played when the editor opened on it, so that the editor knows when the lane got another set.
    struct Watch {
        qubedit::QubEditOverlay* overlay = nullptr;
        int lane = -1;
        std::string setPath;
    } watched;
};

} // namespace bt6::ui::editor
