#pragma once

#include "support/PrivateHome.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>

// What the fuzz targets share. Each target is a program of its own and reads one input at a time.

namespace bt6::fuzz {

/// The input's bytes.
using Input = std::span<const std::uint8_t>;

/// Writes the input to a file of the process's private folder, for the readers that take a path.
inline std::string fileOf(Input bytes, const std::string& name)
{
    static const test::PrivateHome home;
    const std::string path = test::scratchPath(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

/// Takes the first byte off as a choice between the target's ways in; checksums are kept right in some of them.
inline std::uint8_t takeMode(Input& bytes)
{
    if (bytes.empty())
        return 0;
    const std::uint8_t mode = bytes.front();
    bytes = bytes.subspan(1);
    return mode;
}

/// A property that the product promises for every input; breaking it is a finding like a crash.
inline void expect(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

} // namespace bt6::fuzz
