#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"
#include "platform/ReadDescriptor.h"

namespace bt6::fmt {

/// Fills `buffer` from `offset`. False when the file ends first; `ReadIo` when the system fails.
Result<bool> preadAll(const fs::ReadDescriptor& file, std::span<std::uint8_t> buffer, std::uint64_t offset);

/// Exactly `length` bytes, or `ReadIo` with the given message. The caller has bounded the length.
Result<Bytes> readRange(const fs::ReadDescriptor& file, std::uint64_t offset, std::uint64_t length,
                        std::string_view messageOnFailure);

} // namespace bt6::fmt
