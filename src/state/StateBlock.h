#pragma once

#include "core/bytes/ReadStatus.h"
#include "state/SessionState.h"
#include "state/block/PagedBytes.h"

/// The bytes that a host stores for an instance: a "BT6S" header and a run of tagged, checksummed chunks.
/// docs/formats.md describes them. Not the audio thread.
namespace bt6::state {

fmt::Bytes writeStateBlock(const SessionState& state);

/// The same bytes, for a save that hands them on at once.
PagedBytes writePagedStateBlock(const SessionState& state);

/// Replaces `state` as a whole or, on any error, leaves it as it was.
fmt::ReadStatus readStateBlock(fmt::ByteSpan block, SessionState& state);

} // namespace bt6::state
