#pragma once

#include "ui/edit/commands/EditCmd.h"
#include "ui/widgets/undo/UndoHost.h"

namespace bt6::ui::edit {

/// Records commands in the editor's undo history, which must be cleared before their model goes.
class JuceHistorySink final : public HistorySink {
public:
    explicit JuceHistorySink(shell::UndoHost& undoHost) : host(undoHost) {}

    bool perform(std::unique_ptr<EditCmdBase>, EditViewModel&, bool newStep, const char* stepName) override;

private:
    shell::UndoHost& host;
};

} // namespace bt6::ui::edit
