#pragma once

#include <cstdint>
#include <string>

namespace bt6::platform {

/// When the file was made, in ms since 1970 UTC; 0 when the file system does not keep it or nothing is there.
std::int64_t birthTimeMs(const std::string& path) noexcept;

} // namespace bt6::platform
