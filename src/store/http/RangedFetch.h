#pragma once

#include "store/StoreStatus.h"
#include "store/download/StoreBackend.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace bt6::core::store {

class StoreTransport;

/// One file to fetch into a staging file.
struct RangedTarget {
    std::string url;
    std::uint64_t size = 0;
    std::string stagingPath;
    std::uint64_t resumeOffset = 0; ///< What the staging file already holds; asked for as "Range: bytes=<n>-".
};

/// Fetches the rest of a file into its staging file, appending from the resume offset. A server that ignores the
/// range starts the file again once; a body longer than the size, a range that does not match, a staging file that
/// is a link or changed size fail. 401, 403 and 410 answer "unreachable", so that the caller asks for a new
/// address. Not the audio thread; progress is reported on the calling thread.
StoreStatus fetchRanged(StoreTransport& transport, const RangedTarget& target, const StoreBackend::Progress& progress,
    const std::atomic<bool>* cancel);

} // namespace bt6::core::store
