#pragma once

#include "store/FileLedger.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bt6::ui::editor {

/// The community version that a set file records for the id: 0 when it has no valid record of that id.
std::uint64_t recordedCommunityVersion(const std::string& path, const std::string& id);

/// The installed copy of each downloaded community set: the first listed file that is on disk, its last-write time
/// and the version its community record holds. A file is read again only when its time changed. Not the audio
/// thread.
class InstalledVersions {
public:
    struct Copy {
        std::string path; ///< as the ledger lists it
        std::int64_t modifiedMs = 0;
        std::uint64_t version = 0;
        bool operator==(const Copy&) const = default;
    };

    void rebuild(const core::store::FileLedger&);

    /// The ids whose copy records a version.
    std::vector<std::string> versionedIds() const;
    /// The id of the copy at the path, compared in absolute form; empty when none.
    std::string idOfPath(const std::string& path) const;

    std::map<std::string, Copy> copies;
};

} // namespace bt6::ui::editor
