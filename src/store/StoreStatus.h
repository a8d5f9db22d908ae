#pragma once

#include <cstdint>
#include <string>

namespace bt6::core::store {

/// Outcome of a store request, of a download and of an answer reader. Plain value; any thread.
struct StoreStatus {
    enum class Code : std::uint8_t {
        Ok = 0,
        Unreachable = 1,
        Refused = 2,
        Malformed = 3,
        Canceled = 4,
        ChecksumMismatch = 5,
    };

    Code code = Code::Ok;
    std::string message;

    bool ok() const noexcept { return code == Code::Ok; }

    static StoreStatus success() { return {}; }
    static StoreStatus make(Code code, std::string message = {}) { return {code, std::move(message)}; }
};

/// "ok", "store unreachable", "store refused the request", "store answer was malformed", "canceled",
/// "the download did not match the store's checksum"; "store error" for any other code.
const char* codeName(StoreStatus::Code code) noexcept;

} // namespace bt6::core::store
