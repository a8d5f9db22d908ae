#pragma once

#include "platform/FileError.h"
#include "platform/PathText.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

/// Files by UTF-8 path, from any thread but the audio thread. A path that is not valid UTF-8 is refused.
/// Failures are results; those marked "records" also go into `threadFileError()`.
namespace bt6::fs {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

/// An open C stream, or null.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

/// All zero for a path where nothing is.
struct FileStatus {
    bool exists = false;
    bool isDirectory = false;
    std::int64_t size = 0;
    std::int64_t mtime = 0;         ///< seconds since 1970
    std::int64_t lastWriteTime = 0; ///< 100 ns ticks since 1601, as our cache files store it

    bool operator==(const FileStatus&) const = default;
};

struct DirEntry {
    std::string name;
    bool isDirectory = false; ///< also of a link that leads to a folder
    bool isLink = false;
};

enum class FlushResult { Flushed, Unsupported, Failed, Locked };

/// Not empty, valid UTF-8 and free of NUL. Sets `errno` when false.
bool isUsablePath(const std::string& path) noexcept;

FileHandle openUtf8(const std::string& path, const char* mode) noexcept;
FileHandle openForRead(const std::string& path) noexcept;

/// Creates or truncates. Refuses a read-only file, whoever the user is. Records.
FileHandle openForWrite(const std::string& path) noexcept;

/// Records.
bool writeAll(std::FILE* file, std::span<const std::uint8_t> bytes, const std::string& path) noexcept;

/// Closes a written file; false when its last bytes were lost. Records.
bool closeFile(FileHandle file, const std::string& path) noexcept;

/// False too for a file of more than 320 MiB.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

/// Writes the stream's and the system's buffers to the device. Records.
FlushResult flushToDisk(std::FILE* file, const std::string& path) noexcept;

/// `flushToDisk` for a closed file. One that is busy is tried five times, 100 ms apart. Records.
FlushResult syncFile(const std::string& path);

FileStatus stat(const std::string& path) noexcept;

/// There is something at the path, and it is not a folder.
inline bool isFile(const std::string& path) noexcept
{
    const auto status = stat(path);
    return status.exists && !status.isDirectory;
}

/// In the system's order, without "." and ".."; empty when the folder cannot be read.
std::vector<DirEntry> listDirectory(const std::string& path);

/// One level only; true too when the folder is already there. Records.
bool createDirectory(const std::string& path) noexcept;

bool removeFile(const std::string& path) noexcept;

/// The file has no write bit for its owner.
bool isReadOnly(const std::string& path) noexcept;

/// Gives a plain file its owner's write bit. False for folders and links.
bool clearReadOnly(const std::string& path) noexcept;

/// Copies the bytes over `target`; a failure leaves no partial copy. Records.
bool copyFile(const std::string& source, const std::string& target);

/// A new empty file in the temporary folder, named with the first three characters of `prefix`; empty on failure.
std::string makeTempFile(const std::string& prefix);

} // namespace bt6::fs
