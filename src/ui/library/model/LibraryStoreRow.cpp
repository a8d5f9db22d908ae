/*
 * Carries the store modal through its purchase steps: an operation changes `store` first and then
 * has the owner commit, so that listeners see the new state.
 */
#include "ui/library/model/LibraryStoreRow.h"

namespace bt6::ui::library {

void LibraryStoreRow::open(int offerLane, int index)
{
    if (!store.openOn(offerLane, index))
        return;
    owner.storeRowOpened();
    owner.commit();
}

void LibraryStoreRow::close()
{
    // The cancelled offer's lane and index come from the modal's state, so this precedes the
    // reset.
    if (const auto cancelled = store.cancelUnconfirmed(); cancelled && world.checkout != nullptr)
        world.checkout->purchaseCancelled(cancelled->lane, cancelled->index);
    store.reset();
    owner.commit();
}

bool LibraryStoreRow::buy()
{
    auto* const checkout = world.checkout;
    // The checkout is asked last; if it declines, the modal stays as it was and nothing is
    // committed.
    if (!store.canBuy() || checkout == nullptr || !checkout->startPurchase(store.lane, store.index, *store.entry()))
        return false;
    store.markPurchasing(); // on the entry found again: the hook may have changed the lists
    owner.commit();
    return true;
}

void LibraryStoreRow::started()
{
    if (store.markDownloading())
        owner.commit();
}

void LibraryStoreRow::progress(int percent)
{
    if (store.markProgress(percent))
        owner.commit();
}

void LibraryStoreRow::installed()
{
    store.markInstalled();
    owner.commit();
}

void LibraryStoreRow::failed(std::string text)
{
    store.markFailed(std::move(text));
    owner.commit();
}

} // namespace bt6::ui::library
