/*
 * Merges what the store, the installed ids and the downloads report into one row a library, and
 * derives each row's action and texts from that row on demand. Updates find their row by library
 * id. The failure note shares `statusText` with other notes, so the model remembers which text it
 * put there and for which library.
 */
#include "ui/store/logic/StorePageModel.h"

#include "store/included/IncludedKits.h"

#include <algorithm>
#include <map>

namespace bt6::ui::store::logic {

using core::store::DownloadEntry;

void StorePageModel::setLibraries(std::vector<core::store::StoreLibrary> libraries)
{
    // Old rows are set aside by id so that a relisted library gets its download entry back; a
    // library no longer listed loses its entry.
    std::map<std::string, StoreRow> kept;
    for (auto& row : rows)
        kept.emplace(row.library.id, std::move(row));
    rows.clear();
    for (auto& library : libraries) {
        StoreRow next;
        if (const auto found = kept.find(library.id); found != kept.end())
            next = std::move(found->second);
        next.library = std::move(library);
        // The mark is worked out from `installedIds`, so `setInstalled` may come before or after
        // the libraries.
        next.installed = installedIds.contains(next.library.id);
        rows.push_back(std::move(next));
    }
}

void StorePageModel::setInstalled(std::set<std::string> ids)
{
    installedIds = std::move(ids);
    for (auto& row : rows)
        row.installed = installedIds.contains(row.library.id);
}

bool StorePageModel::setDownload(const std::string& id, const DownloadEntry& entry)
{
    for (auto& row : rows)
        if (row.library.id == id) {
            // Both flags compare the old state with the new one, so they must be taken before the
            // entry is overwritten. A repeated failed entry does not write the note again.
            const bool failedNow =
                entry.state == DownloadEntry::State::Failed && row.download.state != DownloadEntry::State::Failed;
            const bool startsAgain =
                core::store::isUnderWay(entry.state) && !core::store::isUnderWay(row.download.state);
            row.download = entry;
            if (failedNow) {
                failedId = id;
                // The note reads its reason from `row.download`, so the entry has to be stored
                // first.
                failureShown = failureNote(row);
                statusText = failureShown;
            } else if (startsAgain && id == failedId) {
                // A note that has since replaced the failure text stays. Only the latest failure
                // is tracked: if A fails and then B, restarting A leaves B's note.
                if (statusText == failureShown)
                    statusText.clear();
                failedId.clear();
                failureShown.clear();
            }
            return true;
        }
    return false;
}

void StorePageModel::openDetail(const std::string& id)
{
    requestedDetail = id;
    detail.reset();
}

void StorePageModel::backToList()
{
    requestedDetail.clear();
    detail.reset();
}

bool StorePageModel::takeDetail(core::store::LibraryDetail next)
{
    // This drops an answer that arrives after the user went back or opened another library.
    if (requestedDetail.empty() || next.library.id != requestedDetail)
        return false;
    detail = std::move(next);
    return true;
}

// The pointer goes into `rows` and must not be kept across `setLibraries`.
const StoreRow* StorePageModel::row(const std::string& id) const
{
    const auto found = std::ranges::find_if(rows, [&](const StoreRow& r) { return r.library.id == id; });
    return found != rows.end() ? &*found : nullptr;
}

bool StorePageModel::setPlaying(const std::string& address, bool playing)
{
    const std::string next = playing ? address : std::string();
    return std::exchange(playingClip, next) != next;
}

int StorePageModel::percentOf(const DownloadEntry& entry)
{
    return core::store::percentDone(entry.progress);
}

RowAction StorePageModel::actionOf(const StoreRow& row)
{
    // Order matters: installed wins over a running download, and a running download over
    // ownership.
    if (row.installed || row.download.state == DownloadEntry::State::Installed)
        return RowAction::Installed;
    if (core::store::isUnderWay(row.download.state))
        return RowAction::Progress;
    return row.library.owned ? RowAction::Download : RowAction::Buy;
}

std::string StorePageModel::downloadNote(const StoreRow& row)
{
    constexpr std::int64_t msPerSecond = 1000;
    const auto& download = row.download;
    if (download.state != DownloadEntry::State::Queued || download.retryDueMicros == 0)
        return {};
    // Rounds up, so a wait never shows as 0 s before it ends: 4200 ms gives 5199 / 1000 = 5, and 1
    // ms gives 1.
    const auto seconds = (download.retryInMs + msPerSecond - 1) / msPerSecond;
    return download.statusText + " in " + std::to_string(seconds) + " s";
}

std::string StorePageModel::failureNote(const StoreRow& row)
{
    const auto& reason = row.download.statusText;
    return row.library.name + " could not be downloaded" + (reason.empty() ? "" : ": " + reason)
           + ". Press DOWNLOAD to try again.";
}

std::string StorePageModel::actionText(const StoreRow& row)
{
    switch (actionOf(row)) {
    case RowAction::Installed: return "INSTALLED";
    case RowAction::Progress: return std::to_string(percentOf(row.download)) + "%";
    case RowAction::Buy: return "BUY";
    case RowAction::Download: break;
    }
    return "DOWNLOAD";
}

} // namespace bt6::ui::store::logic
