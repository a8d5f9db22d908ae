/*
 * Combines what the editor and the service report about the user's sets into the action each set
 * offers. Download reports, library ids and own-share ids arrive through the setters and are
 * looked up by community id, and nothing is cached between calls. Download state outranks library
 * membership, which outranks sign-in, and rating builds on the like rule, which builds on
 * ownership.
 */
#include "ui/community/logic/HostFacts.h"

#include "ui/community/logic/CommunityTexts.h"

#include <string_view>

namespace bt6::ui::community::logic {
namespace {

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool isDownloading(std::uint8_t state) noexcept
{
    // Relies on the enum order: Queued 1 to Installing 4 count as under way, InLibrary 5 and
    // Failed 6 do not.
    return state >= DownloadView::Queued && state <= DownloadView::Installing;
}

DownloadView HostFacts::downloadOf(const std::string& id) const
{
    const auto it = downloads.find(id);
    return it != downloads.end() ? it->second : DownloadView{};
}

void HostFacts::setDownload(const std::string& id, DownloadView view)
{
    if (view.state == DownloadView::None)
        downloads.erase(id);
    else
        downloads[id] = view;
}

void HostFacts::noteGetRequested(const std::vector<std::string>& ids)
{
    for (const auto& id : ids) {
        watchIds.insert(id);
        downloads[id] = DownloadView{DownloadView::Queued, 0};
    }
}

std::vector<std::string> HostFacts::idsToWatch() const
{
    std::vector<std::string> out;
    for (const auto& [id, view] : downloads)
        if (isDownloading(view.state))
            out.push_back(id);
    // A requested id is already held as Queued, so this loop adds it only after a None report
    // erased its entry. The count check also prevents listing an id twice.
    for (const auto& id : watchIds)
        if (downloads.count(id) == 0)
            out.push_back(id);
    return out;
}

void HostFacts::setOwnShares(std::string handle, std::set<std::string> shareIds)
{
    ownHandle = std::move(handle);
    myShareIds = std::move(shareIds);
}

void HostFacts::noteOwn(const std::string& id)
{
    ownIds.insert(id);
}

bool HostFacts::isOwn(const std::string& id, const QubSummary* row) const
{
    if (myShareIds.count(id) != 0 || ownIds.count(id) != 0)
        return true;
    return !ownHandle.empty() && row != nullptr && equalsIgnoringAsciiCase(row->handle, ownHandle);
}

std::uint8_t HostFacts::actionFor(const std::string& id, const QubSummary* row) const
{
    const auto view = downloadOf(id);
    if (isDownloading(view.state))
        return static_cast<std::uint8_t>(GetAction::Downloading);
    if (view.state == DownloadView::InLibrary)
        return static_cast<std::uint8_t>(GetAction::InLibrary);
    if (local.count(id) == 0) {
        if (!signedInNow)
            return static_cast<std::uint8_t>(GetAction::SignIn);
        return static_cast<std::uint8_t>(view.state == DownloadView::Failed ? GetAction::TryAgain : GetAction::Get);
    }
    // A got_version of 0 means no known version and never offers an update. With got_version 2 and
    // row version 3 a signed-in user sees Update; signed out, the same set stays InLibrary.
    if (signedInNow && row != nullptr && row->me && row->me->got_version != 0 && row->me->got_version < row->version)
        return static_cast<std::uint8_t>(GetAction::Update);
    return static_cast<std::uint8_t>(GetAction::InLibrary);
}

bool HostFacts::canLike(const std::string& id, const QubSummary* row) const
{
    return signedInNow && !isOwn(id, row);
}

bool HostFacts::canRate(const std::string& id, const QubSummary* row) const
{
    if (!canLike(id, row))
        return false;
    if (local.count(id) != 0 || downloadOf(id).state == DownloadView::InLibrary)
        return true;
    return row != nullptr && row->me && row->me->got_version != 0;
}

} // namespace bt6::ui::community::logic
