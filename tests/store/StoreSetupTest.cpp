/*
 * This test shows that the store host gets its addresses and trust file from the user's settings
 * and gives an Unreachable status while no address is set. The same request runs twice: once on a
 * setup read before any address is stored, then on one read after the loopback service's addresses
 * are written. The offline half must come first, because it relies on the address being absent.
 */
#include "store/host/StoreHost.h"

#include "library/settings/UiSettings.h"
#include "support/LoopbackService.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

namespace bt6::core::store {
namespace {

TEST(StoreSetup, ComesFromTheUserSettingsAndIsOfflineWithoutThem)
{
    test::startMessageThread();
    {
        const auto setup = StoreSetup::fromUserSettings();
        EXPECT_TRUE(setup.transport.baseAddress.empty());
        EXPECT_TRUE(setup.communityFolder.ends_with("/Community"));
        StoreHost offline(setup);
        json::Value answer;
        EXPECT_EQ(offline.storeBackend().request(HttpStoreBackend::Method::Get, "/api/b6/community/catalog", {},
                      answer, nullptr).code,
            StoreStatus::Code::Unreachable);
    }
    test::LoopbackService service;
    {
        // The settings object is gone before the setup is read again, so the values must come from
        // what it stored.
        ui::UiSettings settings;
        settings.setString("ui.store.address", service.api());
        settings.setString("ui.community.objectAddress", service.objects());
        settings.setString("ui.community.deliveryAddress", service.delivery());
        settings.setString("ui.network.trustFile", service.trustFile());
    }
    const auto setup = StoreSetup::fromUserSettings();
    EXPECT_EQ(setup.transport.baseAddress, service.api());
    EXPECT_EQ(setup.objects.delivery, service.delivery());
    StoreHost host(setup);
    json::Value answer;
    // Success needs both the address and the trust file to arrive, since the service's certificate
    // isn't vouched for by the system's authorities.
    EXPECT_TRUE(host.storeBackend().request(HttpStoreBackend::Method::Get, "/api/b6/community/catalog", {}, answer,
        nullptr).ok());
}

} // namespace
} // namespace bt6::core::store
