#pragma once

#include "format/container/Directory.h"

// The coverage, or transcript, is what a publisher signs: one record for each chunk of the directory, in order.
namespace bt6::fmt {

/// A chunk's header followed by its content hash.
constexpr std::size_t coverageRecordBytes = chunkHeaderBytes + sizeof(Digest128);

Bytes buildCoverage(std::span<const DirEntry> entries);

/// Names what has happened to a file since it was signed. The two coverages must differ.
Error explainCoverageDifference(ByteSpan signedCoverage, ByteSpan liveCoverage);

} // namespace bt6::fmt
