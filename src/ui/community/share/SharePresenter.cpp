#include "ui/community/share/SharePresenter.h"

#include "ui/community/ShareLayer.h"
#include "ui/community/share/EditorAskCard.h"
#include "ui/community/share/ShareSheet.h"

namespace bt6::ui::community {

SharePresenter::Shown LayerPresenter::shown() const
{
    auto* card = layer.currentCard();
    if (card == nullptr)
        return Shown::nothing;
    return dynamic_cast<ShareSheet*>(card) != nullptr ? Shown::sheet : Shown::otherCard;
}

void LayerPresenter::showSheet(logic::ShareSheetModel& model, ShareSheetHooks hooks)
{
    layer.show(std::make_unique<ShareSheet>(model, std::move(hooks)));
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

void LayerPresenter::refreshSheet()
{
    if (auto* sheet = dynamic_cast<ShareSheet*>(layer.currentCard()))
        sheet->refresh();
}

void LayerPresenter::closeLater()
{
    layer.closeLater();
}

void LayerPresenter::close()
{
    layer.close();
}

void LayerPresenter::setOnClosed(std::function<void()> action)
{
    layer.onClosed = std::move(action);
}

} // namespace bt6::ui::community
