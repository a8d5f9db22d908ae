#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace bt6::fmt {

enum class ReadCode : std::uint8_t {
    None = 0,
    HeaderTooShort = 1,
    WrongMagic = 2,
    UnsupportedVersion = 3,
    OutOfBounds = 4,
    CrcMismatch = 5,
    Truncated = 6,
};

/// How reading a saved state block or one of its chunks went. A default status is a success.
struct ReadStatus {
    bool ok = true;
    ReadCode code = ReadCode::None;
    std::string message;

    explicit operator bool() const noexcept { return ok; }
};

inline ReadStatus makeReadError(ReadCode code, std::string message)
{
    return {false, code, std::move(message)};
}

} // namespace bt6::fmt
