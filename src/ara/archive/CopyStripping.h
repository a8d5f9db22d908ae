#pragma once

#include "core/bytes/Bytes.h"

namespace bt6::ara {

/// A plug-in state for another document: a version-3 state block loses its curve and similarity chunks, which
/// describe this document's audio. Any other bytes, or a block whose chunks do not walk to its end, come back as
/// they are.
fmt::Bytes stripCopiedChunks(fmt::Bytes state);

} // namespace bt6::ara
