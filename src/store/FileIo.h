#pragma once

#include "platform/Files.h"

#include <atomic>
#include <cstdint>
#include <string>

// The file calls of downloads and installs, by UTF-8 path. Not the audio thread.
namespace bt6::core::store::fileio {

struct PathStatus {
    bool exists = false;
    bool isFolder = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0; ///< seconds since 1970
};

/// What is at the path, without following a final link; nothing there (or a path that cannot be stated) reads as
/// not existing.
PathStatus statPath(const std::string& path);

/// True for an empty path or a symbolic link; a path where nothing is is no link.
bool isLink(const std::string& path);

/// The open file, or null for an empty path or mode or a failed open.
fs::FileHandle openFile(const std::string& path, const char* mode);

bool removeFile(const std::string& path);

/// One folder; true when it exists as a folder afterwards.
bool makeDirectory(const std::string& path);

/// The SHA-256 of the file as 64 lower-case hex digits, read in 64 KiB blocks; empty when the flag is set or the
/// file cannot be read.
std::string sha256File(const std::string& path, const std::atomic<bool>* cancel);

} // namespace bt6::core::store::fileio
