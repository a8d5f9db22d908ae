#pragma once

#include <cstdint>
#include <vector>

namespace bt6::ara {

/// Writes to the log how often each kind of edit event came among `events`, each a text of kinds joined by '+', with
/// the document's count of edit events and whether it has sources. Returns whether there were any events.
bool summariseEditEvents(const std::vector<const char*>& events, std::int64_t instance, std::uint64_t editEventCount,
                         bool hasSources);

} // namespace bt6::ara
