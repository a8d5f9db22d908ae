/*
 * Asks the store's API for packs, libraries, versions and manifests, and turns the JSON answers
 * into plain structures. A fetch method clears its output, tests the id if it takes one, sends the
 * request through get or call, and hands a successful answer to the matching reader. The readers
 * are free functions that need no connection. Object addresses are matched against the allowed
 * hosts when an answer is read, and a file's address once more before its download.
 */
#include "store/packs/HttpPackBackend.h"

#include "store/Encoding.h"
#include "store/community/CatalogAnswers.h"
#include "store/http/RangedFetch.h"
#include "store/json/JsonWriter.h"

namespace bt6::core::store {
namespace {

using Code = StoreStatus::Code;
using community::readText;

constexpr std::size_t nameLimit = 256, addressLimit = 2048, descriptionLimit = 8192;
constexpr std::size_t maxRows = 4096;

StoreStatus malformed(std::string message)
{
    return StoreStatus::make(Code::Malformed, std::move(message));
}

// A missing or null member takes the fallback, but one of another type fails: "owned": 1 is
// refused rather than read as true.
bool readFlag(const json::Value& object, std::string_view key, bool& out, bool fallback)
{
    const auto* member = object.find(key);
    if (member == nullptr || member->isNull()) {
        out = fallback;
        return true;
    }
    if (!member->isBool())
        return false;
    out = member->boolean;
    return true;
}

// A list of more than maxRows entries counts as missing. That makes a catalog, library list or
// manifest malformed, while a library's packs or clips just stay empty.
const json::Value* arrayMember(const json::Value& object, std::string_view key)
{
    const auto* member = object.find(key);
    return member != nullptr && member->isArray() && member->items.size() <= maxRows ? member : nullptr;
}

bool isAllowedObject(const community::ObjectHosts& hosts, const std::string& url, std::string_view prefix)
{
    // The match fills these two, but only its verdict matters here.
    std::string path, query;
    return community::matchAllowedAddress(hosts, url, prefix, path, query, true);
}

bool readLibrary(const json::Value& value, StoreLibrary& library)
{
    library = StoreLibrary{};
    // The id is read before isStoreId looks at it, and as that refuses empty text, a library
    // without a usable id fails. A missing "bytes" reads as 0 and a missing "owned" as false.
    if (!value.isObject() || !readText(value, "id", library.id, 64) || !isStoreId(library.id) ||
        !readText(value, "name", library.name, nameLimit) || !value.getUInt("bytes", library.bytes, false) ||
        !readFlag(value, "owned", library.owned, false) || !readText(value, "page", library.pageUrl, addressLimit))
        return false;
    // A page address that is not https costs the library only its page, not its place in the list.
    if (!library.pageUrl.empty() && !library.pageUrl.starts_with("https://"))
        library.pageUrl.clear();
    if (const auto* packs = arrayMember(value, "packs"))
        for (const auto& pack : packs->items)
            if (pack.isString() && isStoreId(pack.text))
                library.packIds.push_back(pack.text);
    return true;
}

} // namespace

bool isStoreId(std::string_view text) noexcept
{
    // The characters below include the dot, so these two names, which mean folders in a path, have
    // to be excluded by themselves.
    if (text.empty() || text.size() > 64 || text == "." || text == "..")
        return false;
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain)
            return false;
    }
    return true;
}

// The query must arrive already encoded, since only the "?" is added here: "library" with "id=abc"
// asks for /api/b6/store/library?id=abc.
StoreStatus HttpPackBackend::get(std::string_view word, std::string_view query, json::Value& answer,
                                 const std::atomic<bool>* cancel)
{
    std::string path = std::string(pathPrefix) + std::string(word);
    if (!query.empty())
        path += "?" + std::string(query);
    return call(HttpStoreBackend::Method::Get, path, {}, answer, cancel);
}

