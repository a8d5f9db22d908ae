/*
 * Decides which downloaded community sets to ask the service about, digests the answers and turns
 * the result into library labels. plan() hands out one request at a time under a fresh token, and
 * takeAnswer() must get that token back before another can go out. The first request also probes
 * the service, so both calls update the caller's availability value. updateLabels() then compares
 * installed versions with the newest ones recorded.
 */
#include "ui/editor/community/CommunityUpdateRecord.h"

#include "platform/PathText.h"
#include "store/community/CommunityAddresses.h"

#include <algorithm>

namespace bt6::ui::editor {
namespace {

using Code = core::store::community::CommunityStatus::Code;

// The split matters to plan(): switchedOff blocks further requests, while unreachable lets a later
// one probe again.
CommunityAvailability probeOutcome(Code code)
{
    if (code == Code::Ok)
        return CommunityAvailability::available;
    return code == Code::Unavailable ? CommunityAvailability::switchedOff : CommunityAvailability::unreachable;
}

} // namespace

CommunityUpdateRecord& communityUpdateRecord()
{
    static CommunityUpdateRecord record;
    return record;
}

std::optional<CommunityUpdateRecord::Request> CommunityUpdateRecord::plan(const std::vector<std::string>& candidates,
    bool showing, bool justShown, CommunityAvailability& availability)
{
    // Must come before the test below, or a pause would outlast the showing that is meant to end
    // it.
    if (justShown)
        paused = false;
    if (!showing || disabled || inFlight != 0 || paused || availability == CommunityAvailability::probing
        || availability == CommunityAvailability::switchedOff)
        return std::nullopt;

    // Sorting and removing duplicates keeps a repeated id from using up two places. Ids beyond the
    // limit wait for a later request, once the answered ones are in checked.
    std::vector<std::string> ordered(candidates);
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    Request request;
    for (const auto& id : ordered) {
        if (request.ids.size() >= idsPerRequest)
            break;
        if (core::store::community::isCommunityId(id) && checked.count(id) == 0)
            request.ids.push_back(id);
    }
    if (request.ids.empty())
        return std::nullopt;

    request.token = ++tokenCounter;
    inFlight = request.token;
    requested = request.ids;
    if (availability == CommunityAvailability::unknown || availability == CommunityAvailability::unreachable) {
        availability = CommunityAvailability::probing;
        probe = request.token;
    }
    return request;
}

void CommunityUpdateRecord::takeAnswer(std::uint64_t token, const core::store::community::CommunityStatus& status,
    const core::store::community::CatalogPage& page, CommunityAvailability& availability)
{
    // A cancel says nothing about the service, so the availability goes back to unknown and the
    // ids stay out of checked.
    if (status.code == Code::Canceled) {
        if (token == probe) {
            probe = 0;
            if (availability == CommunityAvailability::probing)
                availability = CommunityAvailability::unknown;
        }
        if (token == inFlight) {
            inFlight = 0;
            requested.clear();
        }
        return;
    }
    if (token == probe) {
        probe = 0;
        availability = probeOutcome(status.code);
    }
    // Drops a late answer whose request was already settled, for example by a cancel; token 0 in
    // inFlight matches no request, as tokens start at 1.
    if (token != inFlight)
        return;
    inFlight = 0;
    if (status.code == Code::Unavailable) {
        // Nothing in this class clears disabled, whereas paused ends when the library is next
        // shown.
        disabled = true;
    } else if (!status.ok()) {
        paused = true;
    } else {
        for (const auto& item : page.items)
            if (item.kind == core::store::community::CatalogItem::Kind::Qub)
                newest[item.qub.id] = item.qub.version;
        // Marks all ids that were asked, including those the page left out, so an id unknown to
        // the service is not asked again and again.
        checked.insert(requested.begin(), requested.end());
    }
    requested.clear();
}

std::map<std::string, CommunityLabel> updateLabels(const std::vector<InstalledCommunitySet>& sets,
    const CommunityUpdateRecord& record,
    const std::function<community::logic::DownloadView(const std::string& id)>& downloadView)
{
    using community::logic::DownloadView;
    std::map<std::string, CommunityLabel> labels;
    for (const auto& set : sets) {
        const auto view = downloadView ? downloadView(set.id) : DownloadView{};
        std::optional<CommunityLabel> label;
        // Relies on the running states lying in one unbroken range from Queued to Installing.
        // Progress wins over an update offer, so the offer disappears while its download runs.
        if (view.state >= DownloadView::Queued && view.state <= DownloadView::Installing) {
            label = CommunityLabel{CommunityLabel::Kind::progress, std::clamp(view.progress, 0, 100)};
        } else if (set.version != 0) {
            // Version 3 on disk against 5 known gives an update label; 5 against 5, or an id with
            // no known version, gives none.
            const auto known = record.newest.find(set.id);
            if (known != record.newest.end() && known->second > set.version)
                label = CommunityLabel{CommunityLabel::Kind::update, 0};
        }
        if (label)
            labels[absolutePathOrEmpty(set.path)] = *label;
    }
    return labels;
}

std::string absolutePathOrEmpty(const std::string& path)
{
    return path.empty() ? std::string() : fs::absolutePath(path);
}

} // namespace bt6::ui::editor
