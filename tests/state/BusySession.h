#pragma once

#include "state/SessionState.h"

#include <memory>

namespace bt6::state {

/// A slot with every field away from its default.
StackSlot editedSlot();

/// Every chunk present, and nothing at its default.
std::unique_ptr<SessionState> busySession();

} // namespace bt6::state
