/*
 * Formats a byte count in the largest unit it reaches, so 1572864 becomes "1.5 MB".
 */
#include "core/text/ByteSize.h"

#include <cstdio>

namespace bt6::core {

std::string byteSizeText(std::uint64_t bytes)
{
    const auto size = static_cast<double>(bytes);
    // Even the largest 64-bit count gives only "17179869184.0 GB", which fits.
    char text[32];
    if (size >= 1073741824.0)
        std::snprintf(text, sizeof text, "%.1f GB", size / 1073741824.0);
    else if (size >= 1048576.0)
        std::snprintf(text, sizeof text, "%.1f MB", size / 1048576.0);
    else if (size >= 1024.0)
        std::snprintf(text, sizeof text, "%.0f KB", size / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.0f B", size);
    return text;
}

} // namespace bt6::core
