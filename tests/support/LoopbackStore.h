#pragma once

#include "store/host/StoreHost.h"
#include "support/LoopbackService.h"
#include "support/PrivateHome.h"

#include <filesystem>
#include <string>

namespace bt6::test {

/// The store set-up that speaks to the loopback service: its API and trust file, its object hosts, and a data
/// folder ("data") and a community folder ("Qub Files/Community") of the running test's own, both made. A test that
/// installs store libraries or keeps its data elsewhere sets those folders itself.
inline core::store::StoreSetup loopbackStoreSetup(const LoopbackService& service)
{
    const auto folder = [](const std::string& name) {
        return std::filesystem::path(scratchPath(name + "/x")).parent_path().string();
    };
    core::store::StoreSetup setup;
    setup.dataFolder = folder("data");
    setup.communityFolder = folder("Qub Files/Community");
    setup.transport = {service.api(), service.trustFile()};
    setup.objects = {service.objects(), service.delivery()};
    return setup;
}

} // namespace bt6::test
