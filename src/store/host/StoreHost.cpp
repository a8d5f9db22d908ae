#include "store/host/StoreHost.h"

#include "core/Paths.h"
#include "library/folders/LibraryFolders.h"
#include "library/settings/UiSettings.h"

namespace bt6::core::store {

StoreSetup StoreSetup::fromUserSettings()
{
    const ui::UiSettings settings;
    StoreSetup setup;
    setup.dataFolder = paths::appDataFolder().getFullPathName().toStdString();
    setup.communityFolder = lib::defaultQubFolder().getChildFile("Community").getFullPathName().toStdString();
    setup.transport.baseAddress = settings.getString("ui.store.address");
    setup.transport.trustFile = settings.getString("ui.network.trustFile");
    setup.objects.objectStore = settings.getString("ui.community.objectAddress");
    setup.objects.delivery = settings.getString("ui.community.deliveryAddress");
    return setup;
}

StoreHost::StoreHost(StoreSetup setup)
    : config(std::move(setup)), http(config.transport), account(config.dataFolder), requests(http, account)
{
}

StoreHost::~StoreHost()
{
    shutdown();
}

std::string StoreHost::stagingFolder() const
{
    return config.dataFolder + "/Downloads";
}

void StoreHost::shutdown()
{
    http.shutdown();
    coordinator.stop();
}

} // namespace bt6::core::store
