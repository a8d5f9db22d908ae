/*
 * Carries out the share service's requests as cards on the share layer. It keeps no record of what
 * is up: the kind of card is read from the layer's current card each time, so it cannot go stale
 * when the layer closes a card itself.
 */
#include "ui/community/share/SharePresenter.h"

#include "ui/community/ShareLayer.h"
#include "ui/community/share/EditorAskCard.h"
#include "ui/community/share/FolderShareSheet.h"
#include "ui/community/share/ShareSheet.h"

namespace bt6::ui::community {

// A card of neither sheet type, such as the one from showEditorAsk, is reported as otherCard.
SharePresenter::Shown LayerPresenter::shown() const
{
    auto* card = layer.currentCard();
    if (card == nullptr)
        return Shown::nothing;
    if (dynamic_cast<ShareSheet*>(card) != nullptr)
        return Shown::sheet;
    return dynamic_cast<FolderShareSheet*>(card) != nullptr ? Shown::folderSheet : Shown::otherCard;
}

void LayerPresenter::showSheet(logic::ShareSheetModel& model, ShareSheetHooks hooks)
{
    layer.show(std::make_unique<ShareSheet>(model, std::move(hooks)));
}

void LayerPresenter::showFolderSheet(logic::FolderShareModel& model, FolderShareHooks hooks)
{
    layer.show(std::make_unique<FolderShareSheet>(model, std::move(hooks)));
}

void LayerPresenter::showEditorAsk(const std::string& text, std::function<void()> onAccept,
                                   std::function<void()> onCancel)
{
    auto card = std::make_unique<FixAskCard>();
    card->setBody(text);
    card->onAccept = std::move(onAccept);
    card->onCancel = std::move(onCancel);
    layer.show(std::move(card));
}

// With no card both casts give null and nothing happens; other cards are left as they are.
void LayerPresenter::refreshSheet()
{
    if (auto* sheet = dynamic_cast<ShareSheet*>(layer.currentCard()))
        sheet->refresh();
    else if (auto* folder = dynamic_cast<FolderShareSheet*>(layer.currentCard()))
        folder->refresh();
}

void LayerPresenter::closeLater()
{
    layer.closeLater();
}

void LayerPresenter::close()
{
    layer.close();
}

// Replaces the earlier action, since the layer holds one; an empty function takes it away.
void LayerPresenter::setOnClosed(std::function<void()> action)
{
    layer.onClosed = std::move(action);
}

} // namespace bt6::ui::community
