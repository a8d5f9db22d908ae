#pragma once

#include <cstdint>
#include <string_view>

namespace bt6::fs {

/// The first file failure of a thread. A long operation resets it (`threadFileError() = {}`) before it starts and
/// reads it afterwards to word its failure. It keeps the path's length, never the path.
struct ThreadFileError {
    int code = 0;               ///< the program's own failure code; 0 for none
    int osError = 0;            ///< an `errno` value; 0 for none
    std::int64_t pathUnits = 0; ///< the path's length in UTF-16 units
    bool forDirectory = false;  ///< the failure came from creating a folder

    bool operator==(const ThreadFileError&) const = default;
};

/// What an `errno` value means to the user. The numbers appear in logs and messages.
enum class OsErrorClass {
    None,
    DiskFull,
    QuotaExceeded,
    AccessDenied,
    WriteProtected,
    NameTooLong,
    NotFound,
    ExistsOrWrongKind,
    TooManyOpenFiles,
    DeviceIo,
    FileTooLarge,
    InUse,
    InvalidName,
    DifferentDevice,
    Network,
    Other,
};

ThreadFileError& threadFileError() noexcept;

/// These leave an earlier failure in place.
void recordError(int osError, std::string_view path, bool forDirectory = false) noexcept;
void recordErrorCode(int code) noexcept;

/// Records `errno`.
void recordLastError(std::string_view path) noexcept;

OsErrorClass classifyOsError(int osError) noexcept;

} // namespace bt6::fs
