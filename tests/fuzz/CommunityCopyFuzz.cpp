// The set files that are copied for the community: their record is read from the head, the store's encrypted flag
// is checked, and the copy is written. Mode 1 gives the superblock a right checksum first, so that what follows it
// is tried. A copy that is written must open, and hold the record it was given.

#include "core/bytes/ByteCursor.h"
#include "core/bytes/Crc32c.h"
#include "format/Qub6File.h"
#include "fuzz/FuzzInput.h"
#include "store/community/CommunityCopy.h"
#include "store/community/CommunityRecord.h"

#include <filesystem>

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const auto mode = fuzz::takeMode(input);
    fmt::Bytes bytes(input.begin(), input.end());
    if (mode % 2 == 1 && bytes.size() >= 64)
        fmt::writeLE<std::uint32_t>(bytes.data() + 60, fmt::crc32c::of(fmt::ByteSpan(bytes).first(60)));
    const std::string source = fuzz::fileOf(bytes, "source.qub");
    const std::string destination = test::scratchPath("copy.qub");
    std::filesystem::remove(destination);

    (void)core::store::community::readCommunityRecord(source);
    const bool encrypted = fmt::community::isEncryptedStoreFile(source);
    const fmt::community::CommunityRecord record{"abc123", "Drummer", 2, 1797466219, {}};
    const auto copied = fmt::community::writeCommunityCopy(source, destination, record, {}, {});
    if (!copied) {
        fuzz::expect(!std::filesystem::exists(destination), "a refused copy leaves nothing behind");
        return 0;
    }
    fuzz::expect(!encrypted, "an encrypted store set is never copied");
    fuzz::expect(static_cast<bool>(fmt::Qub6File::open(destination)), "a written copy opens");
    const auto read = core::store::community::readCommunityRecord(destination);
    fuzz::expect(read.state == fmt::community::CommunityRecordRead::State::Valid && read.record == record,
                 "a written copy holds its record");
    return 0;
}
