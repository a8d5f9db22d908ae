#pragma once

#include "core/bytes/Bytes.h"
#include "core/bytes/ReadStatus.h"
#include "map/format/MapState.h"

// The saved map: a payload in an "HMAP" chunk, which goes into the plug-in's state as it is, or alone into a block for
// the host's document. A reader that fails leaves its output alone. See docs/formats.md.

namespace bt6::map {

/// The codes of a chunk and its payload. A block's header fails with the codes of any state block.
namespace readCode {
inline constexpr fmt::ReadCode tooShort{1};
inline constexpr fmt::ReadCode wrongMagic{2};
inline constexpr fmt::ReadCode invalidContent{3};
inline constexpr fmt::ReadCode crcMismatch{4};
inline constexpr fmt::ReadCode unsupportedMajor{5};
inline constexpr fmt::ReadCode truncated{6};
inline constexpr fmt::ReadCode inconsistentLength{7};
} // namespace readCode

fmt::Bytes writeMapPayload(const HitMap& trackMap, const CoverageLanes& trackCoverage = {},
                           const SignalFingerprint& fingerprint = {}, const HitMap& kitMap = {},
                           const CoverageLanes& kitCoverage = {});
fmt::ReadStatus readMapPayload(fmt::ByteSpan payload, MapState& state);

fmt::Bytes writeHmapChunk(const HitMap& trackMap, const CoverageLanes& trackCoverage = {},
                          const SignalFingerprint& fingerprint = {}, const HitMap& kitMap = {},
                          const CoverageLanes& kitCoverage = {});
fmt::ReadStatus readHmapChunk(fmt::ByteSpan chunk, MapState& state);

fmt::Bytes writeMapBlock(fmt::ByteSpan chunk);

/// Checks the header only. `chunk` is a view into `block`.
fmt::ReadStatus readMapBlock(fmt::ByteSpan block, fmt::ByteSpan& chunk);

} // namespace bt6::map
