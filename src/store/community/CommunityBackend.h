/*
 * Sets out the operations of the community service as one abstract class, with the plain request
 * and answer structs they pass. Results come back through reference parameters, and the returned
 * status tells whether the call succeeded. Some calls build on others: requestDownload fills the
 * item that fetchFile reads, and requestUploadTicket fills the ticket that putUpload takes.
 * CommunityDownloadBackend uses this interface for the download side. After a request by ids,
 * orderPage can bring the rows of a catalog page into the asked order.
 */
#pragma once

#include "store/community/ShareAnswers.h"
#include "store/download/StoreBackend.h"

#include <atomic>
#include <functional>
#include <optional>

namespace bt6::core::store::community {

struct LikeAnswer {
    std::string id;
    bool liked = false;
    std::uint64_t likes = 0;
};

// Has the user's own stars beside the average and count of the ratings, the same kinds of value
// that QubSummary keeps in Me and Rating.
struct RateAnswer {
    std::string id;
    std::uint32_t stars = 0;
    double average = 0.0;
    std::uint32_t count = 0;
};

/// The changeable fields of a collection; unset fields are not sent.
struct CollectionFields {
    // An unset optional and one that holds an empty text differ: the first leaves the field out of
    // the request, the second is still a set field.
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> drum;
    std::optional<std::vector<std::string>> tags;
};

struct ReserveRequest {
    std::string qubId;
    std::string collectionId;
};

struct TicketRequest {
    std::string uploadId;
    std::uint64_t bytes = 0;
    std::string sha256;
};

struct CompleteRequest {
    std::string uploadId;
    std::string name;
    std::string drum;
    std::string description;
    std::vector<std::string> tags;
    std::uint32_t previewArt = 0;
    std::uint32_t descriptorVersion = 0;
    // The vector type does not fix a length; the descriptors in a match set have descriptorValues,
    // that is 57, values.
    std::vector<float> descriptor;
};

struct CompleteAnswer {
    std::string id;
    std::uint64_t version = 0;
    ShareState state = ShareState::Unknown;
    // Empty until an answer sets it, so test it before reading; dereferencing an empty optional is
    // undefined.
    std::optional<Refusal> refusal;
};

// This is 2 GiB, one more than a signed 32-bit integer can hold, so sizes compared with it need 64
// bits.
inline constexpr std::uint64_t maxUploadBytes = 2147483648ull;

/// The community service's operations. Each blocks its worker thread, resets its output first, never throws and
/// takes a cancel flag (may be null) last.
class CommunityBackend {
public:
    using Cancel = const std::atomic<bool>*;
    using PutProgress = std::function<void(std::uint64_t sent, std::uint64_t total)>;

    // Lets an implementation be destroyed through a pointer to this class.
    virtual ~CommunityBackend() = default;

    virtual CommunityStatus fetchCatalog(const CatalogQuery& query, CatalogPage& page, Cancel cancel) = 0;
    virtual CommunityStatus fetchQub(const std::string& id, QubDetail& detail, Cancel cancel) = 0;
    virtual CommunityStatus fetchCollection(const std::string& id, CollectionPage& page, Cancel cancel) = 0;
    virtual CommunityStatus fetchMatchSet(const std::string& drum, std::uint32_t descriptorVersion, MatchSet& set,
        Cancel cancel) = 0;
    virtual CommunityStatus requestDownload(const std::string& id, DownloadItem& item, Cancel cancel) = 0;
    virtual CommunityStatus requestCollectionDownload(const std::string& id, CollectionDownload& out,
        Cancel cancel) = 0;
    // Takes the wanted state, so repeating a call asks for the same thing and does not flip it.
    virtual CommunityStatus like(const std::string& id, bool on, LikeAnswer& answer, Cancel cancel) = 0;
    virtual CommunityStatus rate(const std::string& id, std::uint32_t stars, RateAnswer& answer, Cancel cancel) = 0;
    virtual CommunityStatus report(const std::string& id, const std::string& reason, const std::string& note,
        Cancel cancel) = 0;
    // Returns StoreStatus, unlike its neighbours, so CommunityDownloadBackend::downloadFile can
    // hand the result on without toStoreStatus.
    virtual StoreStatus fetchFile(const DownloadItem& item, const std::string& stagingPath,
        std::uint64_t resumeOffset, const StoreBackend::Progress& progress, Cancel cancel) = 0;
    virtual CommunityStatus setHandle(const std::string& handle, std::string& stored, Cancel cancel) = 0;
    virtual CommunityStatus reserveUpload(const ReserveRequest& request, UploadReservation& out, Cancel cancel) = 0;
    virtual CommunityStatus requestUploadTicket(const TicketRequest& request, UploadTicket& out, Cancel cancel) = 0;
    virtual CommunityStatus putUpload(const UploadTicket& ticket, const std::string& path, std::uint64_t bytes,
        const std::string& sha256, const PutProgress& progress, Cancel cancel) = 0;
    virtual CommunityStatus completeUpload(const CompleteRequest& request, CompleteAnswer& out, Cancel cancel) = 0;
    virtual CommunityStatus fetchStatus(const std::string& id, ShareStatusItem& item, Cancel cancel) = 0;
    virtual CommunityStatus fetchStatusBatch(const std::vector<std::string>& ids, std::vector<ShareStatusItem>& items,
        Cancel cancel) = 0;
    virtual CommunityStatus fetchMine(MineAnswer& answer, Cancel cancel) = 0;
    virtual CommunityStatus unshare(const std::string& id, Cancel cancel) = 0;
    virtual CommunityStatus unshareCollection(const std::string& id, Cancel cancel) = 0;
    virtual CommunityStatus deleteShare(const std::string& id, Cancel cancel) = 0;
    virtual CommunityStatus deleteCollection(const std::string& id, Cancel cancel) = 0;
    // Gives back just the new id, while updateCollection fills a whole summary.
    virtual CommunityStatus createCollection(const CollectionFields& fields, std::string& id, Cancel cancel) = 0;
    virtual CommunityStatus updateCollection(const std::string& id, const CollectionFields& fields,
        CollectionSummary& out, Cancel cancel) = 0;
    virtual CommunityStatus fetchAccountList(AccountList list, std::uint32_t page, std::uint32_t perPage,
        AccountListPage& out, Cancel cancel) = 0;
};

/// "community:" and the id: the key of a community download in a download queue.
std::string communityDownloadId(std::string_view id);

/// The JSON members of the set fields, in the order name, description, tags, drum.
std::string collectionFieldsJson(const CollectionFields& fields);

/// Puts the page's rows into the order of the asked ids, each id's first sample-set row once; the rest are
/// counted as skipped.
void orderPage(const CatalogQuery& query, CatalogPage& page);

} // namespace bt6::core::store::community
