#pragma once

#include "platform/Pages.h"

#include <cstdint>

namespace bt6::state {

/// Bytes of a state being written, in pages of their own when large. A host may save from a thread that it starts for
/// the purpose, and that thread's heap would keep what the large buffers of a save leave behind.
using PagedBytes = platform::PagedVector<std::uint8_t>;

} // namespace bt6::state