StoreStatus HttpPackBackend::call(HttpStoreBackend::Method method, const std::string& path, std::string_view body,
                                  json::Value& answer, const std::atomic<bool>* cancel)
{
    auto status = store.request(method, path, body, answer, cancel);
    // A failed request goes back with its own status; the envelope is looked at only after a
    // success.
    if (!status.ok())
        return status;
    const auto* envelope = answer.find("status");
    // find gives null for an answer that is no object, so a bare array is refused here as well.
    if (envelope == nullptr || !envelope->isString() || envelope->text != "success")
        return malformed("the store's answer is not a success");
    return status;
}

StoreStatus readPackCatalog(const json::Value& answer, std::vector<StorePack>& packs)
{
    packs.clear();
    const auto* rows = arrayMember(answer, "packs");
    if (rows == nullptr)
        return malformed("the catalog lists no packs");
    for (const auto& row : rows->items) {
        StorePack pack;
        // A row must pass every test to be kept, and a failing one is skipped without failing the
        // catalog. A row that says nothing about it counts as not included but installable.
        if (row.isObject() && readText(row, "id", pack.id, 64) && isStoreId(pack.id) &&
            readText(row, "name", pack.name, nameLimit) && row.getUInt("bytes", pack.bytes, false) &&
            readFlag(row, "included", pack.included, false) && readFlag(row, "installable", pack.installable, true))
            packs.push_back(std::move(pack));
    }
    return StoreStatus::success();
}

StoreStatus readLibraryList(const json::Value& answer, std::vector<StoreLibrary>& libraries)
{
    libraries.clear();
    const auto* rows = arrayMember(answer, "libraries");
    if (rows == nullptr)
        return malformed("the store lists no libraries");
    // Each row is read into its own local library, so one that fails halfway leaves nothing in the
    // list.
    for (const auto& row : rows->items)
        if (StoreLibrary library; readLibrary(row, library))
            libraries.push_back(std::move(library));
    return StoreStatus::success();
}

StoreStatus readLibraryDetail(const community::ObjectHosts& hosts, const json::Value& answer, const std::string& id,
                              LibraryDetail& detail)
{
    detail = LibraryDetail{};
    const auto* library = answer.find("library");
    // Comparing the ids stops an answer about another library from being taken for the one asked
    // for. On failure the detail may be partly filled, so callers must go by the status.
    if (library == nullptr || !readLibrary(*library, detail.library) || detail.library.id != id ||
        !readText(*library, "description", detail.description, descriptionLimit))
        return malformed("the library's answer does not describe it");
    if (const auto* clips = arrayMember(*library, "clips"))
        for (const auto& row : clips->items) {
            StoreClip clip;
            // A clip that does not read or lies elsewhere is left out, and the detail still
            // succeeds.
            if (row.isObject() && readText(row, "name", clip.name, nameLimit) &&
                readText(row, "url", clip.url, addressLimit) &&
                isAllowedObject(hosts, clip.url, HttpPackBackend::clipObjectPrefix))
                detail.clips.push_back(std::move(clip));
        }
    return StoreStatus::success();
}

StoreStatus readStoreVersion(const json::Value& answer, std::string& version)
{
    version.clear();
    // The test for empty makes the version compulsory, so success means there is text to compare.
    if (!readText(answer, "version", version, 32) || version.empty())
        return malformed("the store names no version");
    return StoreStatus::success();
}

