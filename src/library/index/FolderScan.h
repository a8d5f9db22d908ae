#pragma once

#include "library/index/FileIndexing.h"
#include "library/index/IndexStore.h"

// Bringing the index in line with what a folder holds. Not the audio thread.
namespace bt6::lib {

/// Answers true when the work is to stop. May be empty.
using CancelCheck = std::function<bool()>;

inline bool isCancelled(const CancelCheck& cancelled)
{
    return cancelled && cancelled();
}

struct ScanFailure {
    std::string path;
    std::string message;
};

struct ScanStats {
    std::uint64_t listed = 0, indexed = 0, unchanged = 0;
    bool aborted = false; ///< Cancelled, or there is no such folder.
    IndexIoTally io;
    std::vector<ScanFailure> failures;
};

struct ScanProgress {
    std::uint64_t visited = 0;
    bool done = false;
};

struct ScanOptions {
    bool recursive = true;
    AudioMeasurer measureAudio = {};
    CancelCheck cancelled = {};

    /// Called before each file and at the end. It may read and change the store.
    std::function<void(const ScanProgress&)> onProgress = {};
};

/// A sample set or an audio file, by its name.
bool isIndexableFile(std::string_view path);

/// Both are absolute.
bool liesInFolder(std::string_view path, std::string_view folder, bool recursive = true) noexcept;

/// Absolute and sorted. Hidden entries are left out, and links to folders are not followed.
std::vector<std::string> listIndexableFiles(const std::string& folder, bool recursive, const CancelCheck& cancelled);

/// Drops the records of files that are gone and reads only files that are new or changed. One that fails is listed
/// and the scan goes on; a cancelled scan keeps what it has done.
ScanStats scanFolder(const std::string& folder, IndexStore& store, const ScanOptions& options);

/// The same for one file, which is read even if it looks unchanged.
ScanStats scanFile(const std::string& path, IndexStore& store, const ScanOptions& options);

} // namespace bt6::lib
