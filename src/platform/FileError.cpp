/*
 * Keeps the first file failure of each thread and maps errno values to classes for the user. Later
 * failures leave the record as it is until the caller resets it, so cleanup after a failure cannot
 * hide its cause.
 */
#include "platform/FileError.h"

#include "platform/PathText.h"

#include <cerrno>

namespace bt6::fs {

ThreadFileError& threadFileError() noexcept
{
    // One record per thread needs no lock, and the returned reference lets callers save, reset and
    // restore it.
    thread_local ThreadFileError record;
    return record;
}

void recordError(int osError, std::string_view path, bool forDirectory) noexcept
{
    auto& record = threadFileError();
    // The three fields are written together, so the length and the folder flag belong to the
    // recorded errno value.
    if (record.osError != 0 || osError == 0)
        return;
    record.osError = osError;
    record.pathUnits = static_cast<std::int64_t>(utf16Length(path));
    record.forDirectory = forDirectory;
}

void recordErrorCode(int code) noexcept
{
    // The code has its own first-wins check and can join an errno value that is already recorded.
    if (auto& record = threadFileError(); record.code == 0)
        record.code = code;
}

void recordLastError(std::string_view path) noexcept
{
    // Call this straight after the failure, before another call can change errno.
    recordError(errno, path);
}

OsErrorClass classifyOsError(int osError) noexcept
{
    using enum OsErrorClass;
    switch (osError) {
    case 0: return None;
    case ENOSPC: return DiskFull;
    case EDQUOT: return QuotaExceeded;
    case EACCES:
    case EPERM: return AccessDenied;
    case EROFS: return WriteProtected;
    case ENAMETOOLONG: return NameTooLong;
    case ENOENT: return NotFound;
    case EEXIST:
    case ENOTDIR:
    case EISDIR:
    case ENOTEMPTY: return ExistsOrWrongKind;
    case ENFILE:
    case EMFILE: return TooManyOpenFiles;
    case EIO: return DeviceIo;
    case EFBIG: return FileTooLarge;
    case EBUSY:
    case ETXTBSY: return InUse;
    case EINVAL:
    case EILSEQ: return InvalidName;
    case EXDEV: return DifferentDevice;
    case ECONNRESET:
    case ENETDOWN:
    case ENETRESET:
    case ENOTCONN:
    case ETIMEDOUT: return Network;
    default: return Other;
    }
}

} // namespace bt6::fs
