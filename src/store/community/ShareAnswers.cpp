/*
 * Turns parsed JSON answers about downloads, shares, uploads and account lists into plain structs,
 * checking each field before a caller uses it. The readers reset their output first, so nothing
 * from an earlier call survives, but after a failure the output can be partly filled and must be
 * ignored. Two policies run side by side: answers that lead to a transfer fail as a whole on one
 * bad element, while the listing pages drop the bad row and count it in skipped. Refusals and
 * removals share one parser and differ in a few keys. An upload ticket is checked twice, for its
 * form when read and against the actual file in putHeaders.
 */
#include "store/community/ShareAnswers.h"

#include "platform/PathText.h"
#include "store/Encoding.h"
#include "store/community/HandleRule.h"

#include <cmath>

namespace bt6::core::store::community {
namespace {

// Accepts a bare file name only: a separator, a colon or a leading dot rejects it. The minimum of
// 5 characters is one character plus the extension, so "a.qub" passes, and it also keeps the
// substr below from starting before the string. The extension compares without regard to case, so
// "A.QUB" passes too.
bool isSafeDownloadFileName(std::string_view file)
{
    if (file.find_first_of("/\\:") != file.npos || file.starts_with('.') || file.size() < 5)
        return false;
    return fs::asciiLower(file.substr(file.size() - 4)) == ".qub" && isSafeRelativePath(file);
}

/// The parts that refusals and removals share.
struct Reasons {
    std::string code, detail, library;
    std::vector<std::string> libraries;
    std::uint32_t count = 0;
    bool truncated = false;
    std::vector<RefusalSample> samples;
};

/// Reads the member `name` of the answer; false only when present and malformed. `present` tells whether one was.
bool readReasons(const json::Value& answer, std::string_view name, std::string_view samplesKey, Reasons& out,
    const json::Value*& member)
{
    member = answer.find(name);
    if (member == nullptr || member->isNull())
        return true;
    if (!member->isObject())
        return false;
    const auto* code = member->find("code");
    // The code is the one mandatory string, as callers choose their wording by it; without it the
    // whole member is malformed.
    if (code == nullptr || !code->isString() || code->text.empty() || code->text.size() > 64)
        return false;
    out.code = code->text;
    if (!readText(*member, "detail", out.detail, 64) || !readText(*member, "library", out.library, 256)
        || !readUInt32(*member, "count", out.count))
        return false;
    // From here on the fields are optional extras: a wrong type leaves the default and does not
    // fail the answer.
    if (const auto* truncated = member->find("truncated"); truncated != nullptr && truncated->isBool())
        out.truncated = truncated->boolean;
    // Elements that are not strings are passed over, and strings beyond the first 64 are dropped
    // without setting `truncated`, which only repeats what the answer said.
    if (const auto* libraries = member->find("libraries"); libraries != nullptr && libraries->isArray())
        for (const auto& element : libraries->items)
            if (element.isString() && out.libraries.size() < 64)
                out.libraries.push_back(element.text);
    if (const auto* samples = member->find(samplesKey); samples != nullptr && samples->isArray())
        for (const auto& element : samples->items) {
            RefusalSample sample;
            // The chain stops at the first bad field, and the half-filled sample is then dropped
            // alone; its neighbours are still kept, up to 256.
            const bool read = element.isObject() && readUInt32(element, "art", sample.art)
                && readUInt32(element, "group", sample.group) && readUInt32(element, "rr", sample.rr)
                && readText(element, "library", sample.library, 256) && readText(element, "qub", sample.qub, 512);
            if (read && out.samples.size() < 256)
                out.samples.push_back(std::move(sample));
        }
    return true;
}

} // namespace

// An empty `expectedId` accepts any valid id, as the collection reader needs; otherwise the id
// must equal it exactly, so an answer for another set is rejected.
bool readDownloadItem(const json::Value& value, DownloadItem& item, std::string_view expectedId)
{
    item = DownloadItem{};
    if (!value.isObject())
        return false;
    if (!readText(value, "id", item.id, 64) || !isCommunityId(item.id)
        || (!expectedId.empty() && item.id != expectedId))
        return false;
    if (!readCount(value, "version", item.version) || !readText(value, "url", item.url, 4096)
        || !readText(value, "sha256", item.sha256, 64) || !isHexText(item.sha256, 64))
        return false;
    // Sizes run from 1 to 2147483648 bytes inclusive, which is 2 to the power of 31; an empty file
    // is rejected.
    if (!value.getUInt("size", item.size, true) || item.size < 1 || item.size > 2147483648ull)
        return false;
    if (!readText(value, "folder", item.folder, 1024) || !readText(value, "file", item.file, 1024)
        || item.file.empty())
        return false;
    // Lowered only after the hex check, so that later comparisons with a lower-case digest can be
    // plain string comparisons.
    item.sha256 = lowerHex(item.sha256);
    return isSafeDownloadFileName(item.file);
}

// All or nothing: one bad row fails the collection, so a caller never takes a partial list for the
// complete one. The answer must also name the collection that was asked for.
StoreStatus readCollectionDownload(const json::Value& answer, std::string_view collectionId, CollectionDownload& out)
{
    out = CollectionDownload{};
    const auto* items = answer.find("items");
    if (items == nullptr || !items->isArray() || items->items.size() > 500
        || !readText(answer, "collection_id", out.collection_id, 64) || out.collection_id != collectionId
        || !readText(answer, "folder", out.folder, 1024) || !readCount(answer, "expires", out.expires))
        return malformed("collection download shape");
    for (const auto& element : items->items) {
        DownloadItem item;
        if (!readDownloadItem(element, item, {}))
            return malformed("collection download row");
        out.items.push_back(std::move(item));
    }
    return StoreStatus::success();
}

// Has three outcomes: true with a value, true with `out` empty when the answer holds no refusal,
// and false when the refusal is present but malformed.
bool readRefusal(const json::Value& answer, std::optional<Refusal>& out)
{
    out.reset();
    Reasons reasons;
    const json::Value* member = nullptr;
    if (!readReasons(answer, "refusal", "samples", reasons, member))
        return false;
    if (member == nullptr || member->isNull())
        return true;
    // Aggregate initialisation goes by position, so this list must follow the member order of
    // Refusal. The two empty braces at the end are original_id and original_handle, filled below
    // when the answer carries an "original" object.
    Refusal refusal{std::move(reasons.code), std::move(reasons.detail), std::move(reasons.library),
        std::move(reasons.libraries), reasons.count, reasons.truncated, std::move(reasons.samples), {}, {}};
    if (const auto* original = member->find("original"); original != nullptr && original->isObject())
        if (!readText(*original, "id", refusal.original_id, 64)
            || !readText(*original, "handle", refusal.original_handle, 256))
            return false;
    out = std::move(refusal);
    return true;
}

// Works like readRefusal with the same three outcomes, but the samples come from the key
// "affected".
bool readRemoval(const json::Value& answer, std::optional<Removal>& out)
{
    out.reset();
    Reasons reasons;
    const json::Value* member = nullptr;
    if (!readReasons(answer, "removal", "affected", reasons, member))
        return false;
    if (member == nullptr || member->isNull())
        return true;
    out = Removal{std::move(reasons.code), std::move(reasons.detail), std::move(reasons.library),
        std::move(reasons.libraries), reasons.count, reasons.truncated, std::move(reasons.samples)};
    return true;
}

bool readShareStatusItem(const json::Value& value, ShareStatusItem& item)
{
    item = ShareStatusItem{};
    std::string state;
    if (!value.isObject() || !readText(value, "qub_id", item.qub_id, 64) || !isCommunityId(item.qub_id)
        || !readText(value, "state", state, 32) || !readCount(value, "version", item.version)
        || !readCount(value, "live_version", item.live_version) || !readRefusal(value, item.refusal)
        || !readRemoval(value, item.removal))
        return false;
    item.state = parseShareState(state);
    // A state word that parses to Unknown fails the item, so callers of this reader never see
    // Unknown in an item that was read.
    return item.state != ShareState::Unknown;
}

StoreStatus readUploadReservation(const json::Value& answer, UploadReservation& out)
{
    out = UploadReservation{};
    // The order matters within each pair: a field is read first and its form checked next. The
    // version is held in 64 bits but must fit 32 and start at 1. The collection id may be empty,
    // which stands for a set outside any collection.
    const bool read = readText(answer, "upload_id", out.upload_id, 64) && isHexText(out.upload_id, 32)
        && readText(answer, "qub_id", out.qub_id, 64) && isCommunityId(out.qub_id)
        && readText(answer, "handle", out.handle, 256) && fmt::community::isValidHandle(out.handle)
        && answer.getUInt("version", out.version, true) && out.version >= 1 && out.version <= 0xFFFFFFFFu
        && readText(answer, "collection_id", out.collection_id, 64)
        && (out.collection_id.empty() || isCommunityId(out.collection_id))
        && readCount(answer, "expires", out.expires);
    if (!read)
        return malformed("upload reservation shape");
    out.upload_id = lowerHex(out.upload_id);
    return StoreStatus::success();
}

StoreStatus readUploadTicket(const json::Value& answer, UploadTicket& out)
{
    out = UploadTicket{};
    bool read = readText(answer, "upload_id", out.upload_id, 64) && isHexText(out.upload_id, 32)
        && readText(answer, "put_url", out.put_url, 8192) && !out.put_url.empty();
    if (read) {
        std::string method;
        // A missing or empty method is taken as PUT; the comparison is case-sensitive, so "put"
        // fails.
        read = readText(answer, "put_method", method, 16) && (method.empty() || method == "PUT");
    }
    if (!read || !readCount(answer, "expires", out.expires))
        return malformed("upload ticket shape");
    out.upload_id = lowerHex(out.upload_id);
    const auto* headers = answer.find("put_headers");
    if (headers == nullptr || !headers->isObject() || headers->members.size() > 16)
        return malformed("upload ticket headers");
    // Names are limited to ASCII letters, digits and hyphens, and values may hold no control
    // characters, so a carriage return or line feed cannot start another header line.
    for (const auto& [name, value] : headers->members) {
        if (!value.isString() || name.empty() || name.size() > 64 || value.text.size() > 1024)
            return malformed("upload ticket header");
        for (char c : name)
            if (!(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                return malformed("upload ticket header name");
        for (char c : value.text)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F)
                return malformed("upload ticket header value");
        out.headers.emplace_back(name, value.text);
    }
    return StoreStatus::success();
}

// Fails on the first header it does not know, because dropping a header silently could break the
// signature of the request. On false, `out` may already hold some headers and must not be sent.
bool UploadTicket::putHeaders(std::uint64_t bytes, std::string_view sha256Hex,
    std::vector<std::pair<std::string, std::string>>& out) const
{
    out.clear();
    const std::string checksum = checksumHeaderValue(sha256Hex);
    bool checksumSeen = false;
    for (const auto& [name, value] : headers) {
        const std::string lowered = fs::asciiLower(name);
        // Compared as text and then left out of `out`: for 1000 bytes "1000" passes and "01000"
        // does not.
        if (lowered == "content-length") {
            if (value != std::to_string(bytes))
                return false;
        } else if (lowered == "x-amz-checksum-sha256") {
            // The test for an empty checksum keeps an empty header value from matching a digest
            // that could not be converted.
            if (checksum.empty() || value != checksum)
                return false;
            checksumSeen = true;
            out.emplace_back(name, value);
        } else if (lowered.starts_with("x-amz-") || lowered == "content-type") {
            out.emplace_back(name, value);
        } else {
            return false;
        }
    }
    // A ticket without the checksum header is refused even when all its other headers fit.
    return checksumSeen;
}

StoreStatus readMineAnswer(const ObjectHosts& hosts, const json::Value& answer, MineAnswer& out)
{
    out = MineAnswer{};
    const auto* items = answer.find("items");
    if (items == nullptr || !items->isArray() || !readText(answer, "handle", out.handle, 256))
        return malformed("mine answer shape");
    for (const auto& element : items->items) {
        MineRow row;
        std::string state;
        const bool read = readQubSummary(hosts, element, row) && readText(element, "state", state, 32)
            && readRefusal(element, row.refusal) && readRemoval(element, row.removal)
            && readCount(element, "latest_version", row.latest_version);
        if (!read) {
            // One unreadable row must not hide the rest of the list, so it is only counted.
            ++out.skipped;
            continue;
        }
        // Unlike readShareStatusItem, this keeps a row whose state is Unknown.
        row.state = parseShareState(state);
        if (const auto* gets = element.find("gets_30d"); gets != nullptr && gets->isArray())
            for (const auto& count : gets->items)
                if (count.isNumber() && std::isfinite(count.number) && count.number >= 0.0
                    && count.number <= 4000000000.0 && row.gets_30d.size() < 30)
                    row.gets_30d.push_back(static_cast<std::uint32_t>(count.number));
        out.rows.push_back(std::move(row));
    }
    if (const auto* collections = answer.find("collections"); collections != nullptr && collections->isArray())
        for (const auto& element : collections->items) {
            CollectionSummary row;
            if (readCollectionSummary(hosts, element, row))
                out.collections.push_back(std::move(row));
            else
                ++out.skipped;
        }
    return StoreStatus::success();
}

// `list` decides which fields a row must have: Liked needs liked_at, Got needs got_at and a
// got_version that fits 32 bits. Both times end up in `at`, and got_version stays 0 for Liked.
StoreStatus readAccountListPage(const ObjectHosts& hosts, const json::Value& answer, AccountList list,
    AccountListPage& out)
{
    out = AccountListPage{};
    const auto* items = answer.find("items");
    if (items == nullptr || !items->isArray() || !answer.getUInt("total", out.total, true)
        || !readCount(answer, "page", out.page) || !readCount(answer, "per_page", out.per_page))
        return malformed(list == AccountList::Got ? "got answer shape" : "liked answer shape");
    for (const auto& element : items->items) {
        AccountListRow row;
        bool read = element.isObject();
        std::uint64_t at = 0, gotVersion = 0;
        if (read && list == AccountList::Liked)
            read = element.getUInt("liked_at", at, true);
        else if (read)
            read = element.getUInt("got_version", gotVersion, true) && gotVersion <= 0xFFFFFFFFu
                && element.getUInt("got_at", at, true);
        if (read)
            read = readQubSummary(hosts, element, row);
        if (!read) {
            ++out.skipped;
            continue;
        }
        row.got_version = gotVersion;
        row.at = at;
        out.rows.push_back(std::move(row));
    }
    return StoreStatus::success();
}

// Lets a removal be shown through the code that handles refusals. Every code except
// "store_samples" becomes "removed", and the detail text is not carried over.
Refusal refusalFromRemoval(const Removal& removal)
{
    Refusal refusal;
    refusal.code = removal.code == "store_samples" ? "store_samples" : "removed";
    refusal.library = removal.library;
    refusal.libraries = removal.libraries;
    refusal.count = removal.count;
    refusal.truncated = removal.truncated;
    refusal.samples = removal.affected;
    return refusal;
}

} // namespace bt6::core::store::community
