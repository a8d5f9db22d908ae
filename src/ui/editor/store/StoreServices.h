#pragma once

#include "store/FileLedger.h"
#include "store/host/StoreHost.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bt6::ui::editor {

/// What the editor keeps of the store: the client, the ledger of installed packs and the packs whose install this
/// editor has booked. Exists only while the store has an address. Message thread.
struct StoreServices {
    static constexpr const char* ledgerFileName = "installed-packs.txt";

    explicit StoreServices(core::store::StoreSetup setup);

    /// Books a finished download once: its files are rescanned and the ledger lists them. False when it was booked
    /// already or installed nothing.
    bool bookInstall(const std::string& id, const std::vector<std::string>& files);

    core::store::StoreHost host;
    core::store::FileLedger ledger;
    std::set<std::string> installedPackIds;
    /// Queues a file for a rescan of the library index.
    std::function<void(const std::string& path)> rescan;
};

} // namespace bt6::ui::editor
