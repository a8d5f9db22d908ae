#pragma once

#include "store/StoreStatus.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bt6::core::store {

/// Progress of one transfer.
struct DownloadProgress {
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;
};

/// One file of a pack.
struct ManifestFile {
    std::string name;
    std::uint64_t bytes = 0;
    std::string sha256;
    std::string url; ///< Where the bytes come from; a backend that knows this itself leaves it empty.
};

/// What a pack holds and where it goes.
struct PackManifest {
    std::string packId;
    std::string folder;
    std::vector<ManifestFile> files;
    std::string version;
    std::vector<std::string> installedFiles;
    std::string installTarget;
};

/// One pack of the store's catalog.
struct StorePack {
    std::string id;
    std::string name;
    std::uint64_t bytes = 0;
    bool included = false;    ///< Comes with the product, to be installed one by one.
    bool installable = true;  ///< Can be downloaded now (free or owned).
};

/// A library of the store and its packs. A library downloads as the pack of its own id.
struct StoreLibrary {
    std::string id;
    std::string name;
    std::vector<std::string> packIds;
    std::uint64_t bytes = 0;
    bool owned = false;   ///< Free or bought: it may be downloaded.
    std::string pageUrl;  ///< Its https page, where one that is not owned is bought.
};

/// A preview clip of a library.
struct StoreClip {
    std::string name;
    std::string url;
};

/// What the store page shows of one library.
struct LibraryDetail {
    StoreLibrary library;
    std::string description;
    std::vector<StoreClip> clips;
};

/// What a download queue asks of a store: manifests and files. Calls come from the queue's worker thread.
class StoreBackend {
public:
    using Progress = std::function<void(const DownloadProgress&)>;

    virtual ~StoreBackend() = default;

    virtual StoreStatus fetchCatalog(std::vector<StorePack>& packs, const std::atomic<bool>* cancel) = 0;

    virtual StoreStatus fetchLibraries(std::vector<StoreLibrary>& libraries, const std::atomic<bool>* cancel)
    {
        (void)cancel;
        libraries.clear();
        return StoreStatus::success();
    }

    virtual StoreStatus fetchLibrary(const std::string& id, LibraryDetail& detail, const std::atomic<bool>* cancel)
    {
        (void)id;
        (void)cancel;
        detail = LibraryDetail{};
        return StoreStatus::make(StoreStatus::Code::Refused, "this store client cannot fetch libraries");
    }

    virtual StoreStatus fetchManifest(const std::string& packId, PackManifest& manifest,
        const std::atomic<bool>* cancel) = 0;

    /// The file's bytes from `resumeOffset` on, appended to what the staging path already holds.
    virtual StoreStatus downloadFile(const std::string& packId, const ManifestFile& file,
        const std::string& stagingPath, std::uint64_t resumeOffset, const Progress& progress,
        const std::atomic<bool>* cancel) = 0;
};

} // namespace bt6::core::store
