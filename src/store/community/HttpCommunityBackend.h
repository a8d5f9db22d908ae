/*
 * Declares the HTTP form of the community operations and the envelope check they share. JSON
 * operations go through the store backend, which supplies the account's fields, while file bytes
 * go through the transport directly. Results come back as a status plus an output argument that is
 * meaningful only when the status is ok. Calls do not depend on one another inside the class, so
 * the caller carries ids, items and tickets from one step to the next.
 */
#pragma once

#include "store/community/CommunityBackend.h"
#include "store/http/HttpStoreBackend.h"

namespace bt6::core::store {
// A declaration is enough because this header only holds a reference.
class StoreTransport;
}

namespace bt6::core::store::community {

/// The community operations over the store's transport, below "/api/b6/community/" of the store's address. The
/// account's fields go only with requests to that address; files come only from the object hosts. Keeps no state
/// of its own: any thread but the audio thread, several at once.
class HttpCommunityBackend final : public CommunityBackend {
public:
    // Ends with a slash, so an operation's word is appended as it is.
    static constexpr std::string_view pathPrefix = "/api/b6/community/";

    // Both references are kept and not owned, so the transport and the store must outlive this
    // object.
    HttpCommunityBackend(StoreTransport& transport, HttpStoreBackend& store, ObjectHosts hosts)
        : transport(transport), store(store), hosts(std::move(hosts))
    {
    }

    CommunityStatus fetchCatalog(const CatalogQuery& query, CatalogPage& page, Cancel cancel) override;
    CommunityStatus fetchQub(const std::string& id, QubDetail& detail, Cancel cancel) override;
    CommunityStatus fetchCollection(const std::string& id, CollectionPage& page, Cancel cancel) override;
    CommunityStatus fetchMatchSet(const std::string& drum, std::uint32_t descriptorVersion, MatchSet& set,
        Cancel cancel) override;
    CommunityStatus requestDownload(const std::string& id, DownloadItem& item, Cancel cancel) override;
    CommunityStatus requestCollectionDownload(const std::string& id, CollectionDownload& out,
        Cancel cancel) override;
    CommunityStatus like(const std::string& id, bool on, LikeAnswer& answer, Cancel cancel) override;
    CommunityStatus rate(const std::string& id, std::uint32_t stars, RateAnswer& answer, Cancel cancel) override;
    CommunityStatus report(const std::string& id, const std::string& reason, const std::string& note,
        Cancel cancel) override;
    // Takes an item from requestDownload or requestCollectionDownload. It returns a StoreStatus,
    // unlike the other operations, because the bytes are fetched by the store's ranged download.
    StoreStatus fetchFile(const DownloadItem& item, const std::string& stagingPath, std::uint64_t resumeOffset,
        const StoreBackend::Progress& progress, Cancel cancel) override;
    CommunityStatus setHandle(const std::string& handle, std::string& stored, Cancel cancel) override;
    // An upload runs through reserveUpload, requestUploadTicket, putUpload and completeUpload. The
    // same upload id has to be given to the ticket and the completion, and the size and checksum
    // used for the ticket must be given again to putUpload.
    CommunityStatus reserveUpload(const ReserveRequest& request, UploadReservation& out, Cancel cancel) override;
    CommunityStatus requestUploadTicket(const TicketRequest& request, UploadTicket& out, Cancel cancel) override;
    CommunityStatus putUpload(const UploadTicket& ticket, const std::string& path, std::uint64_t bytes,
        const std::string& sha256, const PutProgress& progress, Cancel cancel) override;
    CommunityStatus completeUpload(const CompleteRequest& request, CompleteAnswer& out, Cancel cancel) override;
    CommunityStatus fetchStatus(const std::string& id, ShareStatusItem& item, Cancel cancel) override;
    CommunityStatus fetchStatusBatch(const std::vector<std::string>& ids, std::vector<ShareStatusItem>& items,
        Cancel cancel) override;
    CommunityStatus fetchMine(MineAnswer& answer, Cancel cancel) override;
    CommunityStatus unshare(const std::string& id, Cancel cancel) override;
    CommunityStatus unshareCollection(const std::string& id, Cancel cancel) override;
    CommunityStatus deleteShare(const std::string& id, Cancel cancel) override;
    CommunityStatus deleteCollection(const std::string& id, Cancel cancel) override;
    CommunityStatus createCollection(const CollectionFields& fields, std::string& id, Cancel cancel) override;
    CommunityStatus updateCollection(const std::string& id, const CollectionFields& fields, CollectionSummary& out,
        Cancel cancel) override;
    CommunityStatus fetchAccountList(AccountList list, std::uint32_t page, std::uint32_t perPage,
        AccountListPage& out, Cancel cancel) override;

    /// The GET path of an operation with its own query and the account's fields.
    std::string communityUrl(std::string_view word, std::string_view query) const;

private:
    CommunityStatus getRequest(const std::string& path, json::Value& answer, Cancel cancel);
    // The members are a comma-separated JSON fragment without braces, to be joined with the
    // account's fields; it may be empty. An account body that comes back empty ends the call with
    // SignIn.
    CommunityStatus postRequest(std::string_view word, std::string_view members, json::Value& answer, Cancel cancel);
    CommunityStatus postOne(std::string_view word, std::string_view member, const std::string& id, Cancel cancel);

    // Used only for file bytes, in fetchFile and putUpload, which add no account fields.
    StoreTransport& transport;
    HttpStoreBackend& store;
    // Never changed after construction, so concurrent calls can read it without a lock.
    const ObjectHosts hosts;
};

/// The success-envelope check of an answer: its first "status" member is the string "success".
CommunityStatus unwrapEnvelope(StoreStatus outcome, std::int32_t http, const json::Value& answer);

} // namespace bt6::core::store::community
