// The audio cache's list of retired entries and the audio files they were made of.

#include "fuzz/FuzzInput.h"
#include "library/cache/AudioFileCache.h"

#include <filesystem>
#include <fstream>

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        (void)fuzz::fileOf({}, "start");
        const auto cache = core::AudioFileCache::folder();
        std::filesystem::create_directories(cache);
        return cache;
    }();
    // The stream is a temporary, closed at the end of this statement, so the whole list is on disk
    // before it is looked up. Truncating drops what a longer earlier input left.
    std::ofstream(std::filesystem::path(folder) / "Retired Audio Cache.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The one known source shares its stem, Snare, with the entry asked for below.
    const std::string known[] = {"/music/Snare.wav"};
    (void)core::AudioFileCache::retiredSource((std::filesystem::path(folder) / "Snare-0123456789abcdef.qub").string(), known);
    return 0;
}
