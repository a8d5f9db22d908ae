#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"
#include "platform/ReadDescriptor.h"

#include <memory>

namespace bt6::fmt {

/// One chunk's payload in an open file, for streaming. Nothing read this way is verified.
struct PayloadRange {
    std::shared_ptr<const fs::ReadDescriptor> descriptor;
    std::uint64_t start = 0;
    std::uint64_t length = 0;

    /// Fills `destination`, or as much of it as the payload has from `offset` on, and returns the count.
    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> destination) const;
};

} // namespace bt6::fmt
