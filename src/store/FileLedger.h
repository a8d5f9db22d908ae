#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace bt6::core::store {

/// A persistent map from an id (a store pack or a community set) to the local files that belong to it: one line
/// "id TAB path LF" per pair, ids in byte order. Every change re-reads the file under a lock file beside it, so
/// that two programs sharing the ledger keep each other's entries, and replaces it through a ".part" sibling. Any
/// thread but the audio thread.
class FileLedger {
public:
    static constexpr std::size_t readLimitBytes = 4194304;
    static constexpr std::size_t readBlockBytes = 8192;

    /// Loads the ledger at the path; one that cannot be read is empty.
    explicit FileLedger(std::string path);

    /// Replaces the id's files (none: forgets the id) and writes the ledger. Nothing happens for an empty id, and
    /// an id or path that would break a line (TAB in the id, CR or LF in either) is refused with false.
    bool setPaths(const std::string& id, const std::vector<std::string>& paths);

    /// The ids with at least one listed file or folder still on disk.
    std::set<std::string> presentIds() const;

    std::vector<std::string> pathsOf(const std::string& id) const;

    /// The ids, in order, that list this very path.
    std::vector<std::string> idsOf(const std::string& path) const;

    /// Writes the whole map; a failed write leaves the old file as it was.
    void save();

private:
    using Entries = std::map<std::string, std::vector<std::string>>;

    static Entries readFile(const std::string& path);
    static bool writeFile(const std::string& path, const Entries& entries);

    const std::string path;
    mutable std::mutex lock;
    Entries entries;
};

} // namespace bt6::core::store
