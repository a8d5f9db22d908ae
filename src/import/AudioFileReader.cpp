#include "import/AudioFileReader.h"

#include "core/Utf8.h"
#include "format/Failure.h"
#include "format/audio/FlacCodec.h"
#include "format/audio/PackedPcm.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "platform/ReadDescriptor.h"
#include "sources/readers/ReadFrames.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace bt6::core {
namespace {

using fmt::ErrorCode;
using fmt::failure;

constexpr int longestSeconds = 120;

/// JUCE's readers fill what a file lacks with silence; this notices that they had to.
class WatchedStream final : public juce::FileInputStream {
public:
    using FileInputStream::FileInputStream;

    int read(void* destination, int wanted) override
    {
        const int arrived = FileInputStream::read(destination, wanted);
        ranShort |= arrived < wanted;
        return arrived;
    }

    bool ranShort = false;
};

/// The content decides, as extensions often lie. Only MP3 goes by the name: its reader finds frames in anything.
std::unique_ptr<juce::AudioFormatReader> openReader(const std::string& path)
{
    juce::AudioFormatManager formats;
    formats.registerFormat(new juce::WavAudioFormat, true);
    formats.registerFormat(new juce::AiffAudioFormat, false);
    formats.registerFormat(new juce::FlacAudioFormat, false);
    formats.registerFormat(new juce::OggVorbisAudioFormat, false);
    if (fs::lowerExtension(path) == "mp3")
        formats.registerFormat(new juce::MP3AudioFormat, false);

    auto stream = std::make_unique<WatchedStream>(juce::File::getCurrentWorkingDirectory().getChildFile(utf8(path)));
    if (!stream->openedOk())
        return nullptr;
    return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(std::move(stream)));
}

lib::WavData shapeOf(const juce::AudioFormatReader& reader)
{
    const bool isInteger = !reader.usesFloatingPointData && reader.bitsPerSample <= 24;
    return {isInteger ? (reader.bitsPerSample <= 16 ? 16 : 24) : fmt::floatPcmBits,
            static_cast<int>(reader.numChannels),
            juce::roundToInt(reader.sampleRate),
            static_cast<std::uint64_t>(reader.lengthInSamples),
            {}};
}

bool readIntegers(juce::AudioFormatReader& reader, lib::WavData& audio)
{
    std::vector<int> left(audio.frames), right(audio.channels > 1 ? audio.frames : 0);
    int* const channels[]{left.data(), right.data()};
    if (!reader.read(channels, audio.channels, 0, static_cast<int>(audio.frames), false))
        return false;
    for (auto* channel : {&left, &right})
        for (int& value : *channel)
            value >>= 32 - audio.bitsPerSample;
    fmt::appendPacked(audio.bytes, std::span(channels).first(static_cast<std::size_t>(audio.channels)), audio.frames,
                      audio.bitsPerSample);
    return true;
}

bool readFloats(juce::AudioFormatReader& reader, lib::WavData& audio)
{
    stream::Channels planes(static_cast<std::size_t>(audio.channels), std::vector<float>(audio.frames));
    float* const channels[]{planes.front().data(), planes.back().data()};
    if (!reader.read(channels, audio.channels, 0, static_cast<int>(audio.frames)))
        return false;
    std::vector<float> values = stream::interleave(planes);
    std::ranges::replace_if(
        values, [](float value) { return !std::isfinite(value); }, 0.0f);
    audio = lib::WavData::fromFloat(values, audio.channels, audio.sampleRate);
    return true;
}

/// Our own decoder reports the damage that JUCE's passes over.
bool readFlac(const std::string& path, lib::WavData& audio)
{
    fmt::Bytes file;
    if (!fs::readWholeFile(path, file))
        return false;
    auto pcm = fmt::decodeFlacPayload(file, audio.bitsPerSample, audio.channels,
                                      static_cast<std::uint32_t>(audio.sampleRate), audio.frames);
    if (pcm)
        audio.bytes = std::move(*pcm);
    return pcm.hasValue();
}

bool readSamples(const std::string& path, juce::AudioFormatReader& reader, lib::WavData& audio)
{
    const juce::String format = reader.getFormatName();
    if (format.startsWith("FLAC") && fmt::isIntegerPcm(static_cast<int>(reader.bitsPerSample)))
        return readFlac(path, audio);

    auto& stream = static_cast<WatchedStream&>(*reader.input);
    stream.ranShort = false;
    const bool complete =
        fmt::isIntegerPcm(audio.bitsPerSample) ? readIntegers(reader, audio) : readFloats(reader, audio);
    const bool isUncompressed = format.startsWith("WAV") || format.startsWith("AIFF");
    return complete && !(isUncompressed && stream.ranShort);
}

} // namespace

fmt::Result<lib::WavData> readAudioFile(const std::string& path)
{
    const auto unsupported = [&](const auto&... why) {
        return failure(ErrorCode::Unsupported, "unsupported or unreadable audio file: ", path, why...);
    };
    const auto empty = failure(ErrorCode::NoSamples, "empty audio file: ", path);

    const auto file = fs::openReadDescriptor(path);
    if (!file)
        return unsupported();
    if (file.size() == 0)
        return empty;
    const auto reader = openReader(path);
    if (!reader)
        return unsupported();
    if (reader->lengthInSamples <= 0)
        return empty;

    lib::WavData audio = shapeOf(*reader);
    if (audio.channels < 1 || audio.channels > 2)
        return unsupported(" (", audio.channels, " channels; only mono and stereo are imported)");
    if (!lib::isImportableRate(audio.sampleRate))
        return unsupported(" (", audio.sampleRate, " Hz; only 8 kHz to 384 kHz is imported)");
    if (reader->lengthInSamples > longestSeconds * audio.sampleRate)
        return unsupported(" (longer than ", longestSeconds, " seconds)");
    if (!readSamples(path, *reader, audio))
        return failure(ErrorCode::ReadIo, "could not read: ", path);
    return audio;
}

} // namespace bt6::core
