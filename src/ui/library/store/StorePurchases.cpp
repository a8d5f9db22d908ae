#include "ui/library/store/StorePurchases.h"

#include "store/included/IncludedKits.h"

#include <memory>
#include <set>

namespace bt6::ui::library {
namespace {

using core::store::DownloadEntry;

int percentOf(const DownloadEntry& entry)
{
    const auto& progress = entry.progress;
    if (progress.bytesTotal == 0)
        return 0;
    return static_cast<int>(std::min<std::uint64_t>(100, progress.bytesDone * 100 / progress.bytesTotal));
}

} // namespace

void wireStorePurchases(LibraryViewModel& model, std::function<core::store::PurchaseHooks()> provider,
    StorePurchaseHooks hooks)
{
    auto booked = std::make_shared<std::set<std::string>>();
    model.startPurchase = [provider, hooks](int, int, const QubEntry& entry) {
        const auto store = provider();
        const auto& id = entry.storeId;
        if (id.empty())
            return false;
        if (store.isOwned && store.isOwned(id))
            return store.download && store.download(id);
        const auto page = store.pageOf ? store.pageOf(id) : std::string();
        if (!page.empty() && hooks.openPage)
            hooks.openPage(page);
        return false;
    };
    model.pumpPurchase = [provider, hooks, booked](LibraryViewModel& shown) {
        const auto* entry = shown.storeEntry();
        const auto store = provider();
        if (entry == nullptr || entry->storeId.empty() || !store.statusOf)
            return;
        const std::string id = entry->storeId;
        const auto status = store.statusOf(id);
        if (core::store::isUnderWay(status.state)) {
            shown.purchaseStarted();
            shown.purchaseProgress(percentOf(status));
        } else if (status.state == DownloadEntry::State::Installed) {
            shown.purchaseStarted();
            shown.purchaseProgress(100);
            shown.purchaseInstalled();
            if (booked->insert(id).second && hooks.onInstalled && !status.installedFiles.empty())
                hooks.onInstalled(status.installedFiles);
        } else if (status.state == DownloadEntry::State::Failed) {
            shown.purchaseFailed(status.statusText);
        }
    };
    model.purchaseCancelled = [provider, &model](int lane, int index) {
        const auto& list = model.laneList(lane);
        const auto store = provider();
        if (index >= 0 && index < static_cast<int>(list.size()) && store.cancel && !list[index].storeId.empty())
            store.cancel(list[index].storeId);
    };
}

} // namespace bt6::ui::library
