#pragma once

#include "ui/community/logic/FolderShareModel.h"
#include "ui/community/logic/ShareSheetModel.h"
#include "ui/community/share/FolderShareHooks.h"
#include "ui/community/share/ShareSheetHooks.h"

#include <functional>
#include <string>

namespace bt6::ui::community {

class ShareLayer;

/// How the share service shows its sheets and cards: one at a time, over the editor. The editor's is the share
/// layer; tests count what would be shown. Message thread.
class SharePresenter {
public:
    enum class Shown : std::uint8_t { nothing = 0, sheet = 1, folderSheet = 2, otherCard = 3 };

    virtual ~SharePresenter() = default;

    virtual Shown shown() const = 0;
    /// Shows a share sheet over the model, which outlives it.
    virtual void showSheet(logic::ShareSheetModel& model, ShareSheetHooks hooks) = 0;
    /// Shows the folder share sheet over the run's model, which outlives it.
    virtual void showFolderSheet(logic::FolderShareModel& model, FolderShareHooks hooks) = 0;
    /// Shows the card that asks before the set editor opens; Escape cancels it.
    virtual void showEditorAsk(const std::string& text, std::function<void()> onAccept,
                               std::function<void()> onCancel) = 0;
    /// The shown sheet, single or folder, reads its model again.
    virtual void refreshSheet() = 0;
    /// Closes what is shown once the current message is handled, unless another card came meanwhile.
    virtual void closeLater() = 0;
    virtual void close() = 0;
    /// Called after every close; empty to stop.
    virtual void setOnClosed(std::function<void()> action) = 0;
};

/// The presenter over the shell's share layer.
class LayerPresenter final : public SharePresenter {
public:
    explicit LayerPresenter(ShareLayer& layer) : layer(layer) {}

    Shown shown() const override;
    void showSheet(logic::ShareSheetModel& model, ShareSheetHooks hooks) override;
    void showFolderSheet(logic::FolderShareModel& model, FolderShareHooks hooks) override;
    void showEditorAsk(const std::string& text, std::function<void()> onAccept,
                       std::function<void()> onCancel) override;
    void refreshSheet() override;
    void closeLater() override;
    void close() override;
    void setOnClosed(std::function<void()> action) override;

private:
    ShareLayer& layer;
};

} // namespace bt6::ui::community
