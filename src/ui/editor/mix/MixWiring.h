#pragma once

#include "ui/editor/EditorContext.h"
#include "ui/editor/mix/HostedPluginWiring.h"
#include "ui/editor/mix/SessionMixBackend.h"

namespace bt6::ui::mix {
class MixView;
}

namespace bt6::ui::editor {

/// Puts the mix console into the editor and ties it to the processor.
class MixWiring final : public ViewWiring {
public:
    explicit MixWiring(EditorContext&);

    void tick(bool sessionRestored) override;
    void editorClosing() override;

private:
    void chooseIrFile(int lane);

    EditorContext& editor;
    mix::SessionMixBackend backend;
    mix::MixView& view;
    bool wasAraMode = backend.araMode();
    std::unique_ptr<HostedPluginWiring> hostedPlugin; ///< where the build hosts plug-ins
};

} // namespace bt6::ui::editor
