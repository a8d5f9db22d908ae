#pragma once

#include "store/host/PurchaseHooks.h"
#include "ui/library/model/LibraryViewModel.h"

#include <functional>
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

/// Fills the model's `startPurchase`, `pumpPurchase` and `purchaseCancelled` over the store client: an owned or free
/// offer downloads, any other opens its page. The model learns where the download stands each time the modal's
/// timer pumps it. The provider is asked at each call, so that the hooks always act on the live store client.
/// Message thread.
void wireStorePurchases(LibraryViewModel& model, std::function<core::store::PurchaseHooks()> provider,
    StorePurchaseHooks hooks);

} // namespace bt6::ui::library
