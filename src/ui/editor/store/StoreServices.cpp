/*
 * Ties the store client to a ledger kept in its data folder.
 */
#include "ui/editor/store/StoreServices.h"

namespace bt6::ui::editor {

// `host` takes `setup` by move, so the ledger's path comes from `host.setup()`.
StoreServices::StoreServices(core::store::StoreSetup setup)
    : host(std::move(setup)), ledger(host.setup().dataFolder + "/" + ledgerFileName)
{
}

bool StoreServices::bookInstall(const std::string& id, const std::vector<std::string>& files)
{
    // Empty goes first, so a result without files leaves the id free.
    if (files.empty() || !installedPackIds.insert(id).second)
        return false;
    if (rescan)
        for (const auto& file : files)
            rescan(file);
    if (!id.empty())
        ledger.setPaths(id, files);
    return true;
}

} // namespace bt6::ui::editor
