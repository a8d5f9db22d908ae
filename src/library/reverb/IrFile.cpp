/*
 * Decodes an audio file into the left and right channel of an impulse response.
 */
#include "library/reverb/IrFile.h"

#include "import/AudioFileReader.h"
#include "platform/ReadDescriptor.h"
#include "sources/readers/ReadFrames.h"

namespace bt6::reverb {

fmt::Result<fmt::IrWav> loadIrWav(const std::string& path)
{
    // Gives a file that can't be opened its own read error before decoding starts.
    if (!fs::openReadDescriptor(path))
        return fmt::Error{fmt::ErrorCode::ReadIo, "cannot open: " + path};
    BT6_TRY_VALUE(audio, core::readAudioFile(path));
    const auto channels = stream::deinterleave(audio.toFloat(), static_cast<std::size_t>(audio.channels));
    // With more than two channels, the first and last are used.
    return fmt::IrWav{channels.front(), channels.back(), audio.sampleRate};
}

} // namespace bt6::reverb
