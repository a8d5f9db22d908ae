#pragma once

#include "ui/community/CommunityHooks.h"
#include "ui/community/share/SharePresenter.h"
#include "ui/community/share/ShareService.h"
#include "ui/editor/EditorContext.h"

#include <functional>
#include <memory>
#include <string>

namespace bt6::ui::library {
class LibraryView;
}

namespace bt6::ui::editor {

/// Gives the share service what it needs of the editor: the community client, the share layer, the lanes, the set
/// editor, the preview player, the library's index and the terms card. Installs "Share to Community…" in the
/// library's menus and is the community pane's way to the user's shares. Made after the community client and
/// gone before it shuts down. Message thread.
class ShareWiring final : public community::ShareActions {
public:
    using HostGetter = std::function<core::store::community::CommunityHost*()>;

    /// `dataFolder` holds "shared-community.txt" and "Community Uploads"; `showCommunityItem` shows the set with
    /// that id in the library's community page, `showMyShares` the user's own shares there.
    ShareWiring(EditorContext&, library::LibraryView&, HostGetter host, std::string dataFolder,
                std::function<void(const std::string& id)> showCommunityItem, std::function<void()> relayoutPane,
                std::function<void()> showMyShares);
    ~ShareWiring() override;

    community::ShareService& service() noexcept { return *shares; }

    /// The pane's "+ SHARE A QUB": a chooser in the library's "User Qubs", then a share of the chosen file.
    void chooseAndShareQub();
    void chooseAndShareFolder();

    /// What the community pane and My Shares ask; nothing once the editor has gone.
    void shareQub() override;
    void shareFolder() override;
    community::logic::ShareStatusPill shareStatus() override;
    void showShareProgress() override;
    void shareNewVersion(std::string id, std::string name) override;
    void fixShare(std::string id, std::string name, std::optional<core::store::community::Refusal>) override;
    void showShareDetails(std::string id, std::string name, core::store::community::ShareState,
                          std::optional<core::store::community::Refusal>) override;

    /// The file of the lane's set, and the lane's name in capitals.
    std::pair<std::string, std::string> currentLaneSet() const;
    /// Opens the set editor on the samples; `loadFirst` loads the file on the selected lane first.
    void openEditor(const std::string& path, const std::vector<std::uint64_t>& uids, bool loadFirst);

private:
    void chooseAgreedQub();
    community::ShareService::Env makeEnv(HostGetter host, std::function<void(const std::string&)> showCommunityItem,
                                         std::function<void()> relayoutPane, std::function<void()> showMyShares);

    EditorContext& editor;
    library::LibraryView& view;
    const core::Lifetime::Token alive;
    community::LayerPresenter presenter;
    std::unique_ptr<community::ShareService> shares;
};

} // namespace bt6::ui::editor
