#pragma once

#include "format/audio/PayloadBlob.h"
#include "format/model/Qub6Model.h"

namespace bt6::fmt {

/// Checks that the model's samples and the staged payloads pair off exactly.
Result<Unit> checkPayloadBlobs(const Qub6Model& model, std::span<const PayloadRef> refs);

} // namespace bt6::fmt
