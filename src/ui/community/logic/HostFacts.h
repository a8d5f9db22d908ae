#pragma once

#include "store/community/CatalogAnswers.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bt6::ui::community::logic {

using core::store::community::QubSummary;

/// One id's download as the editor reports it.
struct DownloadView {
    enum State : std::uint8_t { None = 0, Queued = 1, Downloading = 2, Downloading2 = 3, Installing = 4, InLibrary = 5,
        Failed = 6 };
    std::uint8_t state = None;
    std::int32_t progress = 0; ///< percent
};

/// What the editor tells the community browser about its user: the sign-in, the sets in the library, the downloads,
/// and which sets are the user's own; and what that leaves a GET press, a like or a rating to offer. The rows the
/// answers depend on are handed in. A plain value. Message thread only.
class HostFacts {
public:
    bool signedIn() const noexcept { return signedInNow; }
    void setSignedIn(bool signedIn) noexcept { signedInNow = signedIn; }

    /// The community ids of the sets in the library.
    const std::set<std::string>& localIds() const noexcept { return local; }
    void setLocalIds(std::set<std::string> ids) { local = std::move(ids); }

    DownloadView downloadOf(const std::string& id) const;
    /// None forgets the id's download.
    void setDownload(const std::string& id, DownloadView view);
    /// A get request that the host accepted: the ids are queued and polled until the editor reports them.
    void noteGetRequested(const std::vector<std::string>& ids);
    /// The downloads under way, and the requested ids that the editor has not reported yet.
    std::vector<std::string> idsToWatch() const;

    /// The user's handle and the ids of their shares, as the my-shares list last gave them.
    void setOwnShares(std::string handle, std::set<std::string> shareIds);
    /// The service answered that the set is the user's own.
    void noteOwn(const std::string& id);
    /// A share of the user's, or a row whose handle is theirs (ignoring ASCII case); `row` may be null.
    bool isOwn(const std::string& id, const QubSummary* row) const;

    /// The `GetAction` code of the set's GET button; `row` may be null.
    std::uint8_t actionFor(const std::string& id, const QubSummary* row) const;
    bool canLike(const std::string& id, const QubSummary* row) const;
    /// Liking is allowed and the user has the set, or had it.
    bool canRate(const std::string& id, const QubSummary* row) const;

private:
    bool signedInNow = false;
    std::set<std::string> local;
    std::map<std::string, DownloadView> downloads;
    std::set<std::string> watchIds;
    std::string ownHandle;
    std::set<std::string> myShareIds;
    /// Sets the service answered were the user's own when they were liked or rated.
    std::set<std::string> ownIds;
};

/// A download that is queued, running or installing.
bool isDownloading(std::uint8_t state) noexcept;

} // namespace bt6::ui::community::logic
