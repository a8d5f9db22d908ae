#pragma once

#include "store/community/CatalogAnswers.h"
#include "store/community/CommunityStatus.h"

#include <optional>
#include <utility>

// The community answers about downloads, shares and the signed-in user's own lists, and their readers, under the
// rules of the catalog readers. Pure functions; any thread.
namespace bt6::core::store::community {

/// One downloadable version of a shared set.
struct DownloadItem {
    std::string id;
    std::uint64_t version = 0;
    std::string url;
    std::string sha256; ///< lower-case hex
    std::uint64_t size = 0;
    std::string folder;
    std::string file;
};

struct CollectionDownload {
    std::string collection_id;
    std::string folder;
    std::uint64_t expires = 0;
    std::vector<DownloadItem> items;
};

/// A sample that a refusal or removal points at.
struct RefusalSample {
    std::uint32_t art = 0, group = 0, rr = 0;
    std::string library;
    std::string qub;
};

/// Why the service refused a share.
struct Refusal {
    std::string code, detail, library;
    std::vector<std::string> libraries;
    std::uint32_t count = 0;
    bool truncated = false;
    std::vector<RefusalSample> samples;
    std::string original_id, original_handle;
};

/// Why the service took a share down.
struct Removal {
    std::string code, detail, library;
    std::vector<std::string> libraries;
    std::uint32_t count = 0;
    bool truncated = false;
    std::vector<RefusalSample> affected;
};

struct ShareStatusItem {
    std::string qub_id;
    ShareState state = ShareState::Unknown;
    std::optional<Refusal> refusal;
    std::optional<Removal> removal;
    std::uint64_t version = 0;
    std::uint64_t live_version = 0;
};

struct UploadReservation {
    std::string upload_id; ///< lower-case hex
    std::string qub_id;
    std::string handle;
    std::uint64_t version = 0;
    std::string collection_id;
    std::uint64_t expires = 0;
};

/// A presigned PUT: where the upload copy goes and the headers it must carry.
struct UploadTicket {
    std::string upload_id; ///< lower-case hex
    std::string put_url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::uint64_t expires = 0;

    /// The headers to send for a file of this size and SHA-256: only when every header of the ticket fits it
    /// (content-length equal, the checksum equal and present, otherwise only x-amz- and content-type).
    bool putHeaders(std::uint64_t bytes, std::string_view sha256Hex,
        std::vector<std::pair<std::string, std::string>>& out) const;
};

/// One of the user's shared sets.
struct MineRow : QubSummary {
    ShareState state = ShareState::Unknown;
    std::optional<Refusal> refusal;
    std::optional<Removal> removal;
    std::uint64_t latest_version = 0;
    std::vector<std::uint32_t> gets_30d;
};

struct MineAnswer {
    std::string handle;
    std::vector<MineRow> rows;
    std::vector<CollectionSummary> collections;
    std::uint32_t skipped = 0;
};

enum class AccountList : std::uint8_t { Got, Liked };

struct AccountListRow : QubSummary {
    std::uint64_t got_version = 0;
    std::uint64_t at = 0;
};

struct AccountListPage {
    std::uint64_t total = 0, page = 1, per_page = 0;
    std::vector<AccountListRow> rows;
    std::uint32_t skipped = 0;
};

bool readDownloadItem(const json::Value& value, DownloadItem& item, std::string_view expectedId);
StoreStatus readCollectionDownload(const json::Value& answer, std::string_view collectionId, CollectionDownload& out);
bool readRefusal(const json::Value& answer, std::optional<Refusal>& out);
bool readRemoval(const json::Value& answer, std::optional<Removal>& out);
bool readShareStatusItem(const json::Value& value, ShareStatusItem& item);
StoreStatus readUploadReservation(const json::Value& answer, UploadReservation& out);
StoreStatus readUploadTicket(const json::Value& answer, UploadTicket& out);
StoreStatus readMineAnswer(const ObjectHosts& hosts, const json::Value& answer, MineAnswer& out);
StoreStatus readAccountListPage(const ObjectHosts& hosts, const json::Value& answer, AccountList list,
    AccountListPage& out);
Refusal refusalFromRemoval(const Removal& removal);

} // namespace bt6::core::store::community
