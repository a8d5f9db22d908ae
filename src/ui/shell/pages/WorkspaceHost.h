#pragma once

#include "ui/shell/pages/Page.h"
#include "ui/widgets/services/Accessibility.h"

#include <array>
#include <memory>

namespace bt6::ui::shell {

/// The area below the bars. It has a slot for each page and shows one; the others keep their state while hidden.
class WorkspaceHost : public TitledComponent {
public:
    WorkspaceHost() : TitledComponent("Workspace") {}

    /// Pages are destroyed from the last to the first, so a page may refer to those before it.
    void setPage(ViewId, std::unique_ptr<Page>);

    void removePages();

    /// Null for an empty slot.
    template <typename PageType = Page>
    PageType* page(ViewId id) const
    {
        return dynamic_cast<PageType*>(pages[static_cast<std::size_t>(id)].get());
    }

    ViewId currentView() const noexcept { return current; }
    Page* currentPage() const { return page(current); }
    void showPage(ViewId);

    void forEachPage(const std::function<void(Page&)>&);

    void resized() override;

private:
    std::array<std::unique_ptr<Page>, viewCount> pages;
    ViewId current = ViewId::Edit;
};

} // namespace bt6::ui::shell
