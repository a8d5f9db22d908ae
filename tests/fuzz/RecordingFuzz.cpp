// Recordings as the standalone loads them: opened through the one reader for audio files, then read whole, in the
// loader's blocks. The first byte picks the name's extension, which only MP3 goes by.

#include "fuzz/FuzzInput.h"
#include "import/AudioFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace bt6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    constexpr const char* names[] = {"take.wav", "take.aiff", "take.flac", "take.ogg", "take.mp3"};
    const auto* name = names[fuzz::takeMode(bytes) % std::size(names)];
    const std::string path = fuzz::fileOf(bytes, name);
    auto opened = core::openAudioFile(path);
    if (!opened) {
        (void)core::refusalReason(opened.error(), path);
        return 0;
    }
    auto& reader = *opened->reader;
    fuzz::expect(opened->frames >= 0 && reader.lengthInSamples == opened->frames, "the reader is as long as the file");
    // What the loader would refuse as too long is not read here either.
    constexpr std::int64_t mostFrames = 1 << 22;
    constexpr int framesPerRead = 65536, mostChannels = 2;
    if (reader.numChannels == 0 || opened->frames > mostFrames)
        return 0;
    const int length = static_cast<int>(opened->frames);
    juce::AudioBuffer<float> audio(static_cast<int>(std::min<unsigned>(reader.numChannels, mostChannels)), length);
    for (int start = 0; start < length; start += framesPerRead)
        if (!reader.read(&audio, start, std::min(framesPerRead, length - start), start, true, true))
            break;
    return 0;
}
