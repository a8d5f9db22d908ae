#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"
#include "sources/legacy/LegacyQub.h"

namespace bt6::fmt {

/// The size of a version's header, magic included. The payloads follow it without gaps.
std::size_t legacyHeaderBytes(LegacyVersion version);

/// Whether the set stores only levels, so that its dynamics groups must be derived from them.
bool storesNoGroups(const LegacyQub& qub);

/// Takes the fields out of a whole header as they stand. A header that declares no samples fails with `NoSamples`.
Result<LegacyQub> parseLegacyHeader(LegacyVersion version, ByteSpan header);

} // namespace bt6::fmt
