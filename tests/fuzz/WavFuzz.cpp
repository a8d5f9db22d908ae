// WAV files, through the importer's decoder (mode 0) and through the plain chunk walker (mode 1).

#include "fuzz/FuzzInput.h"
#include "import/AudioFileReader.h"
#include "import/WavChunks.h"

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    constexpr std::uint64_t chunkHeaderLimit = 64;
    if (fuzz::takeMode(bytes) % 2 == 0)
        (void)core::readAudioFile(fuzz::fileOf(bytes, "input.wav"));
    else
        (void)lib::scanWavChunks(fuzz::fileOf(bytes, "input.wav"), chunkHeaderLimit);
    return 0;
}
