#pragma once

#include "store/host/PurchaseHooks.h"
#include "ui/library/model/LibraryViewModel.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace bt6::ui::library {

/// What the purchase flow hands back to its owner.
struct StorePurchaseHooks {
    /// Opens a https page of an offer that is not owned yet; the store takes payment there.
    std::function<void(const std::string& address)> openPage;
    /// The files that a finished download installed, once per download.
    std::function<void(const std::vector<std::string>& paths)> onInstalled;
};

/// The model's checkout over the store client: an owned or free offer downloads, any other opens its page. The model
/// learns where the download stands each time the modal's timer pumps it. The provider is asked at each call, so
/// that a purchase always acts on the live store client. It makes itself the model's checkout, and outlives the
/// model. Message thread.
class StorePurchases final : public StoreCheckout {
public:
    StorePurchases(LibraryViewModel& model, std::function<core::store::PurchaseHooks()> provider,
                   StorePurchaseHooks hooks);

    bool startPurchase(int lane, int index, const QubEntry&) override;
    void pumpPurchase(LibraryViewModel& shown) override;
    void purchaseCancelled(int lane, int index) override;

private:
    LibraryViewModel& model;
    const std::function<core::store::PurchaseHooks()> provider;
    const StorePurchaseHooks hooks;
    /// The downloads whose installed files were handed on.
    std::set<std::string> booked;
};

} // namespace bt6::ui::library
