#pragma once

#include "core/Clock.h"
#include "store/community/CommunityBackend.h"

#include <map>
#include <mutex>

namespace bt6::core::store::community {

/// Serves community sets to a download queue as one-file packs named "community:<id>": a manifest asks the
/// service for a download link (or takes a fresh one that a collection download left, for 600 s), chooses a file
/// name that replaces no other set, and a file request fetches from that link. An expired link answers
/// "unreachable", so that the queue asks for a manifest, and so for a link, again. Not the audio thread.
class CommunityDownloadBackend final : public StoreBackend {
public:
    static constexpr std::int64_t freshLinkNanos = 600'000'000'000;

    explicit CommunityDownloadBackend(CommunityBackend& community, const Clock& clock = systemClock())
        : community(community), clock(clock)
    {
    }

    StoreStatus fetchCatalog(std::vector<StorePack>& packs, const std::atomic<bool>* cancel) override;
    StoreStatus fetchManifest(const std::string& packId, PackManifest& manifest,
        const std::atomic<bool>* cancel) override;
    StoreStatus downloadFile(const std::string& packId, const ManifestFile& file, const std::string& stagingPath,
        std::uint64_t resumeOffset, const Progress& progress, const std::atomic<bool>* cancel) override;

    /// Keeps the rows of a collection download as fresh links.
    void rememberDownloads(const std::vector<DownloadItem>& rows);

    /// The community install root, where manifests choose their file names.
    void setFolder(std::string installRoot);

private:
    struct Link {
        DownloadItem item;
        std::int64_t receivedAt = 0;
        std::string fileName;
        bool fresh = false;
    };

    std::int64_t nowNanos() const { return clock.nowMicros() * 1000; }

    CommunityBackend& community;
    const Clock& clock;
    std::mutex cacheLock;
    std::map<std::string, Link> links;
    std::string folder;
};

/// The local name of a downloaded set: the service's name, then "<base> (<6 bytes of id>).qub", then
/// "<base> (<id>).qub"; each is taken when nothing is there or the file there carries the same community id.
/// Empty when every one is taken.
std::string communityFileName(const std::string& folder, const std::string& fileName, const std::string& id);

} // namespace bt6::core::store::community
