#pragma once

#include <cstdint>

namespace bt6::lib::libimport {

/// How far an import job has come, in sample sets.
struct Progress {
    std::uint64_t done = 0; ///< Finished, whatever the outcome.
    std::uint64_t total = 0;
    std::uint64_t imported = 0;
    std::uint64_t failed = 0;
};

} // namespace bt6::lib::libimport
