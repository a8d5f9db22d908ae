/*
 * Maps each downloaded set to one file on disk and the version recorded in it. rebuild() replaces
 * the map from the ledger, and the two queries answer from that result without looking at the disk
 * again.
 */
#include "ui/editor/community/InstalledVersions.h"

#include "store/community/CommunityRecord.h"
#include "ui/editor/community/CommunityUpdateRecord.h"

#include <juce_core/juce_core.h>

namespace bt6::ui::editor {

std::uint64_t recordedCommunityVersion(const std::string& path, const std::string& id)
{
    const auto read = core::store::community::readCommunityRecord(path);
    // A valid record of a different id also counts as 0.
    if (read.state != fmt::community::CommunityRecordRead::State::Valid || read.record.id != id)
        return 0;
    return read.record.version;
}

void InstalledVersions::rebuild(const core::store::FileLedger& ledger)
{
    // Built aside because the old copies are still needed for comparison; ids without a file drop
    // out at the swap.
    std::map<std::string, Copy> next;
    for (const auto& id : ledger.presentIds())
        for (const auto& path : ledger.pathsOf(id)) {
            if (path.empty() || !juce::File::isAbsolutePath(path))
                continue;
            const juce::File file(path);
            if (!file.existsAsFile())
                continue;
            Copy copy{path, file.getLastModificationTime().toMilliseconds(), 0};
            const auto old = copies.find(id);
            // Path and time must both match, or the file is read again.
            if (old != copies.end() && old->second.path == path && old->second.modifiedMs == copy.modifiedMs)
                copy.version = old->second.version;
            else
                copy.version = recordedCommunityVersion(path, id);
            next[id] = std::move(copy);
            // Only the first usable file counts.
            break;
        }
    copies = std::move(next);
}

std::vector<std::string> InstalledVersions::versionedIds() const
{
    std::vector<std::string> ids;
    for (const auto& [id, copy] : copies)
        if (copy.version != 0)
            ids.push_back(id);
    return ids;
}

std::string InstalledVersions::idOfPath(const std::string& path) const
{
    const auto wanted = absolutePathOrEmpty(path);
    // Should two ids share a path, the lower id in map order is returned.
    for (const auto& [id, copy] : copies)
        if (absolutePathOrEmpty(copy.path) == wanted)
            return id;
    return {};
}

} // namespace bt6::ui::editor
