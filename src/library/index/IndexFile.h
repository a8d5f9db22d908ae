#pragma once

#include "library/index/IndexRecord.h"

// The bytes of "library.btidx" and of a measurement file's trailer; see docs/formats.md.
namespace bt6::lib {

/// Throws `std::length_error` for a record of more than 1024 articulations.
fmt::Bytes writeIndexFile(std::span<const IndexRecord> records);

fmt::Result<std::vector<IndexRecord>> readIndexFile(fmt::ByteSpan bytes);

} // namespace bt6::lib