StoreStatus readPackManifest(const community::ObjectHosts& hosts, const json::Value& answer, const std::string& packId,
                             PackManifest& manifest)
{
    manifest = PackManifest{};
    // The pack id is the one requested, not one from the answer, so an answer cannot pass itself
    // off as another pack.
    manifest.packId = packId;
    const auto* files = arrayMember(answer, "files");
    if (files == nullptr || !readText(answer, "folder", manifest.folder, nameLimit) ||
        !readText(answer, "version", manifest.version, 32))
        return malformed("the manifest does not describe the pack");
    // One bad file ends the whole read, as a pack short of a file would be incomplete. Files read
    // before it stay in the manifest, so only a success status makes the list usable.
    for (const auto& row : files->items) {
        ManifestFile file;
        // The size is required here, unlike the catalog's "bytes", because downloadFile passes it
        // to the ranged fetch. The digest must have exactly 64 characters, the length of a SHA-256
        // in hex.
        if (!row.isObject() || !readText(row, "name", file.name, nameLimit) || !row.getUInt("size", file.bytes, true) ||
            !readText(row, "sha256", file.sha256, 64) || file.sha256.size() != 64 ||
            !readText(row, "url", file.url, addressLimit))
            return malformed("a file of the manifest is not described");
        if (!isAllowedObject(hosts, file.url, HttpPackBackend::fileObjectPrefix))
            return StoreStatus::make(Code::Refused, "a file of the pack comes from an address this build refuses");
        manifest.files.push_back(std::move(file));
    }
    return StoreStatus::success();
}

StoreStatus HttpPackBackend::fetchCatalog(std::vector<StorePack>& packs, const std::atomic<bool>* cancel)
{
    // The reader clears the list too, but runs only after a successful request; clearing here
    // keeps old rows from outliving a failed one.
    packs.clear();
    json::Value answer;
    auto status = get("catalog", {}, answer, cancel);
    return status.ok() ? readPackCatalog(answer, packs) : status;
}

StoreStatus HttpPackBackend::fetchLibraries(std::vector<StoreLibrary>& libraries, const std::atomic<bool>* cancel)
{
    libraries.clear();
    json::Value answer;
    auto status = get("libraries", {}, answer, cancel);
    return status.ok() ? readLibraryList(answer, libraries) : status;
}

StoreStatus HttpPackBackend::fetchLibrary(const std::string& id, LibraryDetail& detail, const std::atomic<bool>* cancel)
{
    detail = LibraryDetail{};
    // An id of the wrong form is refused before any request goes out.
    if (!isStoreId(id))
        return StoreStatus::make(Code::Refused, "not a store id");
    json::Value answer;
    auto status = get("library", "id=" + urlEncode(id), answer, cancel);
    return status.ok() ? readLibraryDetail(hosts, answer, id, detail) : status;
}

StoreStatus HttpPackBackend::fetchVersion(std::string& version, const std::atomic<bool>* cancel)
{
    version.clear();
    json::Value answer;
    auto status = get("version", {}, answer, cancel);
    return status.ok() ? readStoreVersion(answer, version) : status;
}

StoreStatus HttpPackBackend::fetchManifest(const std::string& packId, PackManifest& manifest,
                                           const std::atomic<bool>* cancel)
{
    manifest = PackManifest{};
    if (!isStoreId(packId))
        return StoreStatus::make(Code::Refused, "not a store id");
    const std::string member = json::quote("id") + ":" + json::quote(packId);
    // accountBody gets the finished member to build a body around. When it returns nothing, the
    // member is sent alone: for pack "abc" the body is {"id":"abc"}.
    std::string body = store.accountBody(member);
    if (body.empty())
        body = "{" + member + "}";
    json::Value answer;
    auto status = call(HttpStoreBackend::Method::Post, std::string(pathPrefix) + "manifest", body, answer, cancel);
    return status.ok() ? readPackManifest(hosts, answer, packId, manifest) : status;
}

StoreStatus HttpPackBackend::downloadFile(const std::string&, const ManifestFile& file, const std::string& stagingPath,
                                          std::uint64_t resumeOffset, const Progress& progress,
                                          const std::atomic<bool>* cancel)
{
    // The file is the caller's and need not have come through readPackManifest, so its address is
    // tested again before anything is fetched.
    if (!isAllowedObject(hosts, file.url, fileObjectPrefix))
        return StoreStatus::make(Code::Refused, "a file of the pack comes from an address this build refuses");
    return fetchRanged(transport, {file.url, file.bytes, stagingPath, resumeOffset}, progress, cancel);
}

} // namespace bt6::core::store
