/*
 * Maps a status code to fixed English text; the return after the switch serves values outside the
 * enumerators, such as a Code cast from the number 9.
 */
#include "store/StoreStatus.h"

namespace bt6::core::store {

const char* codeName(StoreStatus::Code code) noexcept
{
    switch (code) {
    case StoreStatus::Code::Ok: return "ok";
    case StoreStatus::Code::Unreachable: return "store unreachable";
    case StoreStatus::Code::Refused: return "store refused the request";
    case StoreStatus::Code::Malformed: return "store answer was malformed";
    case StoreStatus::Code::Canceled: return "canceled";
    case StoreStatus::Code::ChecksumMismatch: return "the download did not match the store's checksum";
    }
    return "store error";
}

} // namespace bt6::core::store
