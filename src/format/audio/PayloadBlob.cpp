/*
 * Offers payloads that are already in memory as references plus a fetch callback; both follow the
 * order of `blobs`, so an index means the same payload in each.
 */
#include "format/audio/PayloadBlob.h"

namespace bt6::fmt {

std::vector<PayloadRef> payloadBlobRefs(std::span<const PayloadBlob> blobs)
{
    std::vector<PayloadRef> refs;
    refs.reserve(blobs.size());
    for (const PayloadBlob& blob : blobs)
        refs.push_back({blob.uid, blob.type});
    return refs;
}

PayloadFetch fetchFrom(std::span<const PayloadBlob> blobs)
{
    return [blobs](std::size_t index, Bytes&) -> Result<ByteSpan> { return ByteSpan{blobs[index].bytes}; };
}

} // namespace bt6::fmt
