/*
 * Serves one chunk's payload in pieces, with offsets counted from the payload's start and reads
 * cut at its end.
 */
#include "format/container/PayloadRange.h"

#include "format/Failure.h"
#include "format/container/FileRange.h"

#include <algorithm>

namespace bt6::fmt {

Result<std::size_t> PayloadRange::readAt(std::uint64_t offset, std::span<std::uint8_t> destination) const
{
    if (offset >= length)
        return std::size_t{0};
    // The subtraction cannot wrap, as offset is below length here. With length 100 and offset 90,
    // a 64-byte destination gets 10 bytes.
    const std::size_t count = std::min<std::uint64_t>(destination.size(), length - offset);
    const auto complete = preadAll(*descriptor, destination.first(count), start + offset);
    if (!complete)
        return failure(ErrorCode::ReadIo, "OS read failure inside a chunk payload");
    if (!*complete)
        return failure(ErrorCode::ChunkTruncated, "payload read came up short — the file shrank under us");
    return count;
}

} // namespace bt6::fmt
