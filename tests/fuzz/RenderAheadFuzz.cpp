// The host's own settings file, from which its render-ahead time is read.

#include "fuzz/FuzzInput.h"
#include "processor/host/ReaperSettings.h"

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const juce::File settings(fuzz::fileOf({data, size}, "reaper.ini"));
    (void)readReaperRenderAhead(settings.getSiblingFile("reaper"));
    return 0;
}
