/*
 * Carries out the community operations as JSON requests through the store backend and as file
 * transfers straight through the transport. An operation resets its output, checks its arguments,
 * sends one request, has the success envelope checked and then lets a reader fill the output.
 * Where the answer names an id or a transfer address, that is compared with what was asked or with
 * the accepted hosts before success is reported. Refusals made before sending carry HTTP status 0.
 * An output may already be partly filled when an answer is refused, so callers go by the returned
 * status and not by the output.
 */
#include "store/community/HttpCommunityBackend.h"

#include "store/Encoding.h"
#include "store/FileIo.h"
#include "store/community/HandleRule.h"
#include "store/http/RangedFetch.h"
#include "store/http/StoreTransport.h"
#include "store/json/JsonWriter.h"

#include <array>
#include <cmath>
#include <cstring>
#include <set>

namespace bt6::core::store::community {
namespace {

using Code = CommunityStatus::Code;

// The readers see only parsed JSON and return no HTTP status, so this one is reported for a
// verdict on an answer whose envelope has already passed.
constexpr std::int32_t readerHttp = 200;

// Status 0 marks an outcome that no HTTP answer decided: bad arguments, no sign-in, a cancel or a
// lost connection.
CommunityStatus localRefusal(Code code, std::string message)
{
    return CommunityStatus::make(code, 0, std::move(message));
}

CommunityStatus answerRefusal(std::string message)
{
    return CommunityStatus::make(Code::Malformed, readerHttp, std::move(message));
}

/// A reader's outcome as the operation's.
CommunityStatus fromReader(StoreStatus read)
{
    return toCommunityStatus(std::move(read), readerHttp);
}

// The value goes in verbatim, so it must already be JSON, such as a number, true or an array.
// Plain text belongs in textMember, which quotes it.
std::string member(std::string_view name, std::string_view jsonValue)
{
    return json::quote(name) + ":" + std::string(jsonValue);
}

std::string textMember(std::string_view name, std::string_view text)
{
    return member(name, json::quote(text));
}

// A null pointer means the caller offers no way to cancel.
bool isCanceled(CommunityBackend::Cancel cancel)
{
    return cancel != nullptr && cancel->load();
}

/// "id" as a string of at most 64 bytes, equal to the asked id.
bool answerNamesId(const json::Value& answer, const std::string& id)
{
    std::string named;
    return readText(answer, "id", named, 64) && named == id;
}

bool readWhole(const json::Value& answer, std::string_view key, std::uint64_t& out, bool required)
{
    return answer.getUInt(key, out, required);
}

// A report's reason is sent as one of these exact words, so a new reason has to be added here
// before report() lets it through.
constexpr std::array<std::string_view, 6> reportReasons{"store_samples", "copyright", "offensive", "broken",
    "misleading", "other"};

} // namespace

std::string communityDownloadId(std::string_view id)
{
    return "community:" + std::string(id);
}

// Writes only the fields that are set, as bare members without braces: a name "A" and a drum
// "kick" give "name":"A","drum":"kick". A field set to an empty text is still sent, and no set
// field at all gives an empty string, which updateCollection takes as nothing to change.
std::string collectionFieldsJson(const CollectionFields& fields)
{
    std::string out;
    const auto add = [&](const std::string& piece) {
        if (!out.empty())
            out += ',';
        out += piece;
    };
    if (fields.name)
        add(textMember("name", *fields.name));
    if (fields.description)
        add(textMember("description", *fields.description));
    if (fields.tags)
        add(member("tags", jsonStringArray(*fields.tags)));
    if (fields.drum)
        add(textMember("drum", *fields.drum));
    return out;
}

// Puts the page in the order of the asked ids and drops the rest. With ids a, b, c and a page
// holding c, a, x, the result is a, c, and skipped grows by 1 for x; b simply has no entry.
// Entries that are not of kind Qub are dropped and counted as well.
void orderPage(const CatalogQuery& query, CatalogPage& page)
{
    std::vector<CatalogItem> ordered;
    // Marks entries already moved out. It is tested before the id, so a moved-from entry is never
    // compared, and an id asked twice needs two entries to appear twice.
    std::vector<bool> taken(page.items.size(), false);
    for (const auto& id : query.ids)
        for (std::size_t i = 0; i < page.items.size(); ++i)
            if (!taken[i] && page.items[i].kind == CatalogItem::Kind::Qub && page.items[i].qub.id == id) {
                taken[i] = true;
                ordered.push_back(std::move(page.items[i]));
                break;
            }
    for (bool was : taken)
        if (!was)
            ++page.skipped;
    page.items = std::move(ordered);
}

CommunityStatus unwrapEnvelope(StoreStatus outcome, std::int32_t http, const json::Value& answer)
{
    // A failed transport outcome is translated first and keeps its own code; the body is judged
    // only when the request itself succeeded.
    if (!outcome.ok())
        return toCommunityStatus(std::move(outcome), http);
    const auto* status = answer.find("status");
    if (status == nullptr || !status->isString() || status->text != "success")
        return CommunityStatus::make(Code::Malformed, http, "answer was not a success envelope");
    return CommunityStatus::make(Code::Ok, http);
}

// The query must already be URL-encoded. For the word "qub", the query "id=ab" and the account
// fields "k=v" this gives "/api/b6/community/qub?id=ab&k=v"; with both empty there is no question
// mark.
std::string HttpCommunityBackend::communityUrl(std::string_view word, std::string_view query) const
{
    std::string full(query);
    const std::string account = store.accountQuery();
    if (!account.empty()) {
        if (!full.empty())
            full += '&';
        full += account;
    }
    std::string path = std::string(pathPrefix) + std::string(word);
    if (!full.empty())
        path += "?" + full;
    return path;
}

CommunityStatus HttpCommunityBackend::getRequest(const std::string& path, json::Value& answer, Cancel cancel)
{
    std::int32_t http = 0;
    auto outcome = store.request(HttpStoreBackend::Method::Get, path, {}, answer, cancel, &http);
    return unwrapEnvelope(std::move(outcome), http, answer);
}

CommunityStatus HttpCommunityBackend::postRequest(std::string_view word, std::string_view members,
    json::Value& answer, Cancel cancel)
{
    // Cleared before the sign-in check, so that a refusal there does not leave an earlier answer
    // in the caller's value.
    answer = json::Value{};
    // An empty body stands for no signed-in account. The operation then ends with SignIn and
    // nothing is sent.
    const std::string body = store.accountBody(members);
    if (body.empty())
        return localRefusal(Code::SignIn, "sign in");
    std::int32_t http = 0;
    auto outcome = store.request(HttpStoreBackend::Method::Post, std::string(pathPrefix) + std::string(word), body,
        answer, cancel, &http);
    return unwrapEnvelope(std::move(outcome), http, answer);
}

// For operations whose answer carries nothing the caller needs: the envelope alone decides, and
// the parsed answer is dropped.
CommunityStatus HttpCommunityBackend::postOne(std::string_view word, std::string_view name, const std::string& id,
    Cancel cancel)
{
    if (!isCommunityId(id))
        return localRefusal(Code::BadRequest, "not a community id");
    json::Value answer;
    return postRequest(word, textMember(name, id), answer, cancel);
}

CommunityStatus HttpCommunityBackend::fetchCatalog(const CatalogQuery& query, CatalogPage& page, Cancel cancel)
{
    page = CatalogPage{};
    if (query.ids.size() > mostCatalogIds)
        return localRefusal(Code::BadRequest, "too many ids");
    // One malformed id refuses the whole query, before any of it goes into the URL.
    for (const auto& id : query.ids)
        if (!isCommunityId(id))
            return localRefusal(Code::BadRequest, "not a community id");
    json::Value answer;
    auto status = getRequest(communityUrl("catalog", buildCatalogQuery(query)), answer, cancel);
    if (!status.ok())
        return status;
    status = fromReader(readCatalogPage(hosts, answer, page));
    // Only a query by ids has an order of its own to restore; other queries keep the order of the
    // reader.
    if (status.ok() && !query.ids.empty())
        orderPage(query, page);
    return status;
}

CommunityStatus HttpCommunityBackend::fetchQub(const std::string& id, QubDetail& detail, Cancel cancel)
{
    detail = QubDetail{};
    if (!isCommunityId(id))
        return localRefusal(Code::BadRequest, "not a community id");
    json::Value answer;
    auto status = getRequest(communityUrl("qub", "id=" + urlEncode(id)), answer, cancel);
    if (!status.ok())
        return status;
    status = fromReader(readQubDetail(hosts, answer, detail));
    // Without this check an answer for another id would be shown as the asked one. The detail is
    // already filled here, so only the status tells that it must not be used.
    if (status.ok() && detail.id != id)
        return answerRefusal("qub answer named another id");
    return status;
}

CommunityStatus HttpCommunityBackend::fetchCollection(const std::string& id, CollectionPage& page, Cancel cancel)
{
    page = CollectionPage{};
    if (!isCommunityId(id))
        return localRefusal(Code::BadRequest, "not a community id");
    json::Value answer;
    auto status = getRequest(communityUrl("collection", "id=" + urlEncode(id)), answer, cancel);
    if (!status.ok())
        return status;
    status = fromReader(readCollectionPage(hosts, answer, page));
    if (status.ok() && page.collection.id != id)
        return answerRefusal("collection answer named another id");
    return status;
}

// The path is built without communityUrl, so no account fields are added here. A descriptorVersion
// of 0 leaves the parameter out instead of sending 0.
CommunityStatus HttpCommunityBackend::fetchMatchSet(const std::string& drum, std::uint32_t descriptorVersion,
    MatchSet& set, Cancel cancel)
{
    set = MatchSet{};
    std::string query = "drum=" + urlEncode(drum);
    if (descriptorVersion != 0)
        query += "&descriptor_version=" + std::to_string(descriptorVersion);
    json::Value answer;
    auto status = getRequest(std::string(pathPrefix) + "match-set?" + query, answer, cancel);
    if (!status.ok())
        return status;
    return fromReader(readMatchSet(answer, set));
}

CommunityStatus HttpCommunityBackend::fetchMine(MineAnswer& out, Cancel cancel)
{
    out = MineAnswer{};
    json::Value answer;
    // Sent with no members of its own: the body holds only what accountBody puts there, which is
    // why this is a POST although it just reads.
    auto status = postRequest("mine", {}, answer, cancel);
    if (!status.ok())
        return status;
    return fromReader(readMineAnswer(hosts, answer, out));
}

CommunityStatus HttpCommunityBackend::fetchAccountList(AccountList list, std::uint32_t page, std::uint32_t perPage,
    AccountListPage& out, Cancel cancel)
{
    out = AccountListPage{};
    // Pages count from 1, so 0 is refused. A perPage of 0 is allowed and means that the member is
    // left out of the request.
    if (page < 1 || page > 10000 || perPage > 100)
        return localRefusal(Code::BadRequest, "bad page");
    std::string members = member("page", std::to_string(page));
    if (perPage != 0)
        members += "," + member("per_page", std::to_string(perPage));
    json::Value answer;
    auto status = postRequest(list == AccountList::Liked ? "liked" : "got", members, answer, cancel);
    if (!status.ok())
        return status;
    return fromReader(readAccountListPage(hosts, answer, list, out));
}

CommunityStatus HttpCommunityBackend::like(const std::string& id, bool on, LikeAnswer& out, Cancel cancel)
{
    out = LikeAnswer{};
    if (!isCommunityId(id))
        return localRefusal(Code::BadRequest, "not a community id");
    json::Value answer;
    auto status = postRequest("like", textMember("id", id) + "," + member("on", on ? "true" : "false"), answer,
        cancel);
    if (!status.ok())
        return status;
    const auto* liked = answer.find("liked");
    // The order matters: the null test guards the isBool call. The likes count is read straight
    // into the output, while id and liked are set only once the whole shape has passed.
    if (liked == nullptr || !liked->isBool() || !answerNamesId(answer, id)
        || !readWhole(answer, "likes", out.likes, false))
        return answerRefusal("like answer shape");
    out.id = id;
    out.liked = liked->boolean;
    return CommunityStatus{};
}

CommunityStatus HttpCommunityBackend::rate(const std::string& id, std::uint32_t stars, RateAnswer& out,
    Cancel cancel)
{
    out = RateAnswer{};
    if (!isCommunityId(id) || stars < 1 || stars > 5)
        return localRefusal(Code::BadRequest, "stars are 1 to 5");
    json::Value answer;
    auto status = postRequest("rate", textMember("id", id) + "," + member("stars", std::to_string(stars)), answer,
        cancel);
    if (!status.ok())
        return status;
    // Read as 64-bit values and bounded before the casts below; a count of 4294967296 would
    // otherwise turn into 0.
    std::uint64_t storedStars = 0, count = 0;
    const auto* rating = answer.find("rating");
    const json::Value* avg = rating != nullptr ? rating->find("avg") : nullptr;
    // The stars in the answer are held only to the 32-bit range, not to 1 to 5. The average may be
    // 0 to 5, and it must be finite because NaN or infinity has no place in a rating.
    const bool read = answerNamesId(answer, id) && readWhole(answer, "stars", storedStars, false)
        && storedStars <= 0xFFFFFFFFu && rating != nullptr && rating->isObject()
        && readWhole(*rating, "count", count, true) && count <= 0xFFFFFFFFu && avg != nullptr && avg->isNumber()
        && std::isfinite(avg->number) && avg->number >= 0.0 && avg->number <= 5.0;
    if (!read)
        return answerRefusal("rate answer shape");
    out.id = id;
    out.stars = static_cast<std::uint32_t>(storedStars);
    out.average = avg->number;
    out.count = static_cast<std::uint32_t>(count);
    return CommunityStatus{};
}

CommunityStatus HttpCommunityBackend::report(const std::string& id, const std::string& reason,
    const std::string& note, Cancel cancel)
{
    bool known = false;
    for (auto word : reportReasons)
        known = known || reason == word;
    // The note is limited in bytes, not characters. An empty note passes and is still sent as an
    // empty text.
    if (!known || !isCommunityId(id) || note.size() > 4000)
        return localRefusal(Code::BadRequest, "report reason");
    json::Value answer;
    return postRequest("report",
        textMember("id", id) + "," + textMember("reason", reason) + "," + textMember("note", note), answer, cancel);
}

CommunityStatus HttpCommunityBackend::setHandle(const std::string& handle, std::string& stored, Cancel cancel)
{
    stored.clear();
    // Trimming comes first because the validator refuses white space at the ends: " Ann " is sent
    // as "Ann" instead of being refused. Text that is not valid UTF-8 comes back unchanged from
    // the trim and fails the validator.
    const std::string trimmed = fmt::community::trimHandle(handle);
    if (!fmt::community::isValidHandle(trimmed))
        return localRefusal(Code::HandleInvalid, "handle characters");
    json::Value answer;
    auto status = postRequest("handle", textMember("handle", trimmed), answer, cancel);
    if (!status.ok())
        return status;
    std::string named;
    // The service's spelling is what gets stored, even where it differs from the text sent, so it
    // has to pass the same rule. The 256 byte limit only bounds the read; the validator allows
    // 128.
    if (!readText(answer, "handle", named, 256) || !fmt::community::isValidHandle(named))
        return answerRefusal("handle answer shape");
    stored = named;
    return CommunityStatus{};
}

// The word is shared with unshareCollection. Only the member name, "id" or "collection_id", tells
// the service which kind is meant; deleteShare and deleteCollection differ in the same way.
CommunityStatus HttpCommunityBackend::unshare(const std::string& id, Cancel cancel)
{
    return postOne("unshare", "id", id, cancel);
}

CommunityStatus HttpCommunityBackend::unshareCollection(const std::string& id, Cancel cancel)
{
    return postOne("unshare", "collection_id", id, cancel);
}

CommunityStatus HttpCommunityBackend::deleteShare(const std::string& id, Cancel cancel)
{
    return postOne("delete", "id", id, cancel);
}

CommunityStatus HttpCommunityBackend::deleteCollection(const std::string& id, Cancel cancel)
{
    return postOne("delete", "collection_id", id, cancel);
}

CommunityStatus HttpCommunityBackend::createCollection(const CollectionFields& fields, std::string& id,
    Cancel cancel)
{
    id.clear();
    // The name is the one required field; the other fields may be left unset and are then not
    // sent.
    if (!fields.name || fields.name->empty())
        return localRefusal(Code::BadRequest, "a collection needs a name");
    json::Value answer;
    auto status = postRequest("collection-create", collectionFieldsJson(fields), answer, cancel);
    if (!status.ok())
        return status;
    std::string named;
    // Read into a local first, so that id stays empty unless a well-formed one arrived.
    if (!readText(answer, "collection_id", named, 64) || !isCommunityId(named))
        return answerRefusal("collection-create answer shape");
    id = named;
    return CommunityStatus{};
}

CommunityStatus HttpCommunityBackend::updateCollection(const std::string& id, const CollectionFields& fields,
    CollectionSummary& out, Cancel cancel)
{
    out = CollectionSummary{};
    const std::string members = collectionFieldsJson(fields);
    // Requiring at least one member also keeps the body well formed, since a comma is always put
    // after collection_id below.
    if (!isCommunityId(id) || members.empty())
        return localRefusal(Code::BadRequest, "nothing to change");
    json::Value answer;
    auto status = postRequest("collection-update", textMember("collection_id", id) + "," + members, answer, cancel);
    if (!status.ok())
        return status;
    const auto* collection = answer.find("collection");
    if (collection == nullptr || !readCollectionSummary(hosts, *collection, out) || out.id != id)
        return answerRefusal("collection-update answer shape");
    return CommunityStatus{};
}

// Asks for the address and details of one file without fetching it; the bytes come later through
// fetchFile.
CommunityStatus HttpCommunityBackend::requestDownload(const std::string& id, DownloadItem& item, Cancel cancel)
{
    item = DownloadItem{};
    if (!isCommunityId(id))
        return localRefusal(Code::BadRequest, "not a community id");
    json::Value answer;
    auto status = postRequest("download", textMember("id", id), answer, cancel);
    if (!status.ok())
        return status;
    if (!readDownloadItem(answer, item, id))
        return answerRefusal("download answer shape");
    // Checked after the item is read, since the test needs its address. A refusal leaves the item
    // filled, with HostRefused as the only sign that it may not be used.
    if (!isDownloadAddress(hosts, item.url, id))
        return CommunityStatus::make(Code::HostRefused, readerHttp,
            "the download address is not one this build accepts");
    return CommunityStatus::make(Code::Ok, readerHttp);
}

CommunityStatus HttpCommunityBackend::requestCollectionDownload(const std::string& id, CollectionDownload& out,
    Cancel cancel)
{
    out = CollectionDownload{};
    if (!isCommunityId(id))
        return localRefusal(Code::BadRequest, "not a community id");
    json::Value answer;
    auto status = postRequest("download-collection", textMember("id", id), answer, cancel);
    if (!status.ok())
        return status;
    status = fromReader(readCollectionDownload(answer, id, out));
    if (!status.ok())
        return status;
    // Each address is checked against its own item's id, and a single refused one fails the whole
    // collection, so no partial download starts from it.
    for (const auto& item : out.items)
        if (!isDownloadAddress(hosts, item.url, item.id))
            return CommunityStatus::make(Code::HostRefused, readerHttp,
                "a download address is not one this build accepts");
    return status;
}

StoreStatus HttpCommunityBackend::fetchFile(const DownloadItem& item, const std::string& stagingPath,
    std::uint64_t resumeOffset, const StoreBackend::Progress& progress, Cancel cancel)
{
    // An offset equal to the size is let through: with a size of 1000, 1000 passes and 1001 is
    // refused.
    if (item.size < resumeOffset)
        return StoreStatus::make(StoreStatus::Code::Malformed, "resume exceeds the download size");
    // Checked again although the request methods did so, because the item comes from the caller
    // and may have been kept or built elsewhere.
    if (!isDownloadAddress(hosts, item.url, item.id))
        return StoreStatus::make(StoreStatus::Code::Malformed, "the download address is not one this build accepts");
    return fetchRanged(transport, {item.url, item.size, stagingPath, resumeOffset}, progress, cancel);
}

CommunityStatus HttpCommunityBackend::reserveUpload(const ReserveRequest& request, UploadReservation& out,
    Cancel cancel)
{
    out = UploadReservation{};
    // Both ids are optional and an empty one means not given, so only a non-empty id is tested.
    // With neither, the request goes out without members of its own.
    if ((!request.qubId.empty() && !isCommunityId(request.qubId))
        || (!request.collectionId.empty() && !isCommunityId(request.collectionId)))
        return localRefusal(Code::BadRequest, "reserve request");
    std::string members;
    if (!request.qubId.empty())
        members = textMember("qub_id", request.qubId);
    if (!request.collectionId.empty())
        members += (members.empty() ? "" : ",") + textMember("collection_id", request.collectionId);
    json::Value answer;
    auto status = postRequest("upload-reserve", members, answer, cancel);
    if (!status.ok())
        return status;
    return fromReader(readUploadReservation(answer, out));
}

CommunityStatus HttpCommunityBackend::requestUploadTicket(const TicketRequest& request, UploadTicket& out,
    Cancel cancel)
{
    out = UploadTicket{};
    if (request.bytes < 1 || request.bytes > maxUploadBytes)
        return localRefusal(Code::TooLarge, "too_large");
    if (!isHexText(request.uploadId, 32) || !isHexText(request.sha256, 64))
        return localRefusal(Code::BadRequest, "ticket request");
    // Kept in lower case because the ticket's id is compared byte for byte below; an id given in
    // capitals would otherwise fail against a lower-case answer.
    const std::string uploadId = lowerHex(request.uploadId);
    json::Value answer;
    auto status = postRequest("upload-ticket",
        textMember("upload_id", uploadId) + "," + member("bytes", std::to_string(request.bytes)) + ","
            + textMember("sha256", lowerHex(request.sha256)),
        answer, cancel);
    if (!status.ok())
        return status;
    status = fromReader(readUploadTicket(answer, out));
    if (!status.ok())
        return status;
    // The id is settled before the address, because the address check relies on the ticket's own
    // upload_id.
    if (out.upload_id != uploadId)
        return answerRefusal("the upload ticket named another upload");
    if (!isUploadAddress(hosts, out.put_url, out.upload_id))
        return CommunityStatus::make(Code::HostRefused, readerHttp, "the upload address is not one this build accepts");
    return status;
}

CommunityStatus HttpCommunityBackend::putUpload(const UploadTicket& ticket, const std::string& path,
    std::uint64_t bytes, const std::string& sha256, const PutProgress& progress, Cancel cancel)
{
    // The ticket is the caller's copy, so its address is checked again here, before the file is
    // touched or anything is sent.
    if (!isUploadAddress(hosts, ticket.put_url, ticket.upload_id))
        return localRefusal(Code::HostRefused, "the upload address is not one this build accepts");
    if (bytes < 1 || bytes > maxUploadBytes)
        return localRefusal(Code::TooLarge, "too_large");
    StoreTransport::PutRequest request;
    // The headers come from the ticket and are given only if it fits this size and checksum, so a
    // ticket for one file cannot be used to send another.
    if (!ticket.putHeaders(bytes, sha256, request.headers))
        return localRefusal(Code::Malformed, "the upload ticket does not match the file");
    // The file may have changed since the ticket was asked for. It must still exist as a plain
    // file of exactly the announced size, and a link is refused. The contents are not hashed here.
    const auto file = fileio::statPath(path);
    if (!file.exists || file.isFolder || file.size != bytes || fileio::isLink(path))
        return localRefusal(Code::Integrity, "the upload copy changed");
    if (isCanceled(cancel))
        return localRefusal(Code::Canceled, {});
    request.address = ticket.put_url;
    request.filePath = path;
    request.bytes = bytes;
    const auto response = transport.putFile(request, progress, cancel);
    // Looked at before the response, because a canceled transfer may end without one and would
    // then be reported as Offline. A cancel that arrives just after the upload succeeded is
    // therefore also reported as Canceled.
    if (isCanceled(cancel))
        return localRefusal(Code::Canceled, {});
    if (!response)
        return localRefusal(Code::Offline, {});
    const int http = response->status;
    if (http == 200 || http == 201 || http == 204)
        return CommunityStatus::make(Code::Ok, http);
    // Object stores with the S3 interface answer with this error code when the received bytes do
    // not match the declared checksum. It is told apart from other 400 answers, which end as
    // Refused.
    if (http == 400 && response->body.find("BadDigest") != std::string::npos)
        return CommunityStatus::make(Code::Integrity, http, "the upload did not match its checksum");
    // Timeouts, rate limits and server errors become Offline, so isOfflineOrCanceled counts them
    // as no verdict on the upload. Others, such as 403, are Refused.
    if (http == 408 || http == 429 || http >= 500)
        return CommunityStatus::make(Code::Offline, http);
    return CommunityStatus::make(Code::Refused, http, "upload refused (HTTP " + std::to_string(http) + ")");
}

CommunityStatus HttpCommunityBackend::completeUpload(const CompleteRequest& request, CompleteAnswer& out,
    Cancel cancel)
{
    out = CompleteAnswer{};
    // A descriptorVersion of 0 means no descriptor, and its values are then ignored; any other
    // version needs exactly descriptorValues of them.
    if (!isHexText(request.uploadId, 32) || request.name.empty() || request.drum.empty() || request.tags.size() > 8
        || (request.descriptorVersion != 0 && request.descriptor.size() != descriptorValues))
        return localRefusal(Code::BadRequest, "share details");
    std::string members = textMember("upload_id", lowerHex(request.uploadId)) + "," + textMember("name", request.name)
        + "," + textMember("drum", request.drum) + "," + member("tags", jsonStringArray(request.tags)) + ","
        + textMember("description", request.description) + ","
        + member("preview_art", std::to_string(request.previewArt));
    if (request.descriptorVersion != 0) {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(descriptorValues * 4);
        for (float value : request.descriptor) {
            // A NaN or infinity ends the operation here, before the request is posted.
            if (!std::isfinite(value))
                return localRefusal(Code::BadRequest, "descriptor");
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            // Takes the low byte first whatever the machine's byte order: 1.0f has the bits
            // 0x3F800000 and gives 00 00 80 3F. Each float adds 4 bytes, which are then sent as
            // base64.
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
        members += "," + member("descriptor_version", std::to_string(request.descriptorVersion)) + ","
            + member("descriptor", json::quote(base64Encode(bytes)));
    }
    json::Value answer;
    auto status = postRequest("upload-complete", members, answer, cancel);
    if (!status.ok())
        return status;
    std::string state;
    const bool read = readText(answer, "qub_id", out.id, 64) && isCommunityId(out.id)
        && readWhole(answer, "version", out.version, true) && readText(answer, "state", state, 32)
        && readRefusal(answer, out.refusal);
    if (!read)
        return answerRefusal("upload-complete answer shape");
    out.state = parseShareState(state);
    // A state word this code does not know makes the answer malformed, so a successful call never
    // returns Unknown.
    if (out.state == ShareState::Unknown)
        return answerRefusal("upload-complete state");
    return CommunityStatus{};
}

CommunityStatus HttpCommunityBackend::fetchStatus(const std::string& id, ShareStatusItem& item, Cancel cancel)
{
    item = ShareStatusItem{};
    if (!isCommunityId(id))
        return localRefusal(Code::BadRequest, "not a community id");
    json::Value answer;
    auto status = postRequest("status", textMember("qub_id", id), answer, cancel);
    if (!status.ok())
        return status;
    // The single form sends "qub_id" and expects the item at the top of the answer; the batch form
    // sends "qub_ids" to the same word and expects an "items" array.
    if (!readShareStatusItem(answer, item) || item.qub_id != id)
        return answerRefusal("status answer shape");
    return CommunityStatus{};
}

CommunityStatus HttpCommunityBackend::fetchStatusBatch(const std::vector<std::string>& ids,
    std::vector<ShareStatusItem>& items, Cancel cancel)
{
    items.clear();
    if (ids.empty() || ids.size() > 500)
        return localRefusal(Code::BadRequest, "status batch size");
    for (const auto& id : ids)
        if (!isCommunityId(id))
            return localRefusal(Code::BadRequest, "not a community id");
    json::Value answer;
    auto status = postRequest("status", member("qub_ids", jsonStringArray(ids)), answer, cancel);
    if (!status.ok())
        return status;
    const auto* rows = answer.find("items");
    if (rows == nullptr || !rows->isArray())
        return answerRefusal("status batch shape");
    // A row that cannot be read is dropped without failing the batch, and rows are not compared
    // with the asked ids. The result can be shorter than ids or in another order, so match by
    // qub_id and not by position.
    for (const auto& element : rows->items) {
        ShareStatusItem item;
        if (readShareStatusItem(element, item))
            items.push_back(std::move(item));
    }
    return CommunityStatus{};
}

} // namespace bt6::core::store::community
