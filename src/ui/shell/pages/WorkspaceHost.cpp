/*
 * Holds the pages in slots by ViewId and shows the current one's view; hidden views keep the same
 * full bounds.
 */
#include "ui/shell/pages/WorkspaceHost.h"

namespace bt6::ui::shell {

void WorkspaceHost::setPage(ViewId id, std::unique_ptr<Page> newPage)
{
    // Taken before the move, which leaves newPage null.
    auto& view = newPage->view();
    pages[static_cast<std::size_t>(id)] = std::move(newPage);
    addChildComponent(view);
    view.setBounds(getLocalBounds());
    view.setVisible(id == current);
}

void WorkspaceHost::removePages()
{
    for (auto slot = pages.rbegin(); slot != pages.rend(); ++slot)
        slot->reset();
}

void WorkspaceHost::showPage(ViewId id)
{
    const auto previous = std::exchange(current, id);
    // current already holds the new id here, so the old view is hidden before shown() tells the
    // new page what came before it.
    forEachPage([this](Page& each) { each.view().setVisible(&each == currentPage()); });
    if (auto* visible = currentPage())
        visible->shown(previous);
}

void WorkspaceHost::forEachPage(const std::function<void(Page&)>& visit)
{
    for (const auto& slot : pages)
        if (slot != nullptr)
            visit(*slot);
}

void WorkspaceHost::resized()
{
    for (auto* view : getChildren())
        view->setBounds(getLocalBounds());
}

} // namespace bt6::ui::shell
