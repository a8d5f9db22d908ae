#pragma once

#include <cstdint>
#include <string>

namespace bt6::platform {

/// When this process started, in ms since 1970 UTC; 0 when the system does not say.
std::int64_t processLaunchMs() noexcept;

/// The running program's file; empty when the system does not say.
std::string executablePath();

} // namespace bt6::platform
