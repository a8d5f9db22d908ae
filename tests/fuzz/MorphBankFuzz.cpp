// Morph banks, read and resampled as a synth would use them. Mode 1 mends each record's checksum first, so the damage
// reaches the metadata and the items.

#include "core/bytes/ByteCursor.h"
#include "core/bytes/Crc32c.h"
#include "fuzz/FuzzInput.h"
#include "library/reverb/MorphBankFile.h"

using namespace bt6;

namespace {

constexpr std::size_t headerBytes = 12; // magic and version

fmt::Bytes withRecordsSealed(fuzz::Input input)
{
    fmt::Bytes bytes(input.begin(), input.end());
    for (std::size_t at = headerBytes; at + 4 <= bytes.size();) {
        const std::uint64_t length = fmt::readU32(&bytes[at]);
        if (at + 4 + length + 4 > bytes.size())
            break;
        fmt::writeLE<std::uint32_t>(&bytes[at + 4 + length], fmt::crc32c::of(fmt::ByteSpan(bytes).subspan(at + 4, length)));
        at += 4 + length + 4;
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    const bool seal = fuzz::takeMode(bytes) % 2 == 1;
    const std::string path = seal ? fuzz::fileOf(withRecordsSealed(bytes), "input.morph") : fuzz::fileOf(bytes, "input.morph");
    if (const auto bank = reverb::readMorphBank(path))
        (void)bank->resampledTo(48000);
    return 0;
}
