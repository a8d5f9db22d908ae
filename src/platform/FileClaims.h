#pragma once

#include <cstdint>
#include <string>

/// What lets processes that share a folder hand files over without a lock server. Not the audio thread.
namespace bt6::platform {

/// A lock file that exists while the object does. Creating it fails when it exists already.
class ExclusiveLockFile {
public:
    explicit ExclusiveLockFile(std::string path);
    ~ExclusiveLockFile();
    ExclusiveLockFile(const ExclusiveLockFile&) = delete;
    ExclusiveLockFile& operator=(const ExclusiveLockFile&) = delete;

    bool isHeld() const noexcept { return descriptor >= 0; }

private:
    std::string lockPath;
    int descriptor = -1;
};

/// Renames, and fails rather than replace a file that the target names already.
bool renameNoReplace(const std::string& source, const std::string& target) noexcept;

/// The file's last-write time in ms since 1970 UTC; 0 when nothing is there.
std::int64_t lastWriteMs(const std::string& path) noexcept;

/// Sets the file's last-write time, in ms since 1970 UTC.
bool setLastWriteMs(const std::string& path, std::int64_t wallMillis) noexcept;

} // namespace bt6::platform
