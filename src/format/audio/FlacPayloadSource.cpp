/*
 * Copies as many bytes as both the rest of the stream and the destination allow.
 */
#include "format/audio/FlacPayloadSource.h"

#include <algorithm>

namespace bt6::fmt {

Result<std::size_t> MemoryFlacSource::read(std::uint64_t offset, std::span<std::uint8_t> destination)
{
    // Clamping the offset keeps `subspan` valid past the end: of 100 bytes, offset 90 leaves 10
    // and offset 200 leaves none.
    const ByteSpan rest = bytes.subspan(std::min<std::size_t>(offset, bytes.size()));
    const std::size_t count = std::min(rest.size(), destination.size());
    std::ranges::copy(rest.first(count), destination.begin());
    return count;
}

} // namespace bt6::fmt
