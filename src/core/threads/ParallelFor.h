#pragma once

#include <cstddef>
#include <functional>

namespace bt6::core {

/// Runs `job` for each index below `count` on this thread and up to three more, and returns when all are done.
/// It takes only a third of the processors, as the host's audio needs the rest. The first exception ends the run and
/// is thrown again here.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& job);

} // namespace bt6::core
