/*
 * Picks the kits to offer from the catalog and folds the download entries of several kits into one
 * summary. Both work only on what they are passed. The test for an entry being under way is shared
 * with the banner code, so both agree on what counts as running.
 */
#include "store/included/IncludedKits.h"

#include <algorithm>

namespace bt6::core::store {

std::vector<KitItem> includedKitsFromCatalog(const std::vector<StorePack>& catalog, bool catalogLoaded,
    const std::set<std::string>& installedIds)
{
    std::vector<KitItem> kits;
    if (!catalogLoaded)
        return kits;
    std::set<std::string> seen;
    // The insert comes last, so only a pack that passes every other test claims its id for later
    // duplicates.
    for (const auto& pack : catalog)
        if (pack.included && pack.installable && !pack.id.empty() && !installedIds.contains(pack.id)
            && seen.insert(pack.id).second)
            kits.push_back({pack.id, pack.name, pack.bytes});
    return kits;
}

bool isUnderWay(DownloadEntry::State state) noexcept
{
    using S = DownloadEntry::State;
    return state == S::Queued || state == S::Fetching || state == S::Downloading || state == S::Installing;
}

KitProgress kitProgress(const std::vector<DownloadEntry>& pending, const std::vector<std::uint64_t>& sizes)
{
    KitProgress summary;
    const DownloadEntry* firstActive = nullptr;
    const DownloadEntry* firstFailed = nullptr;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const auto& entry = pending[i];
        const std::uint64_t size = i < sizes.size() && sizes[i] > 0 ? sizes[i] : entry.progress.bytesTotal;
        summary.totalBytes += size;
        // Failed and idle entries add to the total only. Sizes of 100 and 300, the first installed
        // and the second at 100 bytes, give 200 of 400, or 50 percent.
        if (entry.state == DownloadEntry::State::Installed)
            summary.installedBytes += size;
        else if (isUnderWay(entry.state))
            summary.installedBytes += std::min(entry.progress.bytesDone, size);
        if (isUnderWay(entry.state) && firstActive == nullptr)
            firstActive = &entry;
        if (entry.state == DownloadEntry::State::Failed && firstFailed == nullptr)
            firstFailed = &entry;
    }
    // A failure shows only once nothing is under way any more.
    const auto* shown = firstActive != nullptr ? firstActive : firstFailed;
    summary.active = firstActive != nullptr;
    summary.failed = firstActive == nullptr && firstFailed != nullptr;
    if (shown != nullptr) {
        summary.statusText = shown->statusText;
        summary.retrySeconds = static_cast<int>((shown->retryInMs + 999) / 1000);
    }
    // With no known total the percentage stays 0, which also avoids dividing by zero.
    if (summary.totalBytes > 0)
        summary.percent = static_cast<int>(std::min<std::uint64_t>(100, summary.installedBytes * 100 / summary.totalBytes));
    return summary;
}

} // namespace bt6::core::store
