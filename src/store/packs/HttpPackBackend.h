#pragma once

#include "store/community/CommunityAddresses.h"
#include "store/download/StoreBackend.h"
#include "store/http/HttpStoreBackend.h"

#include <string>
#include <string_view>

namespace bt6::core::store {

class StoreTransport;

/// The store's read-only API below "/api/b6/store/" of the store's address: the pack catalog, the libraries, one
/// library's detail, the newest product version and the manifest of a pack. A manifest's files and a library's
/// clips must lie on the object hosts, below "store/" and "store-preview/". The account's fields go with the
/// manifest request when signed in. Keeps no state of its own: any thread but the audio thread, several at once.
class HttpPackBackend final : public StoreBackend {
public:
    static constexpr std::string_view pathPrefix = "/api/b6/store/";
    static constexpr std::string_view fileObjectPrefix = "store/";
    static constexpr std::string_view clipObjectPrefix = "store-preview/";

    HttpPackBackend(StoreTransport& transport, HttpStoreBackend& store, community::ObjectHosts hosts)
        : transport(transport), store(store), hosts(std::move(hosts))
    {}

    StoreStatus fetchCatalog(std::vector<StorePack>& packs, const std::atomic<bool>* cancel) override;
    StoreStatus fetchLibraries(std::vector<StoreLibrary>& libraries, const std::atomic<bool>* cancel) override;
    StoreStatus fetchLibrary(const std::string& id, LibraryDetail& detail, const std::atomic<bool>* cancel) override;
    StoreStatus fetchManifest(const std::string& packId, PackManifest& manifest,
                              const std::atomic<bool>* cancel) override;
    StoreStatus downloadFile(const std::string& packId, const ManifestFile& file, const std::string& stagingPath,
                             std::uint64_t resumeOffset, const Progress& progress,
                             const std::atomic<bool>* cancel) override;

    /// The newest version of the product that the store offers, as text ("6.0.14").
    StoreStatus fetchVersion(std::string& version, const std::atomic<bool>* cancel);

private:
    StoreStatus get(std::string_view word, std::string_view query, json::Value& answer,
                    const std::atomic<bool>* cancel);
    /// A request whose answer must be a success envelope.
    StoreStatus call(HttpStoreBackend::Method method, const std::string& path, std::string_view body,
                     json::Value& answer, const std::atomic<bool>* cancel);

    StoreTransport& transport;
    HttpStoreBackend& store;
    const community::ObjectHosts hosts;
};

/// The readers of the store's answers, each given the answer of a success envelope. Lists keep the rows that read
/// and drop the others; a manifest with one file that does not read, or that lies elsewhere than the object hosts'
/// "store/", is refused whole. Any thread.
StoreStatus readPackCatalog(const json::Value& answer, std::vector<StorePack>& packs);
StoreStatus readLibraryList(const json::Value& answer, std::vector<StoreLibrary>& libraries);
/// The detail must describe the library asked for; its clips must lie below the object hosts' "store-preview/".
StoreStatus readLibraryDetail(const community::ObjectHosts& hosts, const json::Value& answer, const std::string& id,
                              LibraryDetail& detail);
StoreStatus readStoreVersion(const json::Value& answer, std::string& version);
StoreStatus readPackManifest(const community::ObjectHosts& hosts, const json::Value& answer, const std::string& packId,
                             PackManifest& manifest);

/// A store id: 1 to 64 bytes of ASCII letters, digits, "-", "_" and ".", never "." or "..".
bool isStoreId(std::string_view text) noexcept;

} // namespace bt6::core::store
