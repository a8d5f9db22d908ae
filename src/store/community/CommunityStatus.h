#pragma once

#include "store/StoreStatus.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bt6::core::store::community {

/// The outcome of every community operation. Plain value; any thread.
struct CommunityStatus {
    enum class Code : std::uint8_t {
        Ok = 0,
        Offline = 1,
        Canceled = 2,
        Unavailable = 3,
        SignIn = 4,
        HandleRequired = 6,
        HandleTaken = 7,
        HandleInvalid = 8,
        TooLarge = 9,
        NotFound = 10,
        Removed = 11,
        OwnQub = 12,
        CollectionFull = 13,
        CollectionUnshared = 14,
        CollectionMismatch = 15,
        BadRequest = 16,
        Refused = 17,
        Malformed = 18,
        Integrity = 19,
        HostRefused = 20,
        Invalid = 21,
        UploadClosed = 22,
        ReservationExpired = 23,
        NotTicketed = 24,
        Processing = 25,
    };

    Code code = Code::Ok;
    std::int32_t http = 0; ///< status of the answer that decided, 0 when none did
    std::string message;

    bool ok() const noexcept { return code == Code::Ok; }

    static CommunityStatus make(Code code, std::int32_t http, std::string message = {})
    {
        return {code, http, std::move(message)};
    }
};

/// The server state of one shared sample set.
enum class ShareState : std::uint8_t { Processing = 0, Live = 1, Refused = 2, Unshared = 3, Removed = 4, Unknown = 5 };

/// "ok", "offline", … ; "error" for a value outside the list.
const char* codeName(CommunityStatus::Code code) noexcept;

/// A transport outcome and the HTTP status as a community outcome, the server's message matched exactly.
CommunityStatus toCommunityStatus(StoreStatus transport, std::int32_t http);

/// The reverse, for the store's download machinery.
StoreStatus toStoreStatus(const CommunityStatus& status);

/// Offline or Canceled: a lost connection or a cancel rather than a verdict of the service.
bool isOfflineOrCanceled(const CommunityStatus& status) noexcept;

/// "processing", "live", "refused", "unshared", "removed"; any other text is Unknown.
ShareState parseShareState(std::string_view word) noexcept;

} // namespace bt6::core::store::community
