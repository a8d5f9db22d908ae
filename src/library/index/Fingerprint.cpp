/*
 * Hashes the start of a file together with its size, and remembers the result per path for as long
 * as the file's status stays the same.
 */
#include "library/index/Fingerprint.h"

#include "format/Failure.h"
#include "platform/Files.h"
#include "platform/ReadDescriptor.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace bt6::lib {

fmt::Result<Fingerprint> fileFingerprint(const std::string& path)
{
    const fs::ReadDescriptor file = fs::openReadDescriptor(path);
    if (!file)
        return fmt::failure(fmt::ErrorCode::ReadIo, "cannot open '", path, "'");

    const std::int64_t size = file.size();
    fmt::Bytes bytes(static_cast<std::size_t>(std::clamp<std::int64_t>(size, 0, fingerprintedBytes)));
    if (size < 0 || !file.preadAll(bytes, 0))
        return fmt::failure(fmt::ErrorCode::ReadIo, "read failed on '", path, "'");
    // The size tells apart files that share their first 65536 bytes but differ in length.
    fmt::putI64LE(bytes, size);
    return fmt::blake2b128(bytes);
}

std::optional<Fingerprint> cachedFingerprint(const std::string& path)
{
    static std::mutex mutex;
    static std::unordered_map<std::string, std::pair<fs::FileStatus, Fingerprint>> known;

    const fs::FileStatus status = fs::stat(path);
    // Held while the file is read, so threads asking for the same file do not read it twice. A
    // failure is not remembered, and the next call tries again.
    const std::scoped_lock lock(mutex);
    if (const auto found = known.find(path); found != known.end() && found->second.first == status)
        return found->second.second;

    const auto fingerprint = fileFingerprint(path);
    if (!fingerprint)
        return std::nullopt;
    known[path] = {status, *fingerprint};
    return *fingerprint;
}

} // namespace bt6::lib
