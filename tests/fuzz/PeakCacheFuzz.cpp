// Peak-cache files. In mode 1 the header is made to match its source file, so that the values are read too.

#include "fuzz/FuzzInput.h"
#include "platform/Files.h"
#include "state/PeakCache.h"

#include <cstring>
#include <filesystem>
#include <vector>

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    const bool matchSource = fuzz::takeMode(bytes) % 2 == 1;
    // Both strings are set up by the first input and kept for the process, so later inputs are
    // matched against the same empty source.
    static const std::string source = fuzz::fileOf(std::span<const std::uint8_t>(), "source.wav");
    static const std::string folder = std::filesystem::path(source).parent_path().string();

    std::vector<std::uint8_t> cache(bytes.begin(), bytes.end());
    constexpr std::size_t sizeAt = 8, mtimeAt = 16, headEnd = 24;
    // Each patch is eight bytes and the second ends at 16 + 8 = 24, so an input left with 23 bytes
    // is written unpatched instead of being overrun.
    if (matchSource && cache.size() >= headEnd) {
        const auto status = fs::stat(source);
        const std::int64_t sourceSize = status.size, sourceTime = status.mtime;
        std::memcpy(cache.data() + sizeAt, &sourceSize, sizeof sourceSize);
        std::memcpy(cache.data() + mtimeAt, &sourceTime, sizeof sourceTime);
    }
    (void)fuzz::fileOf(cache, std::filesystem::path(peaks::peakCachePath(folder, source)).filename().string());
    std::vector<float> values;
    // Refusing a damaged cache is a fine outcome. Only a read that reports success and yields no
    // values fails.
    if (peaks::readPeakCache(folder, source, values))
        fuzz::expect(!values.empty(), "a cache that reads has values");
    return 0;
}
