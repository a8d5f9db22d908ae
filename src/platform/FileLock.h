#pragma once

#include <string>

namespace bt6::platform {

/// An exclusive lock on a lock file, held by this process until the object goes: other processes that take the
/// same file wait. The file stays; only the lock ends. Not the audio thread.
class FileLock {
public:
    /// Waits for the lock; holds no lock when the file cannot be opened.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int descriptor = -1;
};

} // namespace bt6::platform
