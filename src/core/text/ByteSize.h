#pragma once

#include <cstdint>
#include <string>

namespace bt6::core {

/// A size for people: "812 B", "14 KB", "3.2 MB", "1.4 GB" (powers of 1024). Any thread.
std::string byteSizeText(std::uint64_t bytes);

} // namespace bt6::core
