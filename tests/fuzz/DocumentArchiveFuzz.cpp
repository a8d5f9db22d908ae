// The archive that a host keeps in its document for us, and the container of copied objects inside it. Mode 0 takes
// the input as an archive; mode 1 gives it a right checksum first, so that the structure is what is tried; mode 2
// takes it as a container.

#include "ara/archive/DocumentArchive.h"
#include "core/bytes/Crc32c.h"
#include "fuzz/FuzzInput.h"

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    const auto mode = fuzz::takeMode(bytes) % 3;
    if (mode == 2) {
        const auto read = ara::readObjectContainer(bytes);
        fuzz::expect(read.ok || read.records.empty(), "a refused container hands out no records");
        if (read.ok)
            fuzz::expect(ara::writeObjectContainer(read.records) == fmt::Bytes(bytes.begin(), bytes.end()),
                         "an accepted container writes back as it was");
        return 0;
    }
    fmt::Bytes archive(bytes.begin(), bytes.end());
    if (mode == 1 && archive.size() >= 12)
        fmt::writeLE<std::uint32_t>(archive.data() + 8, fmt::crc32c::of(fmt::ByteSpan(archive).subspan(12)));
    const auto read = ara::readDocumentArchive(archive);
    fuzz::expect(read.ok || (read.blob.empty() && read.tracks.empty()), "a refused archive hands out nothing");
    if (read.ok && fmt::readU32(archive.data() + 4) == 2)
        fuzz::expect(ara::writeDocumentArchive({read.blob, read.tracks}) == archive,
                     "an accepted archive writes back as it was");
    return 0;
}
