/*
 * Translates between the store's transport status, the HTTP answers of the community service and
 * the community's own codes. toCommunityStatus keeps the transport's verdict where a direct
 * counterpart exists and otherwise reads the HTTP number and message; toStoreStatus goes back and
 * folds the finer codes into Refused. The functions hold no state. The service's texts are matched
 * exactly, so a change of wording or letter case there changes the code chosen here.
 */
#include "store/community/CommunityStatus.h"

namespace bt6::core::store::community {

using Code = CommunityStatus::Code;

const char* codeName(Code code) noexcept
{
    // There is no default label, so a compiler that checks enum switches can point out a new code
    // without a name. The return below the switch serves values outside the labels.
    switch (code) {
    case Code::Ok: return "ok";
    case Code::Offline: return "offline";
    case Code::Canceled: return "canceled";
    case Code::Unavailable: return "unavailable";
    case Code::SignIn: return "sign in";
    case Code::HandleRequired: return "handle required";
    case Code::HandleTaken: return "handle taken";
    case Code::HandleInvalid: return "handle invalid";
    case Code::TooLarge: return "too large";
    case Code::NotFound: return "not found";
    case Code::Removed: return "removed";
    case Code::OwnQub: return "own qub";
    case Code::CollectionFull: return "collection full";
    case Code::CollectionUnshared: return "collection unshared";
    case Code::CollectionMismatch: return "collection mismatch";
    case Code::BadRequest: return "bad request";
    case Code::Refused: return "refused";
    case Code::Malformed: return "malformed";
    case Code::Integrity: return "integrity";
    case Code::HostRefused: return "host refused";
    case Code::Invalid: return "invalid";
    case Code::UploadClosed: return "upload closed";
    case Code::ReservationExpired: return "reservation expired";
    case Code::NotTicketed: return "not ticketed";
    case Code::Processing: return "processing";
    }
    return "error";
}

namespace {

Code fromHttp(std::int32_t http, std::string_view message)
{
    switch (http) {
    case 400:
        // The same text can mean different things by number: "handle required" is HandleInvalid
        // under 400 but HandleRequired under 409.
        return message == "handle characters" || message == "handle length" || message == "handle required"
            ? Code::HandleInvalid
            : Code::BadRequest;
    case 401:
        return Code::SignIn;
    case 403:
        if (message == "removed")
            return Code::Removed;
        return message == "own qub" ? Code::OwnQub : Code::Refused;
    case 404:
        // This one sentence marks the whole service as unavailable; with other texts a 404
        // concerns the item that was asked for.
        return message == "This service is not available." ? Code::Unavailable : Code::NotFound;
    case 409: {
        // Separate texts may share a code, as "handle taken" and "handle reserved" do. A conflict
        // that isn't listed falls to Refused.
        static constexpr std::pair<std::string_view, Code> conflicts[] = {
            {"handle required", Code::HandleRequired},
            {"handle taken", Code::HandleTaken},
            {"handle reserved", Code::HandleTaken},
            {"collection full", Code::CollectionFull},
            {"collection unshared", Code::CollectionUnshared},
            {"collection mismatch", Code::CollectionMismatch},
            {"upload closed", Code::UploadClosed},
            {"reservation expired", Code::ReservationExpired},
            {"not ticketed", Code::NotTicketed},
            {"processing", Code::Processing},
        };
        for (const auto& [text, code] : conflicts)
            if (message == text)
                return code;
        return Code::Refused;
    }
    case 413:
        return Code::TooLarge;
    // Also takes 0, which callers without an HTTP answer pass, as signIn does.
    default:
        return Code::Refused;
    }
}

} // namespace

CommunityStatus toCommunityStatus(StoreStatus transport, std::int32_t http)
{
    Code code = Code::Refused;
    switch (transport.code) {
    case StoreStatus::Code::Ok: code = Code::Ok; break;
    case StoreStatus::Code::Unreachable: code = Code::Offline; break;
    case StoreStatus::Code::Malformed: code = Code::Malformed; break;
    case StoreStatus::Code::Canceled: code = Code::Canceled; break;
    case StoreStatus::Code::ChecksumMismatch: code = Code::Integrity; break;
    // For example, a refused transport status with 409 and "collection full" becomes
    // CollectionFull. fromHttp looks at the message through a view, so this has to happen before
    // the message is moved into the result.
    default: code = fromHttp(http, transport.message); break;
    }
    return {code, http, std::move(transport.message)};
}

// Loses detail: HandleTaken and NotFound both come back as Refused, and the message is what still
// tells them apart.
StoreStatus toStoreStatus(const CommunityStatus& status)
{
    switch (status.code) {
    case Code::Ok: return StoreStatus::success();
    case Code::Offline: return StoreStatus::make(StoreStatus::Code::Unreachable, status.message);
    case Code::Canceled: return StoreStatus::make(StoreStatus::Code::Canceled, status.message);
    case Code::Malformed: return StoreStatus::make(StoreStatus::Code::Malformed, status.message);
    case Code::Integrity: return StoreStatus::make(StoreStatus::Code::ChecksumMismatch, status.message);
    default:
        // An empty message is replaced by the code's name, so a TooLarge without text still says
        // "too large".
        return StoreStatus::make(StoreStatus::Code::Refused,
            status.message.empty() ? std::string(codeName(status.code)) : status.message);
    }
}

bool isOfflineOrCanceled(const CommunityStatus& status) noexcept
{
    return status.code == Code::Offline || status.code == Code::Canceled;
}

// A word outside the five known ones gives Unknown instead of an error, so callers must be ready
// for that state.
ShareState parseShareState(std::string_view word) noexcept
{
    if (word == "processing")
        return ShareState::Processing;
    if (word == "live")
        return ShareState::Live;
    if (word == "refused")
        return ShareState::Refused;
    if (word == "unshared")
        return ShareState::Unshared;
    if (word == "removed")
        return ShareState::Removed;
    return ShareState::Unknown;
}

} // namespace bt6::core::store::community
