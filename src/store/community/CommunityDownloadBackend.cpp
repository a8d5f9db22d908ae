/*
 * Lets a download queue fetch a community set as if it were a store pack with one file.
 * rememberDownloads or fetchManifest puts a link into a shared map under the bare id;
 * fetchManifest picks the local file name and notes it there; downloadFile then accepts only a
 * file that agrees with that entry. fetchManifest must therefore come before downloadFile. The map
 * and the folder are guarded by cacheLock, which is not held during requests to the service.
 */
#include "store/community/CommunityDownloadBackend.h"

#include "store/FileIo.h"
#include "store/community/CommunityRecord.h"
#include "store/download/InstallFolders.h"

namespace bt6::core::store::community {
namespace {

using Code = StoreStatus::Code;
constexpr std::string_view packPrefix = "community:";

bool splitPackId(const std::string& packId, std::string& id)
{
    // The prefix alone is refused, so the id has at least one byte: "community:ab1" gives "ab1".
    if (packId.size() < packPrefix.size() + 1 || !packId.starts_with(packPrefix))
        return false;
    id = packId.substr(packPrefix.size());
    return true;
}

std::string lowerAsciiText(std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
    return text;
}

} // namespace

std::string communityFileName(const std::string& folder, const std::string& fileName, const std::string& id)
{
    std::string base = fileName;
    // At least five bytes are needed, so a file named just ".qub" keeps its whole name as the
    // base.
    if (fileName.size() >= 5 && lowerAsciiText(fileName.substr(fileName.size() - 4)) == ".qub")
        base = fileName.substr(0, fileName.size() - 4);
    // "Kick.qub" with id "abcdef12" gives "Kick.qub", "Kick (abcdef).qub" and "Kick
    // (abcdef12).qub", tried in that order.
    const std::string candidates[] = {fileName, base + " (" + id.substr(0, 6) + ").qub", base + " (" + id + ").qub"};
    for (const auto& candidate : candidates) {
        const std::string path = folder + "/" + candidate;
        const auto status = fileio::statPath(path);
        if (!status.exists)
            return candidate;
        if (status.isFolder || fileio::isLink(path))
            continue;
        const auto read = readCommunityRecord(path);
        // A file that already holds this id is the same set, so its name is used again; with
        // another id or no valid record, the next candidate is tried.
        if (read.state == fmt::community::CommunityRecordRead::State::Valid && read.record.id == id)
            return candidate;
    }
    return {};
}

StoreStatus CommunityDownloadBackend::fetchCatalog(std::vector<StorePack>& packs, const std::atomic<bool>*)
{
    packs.clear();
    return StoreStatus::make(Code::Refused, "the community lane has no store catalog");
}

void CommunityDownloadBackend::rememberDownloads(const std::vector<DownloadItem>& rows)
{
    const auto now = nowNanos();
    std::lock_guard guard(cacheLock);
    for (const auto& row : rows) {
        auto& link = links[row.id];
        link.item = row;
        link.receivedAt = now;
        link.fileName = row.file;
        link.fresh = true;
    }
}

void CommunityDownloadBackend::setFolder(std::string installRoot)
{
    std::lock_guard guard(cacheLock);
    folder = std::move(installRoot);
}

StoreStatus CommunityDownloadBackend::fetchManifest(const std::string& packId, PackManifest& manifest,
    const std::atomic<bool>* cancel)
{
    manifest = PackManifest{};
    std::string id;
    if (!splitPackId(packId, id))
        return StoreStatus::make(Code::Refused, "not a community download");
    std::optional<DownloadItem> item;
    {
        std::lock_guard guard(cacheLock);
        if (const auto found = links.find(id); found != links.end() && found->second.fresh) {
            // Cleared even if the link proves too old, so a remembered link serves one manifest at
            // most and the next call asks the service again.
            found->second.fresh = false;
            if (nowNanos() - found->second.receivedAt <= freshLinkNanos)
                item = found->second.item;
        }
    }
    if (!item) {
        DownloadItem asked;
        const auto status = community.requestDownload(id, asked, cancel);
        if (!status.ok())
            return toStoreStatus(status);
        std::lock_guard guard(cacheLock);
        // Stored as not fresh, because this manifest already uses it.
        links[asked.id] = Link{asked, nowNanos(), asked.file, false};
        item = std::move(asked);
    }
    std::string root;
    {
        std::lock_guard guard(cacheLock);
        root = folder;
    }
    std::string fileName = item->file;
    if (!root.empty()) {
        const auto target = installFolders(root, item->folder).back();
        fileName = communityFileName(target, item->file, id);
        if (fileName.empty())
            return StoreStatus::make(Code::Refused, "every name for this QUB is taken by another file");
    }
    {
        std::lock_guard guard(cacheLock);
        // downloadFile compares names with this one, so it must equal the name in the manifest,
        // also when a candidate other than the service's name was chosen.
        if (const auto found = links.find(id); found != links.end())
            found->second.fileName = fileName;
    }
    manifest.packId = packId;
    manifest.folder = item->folder;
    manifest.version = std::to_string(item->version);
    manifest.files.push_back({fileName, item->size, item->sha256});
    return StoreStatus::success();
}

StoreStatus CommunityDownloadBackend::downloadFile(const std::string& packId, const ManifestFile& file,
    const std::string& stagingPath, std::uint64_t resumeOffset, const Progress& progress,
    const std::atomic<bool>* cancel)
{
    std::string id;
    if (!splitPackId(packId, id))
        return StoreStatus::make(Code::Refused, "not a community download");
    // Works on a copy, so a new link that arrives during the transfer cannot change the one in
    // use.
    std::optional<Link> link;
    {
        std::lock_guard guard(cacheLock);
        if (const auto found = links.find(id); found != links.end())
            link = found->second;
    }
    // The manifest's hash is lowered here but the link's is not, so the link must carry lower-case
    // hex. A missing entry and a changed name, size or hash all end in the same Unreachable
    // status.
    if (!link || file.name != link->fileName || file.bytes != link->item.size
        || lowerAsciiText(file.sha256) != link->item.sha256)
        return StoreStatus::make(Code::Unreachable, "download link expired; refreshing");
    return community.fetchFile(link->item, stagingPath, resumeOffset, progress, cancel);
}

} // namespace bt6::core::store::community
