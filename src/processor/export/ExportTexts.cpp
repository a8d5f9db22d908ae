/*
 * Builds the English sentences and names shown for an export. Both space messages go through one
 * template, which words its two byte counts with formatByteCount, so a free count below zero reads
 * as "an unknown amount".
 */
#include "processor/export/ExportTexts.h"

#include "platform/PathText.h"

#include <array>

namespace bt6::standalone {
namespace {

std::string spaceMessage(const std::string& subject, std::int64_t needed, std::int64_t free, const char* retry)
{
    return "This " + subject + " needs " + formatByteCount(needed) + " of working space; the volume has " +
           formatByteCount(free) + " free. Nothing was written. Free some space on that volume, then " + retry + ".";
}

} // namespace

std::string formatByteCount(std::int64_t bytes)
{
    constexpr std::int64_t step = 1000;
    constexpr std::array units{"KB", "MB", "GB", "TB", "PB"};

    if (bytes < 0)
        return "an unknown amount";
    if (bytes < step)
        return std::to_string(bytes) + " B";

    std::size_t unit = 0;
    std::int64_t unitBytes = step;
    // Stops at the first unit that leaves fewer than 1000 whole units, or at PB, the last one.
    for (; unit + 1 < units.size() && bytes / unitBytes >= step; ++unit)
        unitBytes *= step;

    // Whole units and remainder are scaled apart, since bytes * 10 could overflow. 1500 gives 1 *
    // 10 + (5000 + 500) / 1000 = 15 tenths, so "1.5 KB".
    const auto tenths = bytes / unitBytes * 10 + (bytes % unitBytes * 10 + unitBytes / 2) / unitBytes;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + units[unit];
}

std::string exportSpaceMessage(std::int64_t bytesNeeded, std::int64_t bytesFree)
{
    return spaceMessage("export", bytesNeeded, bytesFree, "export again");
}

std::string trackSpaceMessage(std::int64_t bytesNeeded, std::int64_t bytesFree)
{
    return spaceMessage("track", bytesNeeded, bytesFree, "load the file again");
}

std::string exportFileName(std::string_view sourcePath)
{
    const auto stem = fs::fileStem(sourcePath);
    return (stem.empty() ? "Untitled" : stem) + " (Brontal).wav";
}

} // namespace bt6::standalone
