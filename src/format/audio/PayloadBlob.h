#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"
#include "format/container/ChunkType.h"

#include <functional>
#include <span>

namespace bt6::fmt {

/// One audio payload, head and body, on its way to the writer.
struct PayloadBlob {
    std::uint64_t uid = 0;
    ChunkType type = ChunkType::AUDI;
    Bytes bytes;

    bool operator==(const PayloadBlob&) const = default;
};

/// Names a payload whose bytes are fetched only when its turn comes.
struct PayloadRef {
    std::uint64_t uid = 0;
    ChunkType type = ChunkType::AUDI;
};

/// Gives the bytes of the payload at `index`, in `scratch` or in memory that stays valid until the next call.
using PayloadFetch = std::function<Result<ByteSpan>(std::size_t index, Bytes& scratch)>;

std::vector<PayloadRef> payloadBlobRefs(std::span<const PayloadBlob> blobs);

/// The blobs must outlive the callback.
PayloadFetch fetchFrom(std::span<const PayloadBlob> blobs);

} // namespace bt6::fmt
