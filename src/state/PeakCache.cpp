/*
 * Keeps the peaks of each source in a file of its own, named by a hash of the source's path. The
 * file has a 32-byte head, made of the magic, the source's size and time, the count and a zero
 * word, and then the floats. Writer and reader must agree on that order, and the reader compares
 * size and time with the source as it is now.
 */
#include "state/PeakCache.h"

#include "core/Paths.h"
#include "core/bytes/ByteCursor.h"
#include "core/bytes/Fnv1a.h"
#include "platform/FileReplace.h"

#include <cinttypes>

namespace bt6::peaks {
namespace {

constexpr std::string_view magic = "BT6PEAK1";
// Keeps the byte size computed from a file's count below 64 MiB, so that the product cannot
// overflow.
constexpr std::uint32_t maxValues = 0xFFFFFF;

// Not FNV's usual basis, but existing caches are named with it.
constexpr std::uint64_t nameHashBasis = 0x14650fb0739d0383;

} // namespace

std::string peakCacheFolder()
{
    return paths::appDataFolder().getChildFile("PeakCache").getFullPathName().toStdString();
}

std::string peakCachePath(const std::string& folder, const std::string& sourcePath)
{
    char name[32];
    // Sixteen hex digits and the ending take 21 characters, which fit with the terminator.
    std::snprintf(name, sizeof name, "%016" PRIx64 ".btpk", core::Fnv1a64(nameHashBasis).addText(sourcePath).value());
    return folder + "/" + name;
}

bool readPeakCache(const std::string& folder, const std::string& sourcePath, std::vector<float>& values)
{
    values.clear();
    const auto source = fs::stat(sourcePath);
    fmt::Bytes bytes;
    if (!source.exists || !fs::readWholeFile(peakCachePath(folder, sourcePath), bytes))
        return false;

    fmt::ByteCursor in(bytes);
    // The comparison stops at the first mismatch and leaves the cursor there. The count read next
    // is then meaningless, which is why `isCurrent` is tested before it.
    const bool isCurrent = in.text(magic.size()) == magic && in.i64() == source.size && in.i64() == source.mtime;
    const auto count = in.u32();
    in.skip(sizeof(std::uint32_t));
    // The count is checked against the bytes left before `values` grows, so a truncated file is
    // refused while `values` is still empty.
    if (!isCurrent || count == 0 || count > maxValues || in.remaining() < count * sizeof(float))
        return false;

    values.resize(count);
    for (auto& value : values)
        value = in.f32();
    return true;
}

void writePeakCache(const std::string& folder, const std::string& sourcePath, std::span<const float> values)
{
    const auto source = fs::stat(sourcePath);
    if (values.empty() || !source.exists)
        return;

    fmt::Bytes bytes;
    fmt::putText(bytes, magic);
    fmt::putI64LE(bytes, source.size);
    fmt::putI64LE(bytes, source.mtime);
    fmt::putU32LE(bytes, static_cast<std::uint32_t>(values.size()));
    fmt::putU32LE(bytes, 0);
    for (const float value : values)
        fmt::putF32LE(bytes, value);

    // Two loads of one set may get here together, so each writes a temporary file of its own.
    fs::createDirectory(folder);
    fs::replaceContent(peakCachePath(folder, sourcePath), bytes);
}

} // namespace bt6::peaks
