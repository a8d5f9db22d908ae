#pragma once

#include "core/Result.h"
#include "core/bytes/ByteCursor.h"

#include <functional>

namespace bt6::lib {

/// The frame that the index and favourites files share: magic, version, a count, the items and a checksum.
struct SealedList {
    std::string_view magic;
    std::uint32_t version;
    std::string_view title; ///< For messages.

    /// The caller appends `count` items and seals the bytes.
    fmt::Bytes begin(std::size_t count) const;
    static void seal(fmt::Bytes& bytes);

    /// Checks the frame, then has each item read. `readItem` returns false for one that makes no sense.
    fmt::Result<fmt::Unit> read(fmt::ByteSpan bytes, const std::function<bool(fmt::ByteCursor&)>& readItem) const;
};

} // namespace bt6::lib
