// Legacy sample sets: the header's parse and checks, the peaks measured from the audio, and every sample decoded.

#include "fuzz/FuzzInput.h"
#include "sources/legacy/LegacyReader.h"

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::fileOf({data, size}, "input.qub");
    const fmt::LegacyReadResult read =
        fmt::readLegacyQub(path, {.measurePeaks = true, .blobDecoder = &fmt::legacyBlobDecoder()});
    if (!read.qub)
        return 0;
    const fs::ReadDescriptor file = fs::openReadDescriptor(path);
    for (std::size_t sample = 0; sample < read.qub->samples.size(); ++sample)
        (void)fmt::readLegacySampleAudio(file, *read.qub, sample, &fmt::legacyBlobDecoder());
    return 0;
}
