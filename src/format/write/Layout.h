#pragma once

#include "format/Qub6Writer.h"
#include "format/write/Qub6Sink.h"

namespace bt6::fmt {

/// Writes a whole set: metadata, then all heads, then all tails, then what is seldom needed. A model that breaks a
/// rule is refused before the sink sees a byte.
Result<Unit> layOutAndWrite(const Qub6Model& model, std::span<const PayloadRef> refs, const PayloadFetch& fetch,
                            WriteOptions options, Qub6Sink& sink);

} // namespace bt6::fmt
