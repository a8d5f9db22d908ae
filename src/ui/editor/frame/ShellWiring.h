#pragma once

#include "ui/editor/EditorContext.h"

namespace bt6::ui::editor {

/// Ties the shell itself to the processor: the undo history, the settings page, the latency and Kit mode's state.
class ShellWiring {
public:
    explicit ShellWiring(EditorContext&);

    /// Under the state lock. While `fileBusy`, the progress box says why Kit mode is silent.
    void tick(bool fileBusy);

private:
    void wireSettingsHooks();
    bool isEditLocked() const;
    void watchForDucking();
    void showKitStatus(bool fileBusy);

    EditorContext& editor;
    Brontal6AudioProcessor& processor = editor.processor;
    shell::ShellEditor& shell = editor.shell;
    bool kitOverloadLogged = false;
    engine::EventBus::Cursor busCursor;
    double duckedUntilMs = 0.0;
};

} // namespace bt6::ui::editor
