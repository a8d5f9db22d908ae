// The shipped tables of the hit-embedding network. In mode 1 the checksum is made to match, so that the values are
// read too. A file that decodes must encode to the same bytes.

#include "core/bytes/Crc32c.h"
#include "fuzz/FuzzInput.h"
#include "map/spectra/HitEmbeddingFile.h"

#include <algorithm>

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    const bool matchChecksum = fuzz::takeMode(bytes) % 2 == 1;
    fmt::Bytes file(bytes.begin(), bytes.end());
    if (matchChecksum && file.size() >= 4) {
        file.resize(file.size() - 4);
        fmt::putU32LE(file, fmt::crc32c::of(file));
    }
    if (const auto weights = map::decodeHitEmbedding(file))
        fuzz::expect(std::ranges::equal(map::encodeHitEmbedding(*weights), file), "tables that read write back alike");
    return 0;
}
