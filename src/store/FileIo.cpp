/*
 * Wraps the platform file layer and std::filesystem in stateless calls that report failure through
 * the return value: a default PathStatus, false, a null handle or an empty string. Where
 * std::filesystem is asked, the text goes through u8path, so it is read as UTF-8 and not in the
 * system's narrow encoding.
 */
#include "store/FileIo.h"

#include "core/bytes/Sha256.h"

#include <filesystem>
#include <vector>

namespace bt6::core::store::fileio {

namespace files = std::filesystem;

PathStatus statPath(const std::string& path)
{
    PathStatus out;
    if (path.empty())
        return out;
    std::error_code error;
    // The status is that of the path itself, so a link counts as existing but as neither folder
    // nor regular file, and its size stays 0.
    const auto status = files::symlink_status(files::u8path(path), error);
    if (error || !files::exists(status))
        return out;
    out.exists = true;
    out.isFolder = files::is_directory(status);
    if (files::is_regular_file(status)) {
        const auto size = files::file_size(files::u8path(path), error);
        // On failure file_size gives the largest value of its type, which must not pass for a real
        // size.
        out.size = error ? 0 : size;
    }
    out.modified = fs::stat(path).mtime;
    return out;
}

bool isLink(const std::string& path)
{
    if (path.empty())
        return true;
    std::error_code error;
    return files::is_symlink(files::symlink_status(files::u8path(path), error));
}

fs::FileHandle openFile(const std::string& path, const char* mode)
{
    if (path.empty() || mode == nullptr || *mode == '\0')
        return nullptr;
    return fs::openUtf8(path, mode);
}

bool removeFile(const std::string& path)
{
    return !path.empty() && fs::removeFile(path);
}

bool makeDirectory(const std::string& path)
{
    return !path.empty() && fs::createDirectory(path);
}

std::string sha256File(const std::string& path, const std::atomic<bool>* cancel)
{
    const auto file = fs::openForRead(path);
    if (!file)
        return {};
    crypto::Sha256 hash;
    std::vector<std::uint8_t> block(65536);
    while (true) {
        // Polled once per block, so a cancel waits for one read at most.
        if (cancel != nullptr && cancel->load())
            return {};
        const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
        if (got > 0)
            hash.update(fmt::ByteSpan(block.data(), got));
        // A short read means the end or an error, and only ferror tells them apart; without it a
        // digest of half a file could be returned. A file of exactly 65536 bytes takes a second
        // read, which gets 0.
        if (got < block.size()) {
            if (std::ferror(file.get()))
                return {};
            break;
        }
    }
    const auto digest = hash.finish();
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (auto byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

} // namespace bt6::core::store::fileio
