#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"

namespace bt6::fmt {

/// Where the bytes of a sample set go.
class Qub6Sink {
public:
    virtual ~Qub6Sink() = default;

    virtual Result<Unit> append(ByteSpan bytes) = 0;

    /// Overwrites the first bytes. Nothing is appended afterwards.
    virtual Result<Unit> writeHead(ByteSpan bytes) = 0;
};

} // namespace bt6::fmt
