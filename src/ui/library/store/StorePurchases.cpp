/*
 * Drives the model's purchase steps from a store client. startPurchase begins a download or opens
 * a page. Each pumpPurchase then reads the download status and replays it on the model, and
 * purchaseCancelled passes a cancel back to the client.
 */
#include "ui/library/store/StorePurchases.h"

#include "store/included/IncludedKits.h"

namespace bt6::ui::library {
using core::store::DownloadEntry;

StorePurchases::StorePurchases(LibraryViewModel& shownModel, std::function<core::store::PurchaseHooks()> store,
                               StorePurchaseHooks handBack)
    : model(shownModel), provider(std::move(store)), hooks(std::move(handBack))
{
    model.hooks.checkout = this;
}

bool StorePurchases::startPurchase(int, int, const QubEntry& entry)
{
    const auto store = provider();
    const auto& id = entry.storeId;
    if (id.empty())
        return false;
    // An owned offer ends here with the download's own answer and never falls through to its page.
    if (store.isOwned && store.isOwned(id))
        return store.download && store.download(id);
    const auto page = store.pageOf ? store.pageOf(id) : std::string();
    if (!page.empty() && hooks.openPage)
        hooks.openPage(page);
    // Also false after a page was opened, because no download has begun.
    return false;
}

void StorePurchases::pumpPurchase(LibraryViewModel& shown)
{
    const auto* entry = shown.storeEntry();
    const auto store = provider();
    if (entry == nullptr || entry->storeId.empty() || !store.statusOf)
        return;
    // The copy stays usable whatever the model calls below do to the entry.
    const std::string id = entry->storeId;
    const auto status = store.statusOf(id);
    if (core::store::isUnderWay(status.state)) {
        shown.purchaseStarted();
        shown.purchaseProgress(core::store::percentDone(status.progress));
    } else if (status.state == DownloadEntry::State::Installed) {
        shown.purchaseStarted();
        shown.purchaseProgress(100);
        shown.purchaseInstalled();
        // insert reports true only for a new id, so later pumps that still find Installed skip the
        // hook.
        if (booked.insert(id).second && hooks.onInstalled && !status.installedFiles.empty())
            hooks.onInstalled(status.installedFiles);
    } else if (status.state == DownloadEntry::State::Failed) {
        shown.purchaseFailed(status.statusText);
    }
}

void StorePurchases::purchaseCancelled(int lane, int index)
{
    const auto& list = model.laneList(lane);
    const auto store = provider();
    if (index >= 0 && index < static_cast<int>(list.size()) && store.cancel && !list[index].storeId.empty())
        store.cancel(list[index].storeId);
}

} // namespace bt6::ui::library
