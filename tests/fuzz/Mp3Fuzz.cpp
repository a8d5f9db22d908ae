// MP3 files, through the importer's decoder, which picks its reader by the name's extension.

#include "fuzz/FuzzInput.h"
#include "import/AudioFileReader.h"

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)core::readAudioFile(fuzz::fileOf({data, size}, "input.mp3"));
    return 0;
}
