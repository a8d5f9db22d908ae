#pragma once

#include "library/hub/LibraryHubEnv.h"

namespace bt6::lib {

/// One of the library's folders, as the index knows it.
struct FolderStatus {
    std::string path;
    bool present = false;
    std::uint64_t setCount = 0;
    std::uint64_t sampleCount = 0; ///< Plain audio files.

    bool operator==(const FolderStatus&) const = default;
};

struct IndexView {
    IndexSnapshot snapshot;
    std::vector<FolderStatus> folders;
};

struct FolderListing {
    std::vector<IndexRecord> records;
    std::string problem; ///< For the user; empty when the folder was listed.
};

/// The index and its file. It belongs to the hub's scan thread.
///
/// Once it has root folders it holds only what lies in them. The records of a root that is missing, such as an
/// unplugged drive, are kept but not shown.
class Indexer {
public:
    /// A file that is missing or damaged leaves the index empty, for the next scans to fill.
    Indexer(std::string indexFile, const core::LibraryHubEnv& env);

    void setRoots(std::vector<std::string> folders);

    /// `betweenFiles` may use the indexer.
    void scanFolder(const std::string& folder, const CancelCheck& cancelled, const std::function<void()>& betweenFiles);
    void scanFile(const std::string& path, const CancelCheck& cancelled);

    /// What any folder holds directly. The index stays as it is.
    FolderListing browse(const std::string& folder, const CancelCheck& cancelled) const;

    /// Nothing when it is as it was last time.
    std::optional<IndexView> takeChangedView();

    void saveIfChanged();
    void pruneMeasurements() const;

private:
    bool belongsToLibrary(std::string_view path) const;
    std::string browseInto(IndexStore& listing, const std::string& folder, const CancelCheck& cancelled) const;
    void report(std::span<const ScanFailure> failures) const;

    const std::string file;
    const core::LibraryHubEnv& env;
    IndexStore store;
    std::optional<std::vector<std::string>> roots;

    std::optional<std::uint64_t> savedRevision; ///< None while the file on disk is not a readable index.
    std::optional<std::uint64_t> viewedRevision;
    std::vector<FolderStatus> viewedRoots; ///< Without their counts.
    std::uint64_t views = 0;
};

} // namespace bt6::lib
