/*
 * Installs the mix page in the shell, gives its view the session backend and polls that backend on
 * each tick. Plug-in hosting is wired only where the backend has a host. IR files picked by the
 * user go through the backend, whose status text ends up in the view's model.
 */
#include "ui/editor/mix/MixWiring.h"

#include "ui/shell/pages/MixPage.h"

namespace bt6::ui::editor {
namespace {

mix::MixView& installMixPage(shell::ShellEditor& shell, const core::Clock& clock)
{
    auto page = std::make_unique<shell::MixPage>(shell, clock);
    // The reference stays good after the move, because moving the `unique_ptr` hands over
    // ownership and leaves the page where it is.
    auto& view = page->view();
    shell.installPage(shell::ViewId::Mix, std::move(page));
    return view;
}

} // namespace

MixWiring::MixWiring(EditorContext& context)
    : editor(context), backend(editor.processor.context(), editor.shell.undoHost),
      view(installMixPage(editor.shell, editor.processor.context().clock))
{
    backend.onIrApplied = [this](int lane) { view.model.setIrStatus(lane, {}); };
    view.model.chooseIrFile = [this](int lane) { chooseIrFile(lane); };
    view.setBackend(&backend);
    if (auto* host = backend.pluginHost())
        hostedPlugin = std::make_unique<HostedPluginWiring>(editor, view, backend, *host);
}

void MixWiring::editorClosing()
{
    if (hostedPlugin)
        hostedPlugin->editorClosing();
}

void MixWiring::tick(bool)
{
    if (backend.araMode())
        view.model.stopAudition();

    // Worked out before the `||` below, which could otherwise skip it and leave `wasAraMode`
    // stale. A switch from false to true gives one refresh, and the next tick finds both equal.
    const bool araModeChanged = std::exchange(wasAraMode, backend.araMode()) != backend.araMode();
    if (backend.followIrs() || araModeChanged)
        view.refresh();
}

void MixWiring::chooseIrFile(int lane)
{
    const auto load = [this, lane](const widgets::FileChoosers::Chosen& files) {
        editor.shell.reclaimFocus();
        if (!files.isEmpty())
            view.model.setIrStatus(lane, backend.selectUserIr(lane, files.getFirst().getFullPathName().toStdString()));
    };
    editor.choosers.choose({.title = "Load IR file", .patterns = "*.wav;*.aif;*.aiff"}, editor.lifetime.guard(load));
}

} // namespace bt6::ui::editor
