#pragma once

#include "ui/editor/EditorContext.h"
#include "ui/shell/notices/JobProgress.h"

namespace bt6::ui::editor {

/// Shows the progress box while the user waits: for the standalone program's jobs, and in any build for the alignment
/// of the hits about to be heard.
class ProgressDisplay {
public:
    explicit ProgressDisplay(EditorContext& shared) : editor(shared) {}

    /// Opens or closes the box, which otherwise keeps itself up to date.
    void syncStandaloneProgressBox();

    std::function<void()> onCancel;

private:
    shell::logic::ProgressInputs standaloneProgressInputs() const;
    std::optional<double> awaitedAlignment() const;
    void closeStandaloneProgressBox();

    EditorContext& editor;
};

} // namespace bt6::ui::editor
