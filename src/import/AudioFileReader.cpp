#include "import/AudioFileReader.h"

#include "core/Utf8.h"
#include "format/Failure.h"
#include "format/audio/FlacCodec.h"
#include "format/audio/PackedPcm.h"
#include "import/Mp3Frames.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "platform/ReadDescriptor.h"
#include "sources/readers/ReadFrames.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace bt6::core {
namespace {

using fmt::ErrorCode;
using fmt::failure;

constexpr int longestSeconds = 120;
constexpr std::int64_t widestReadableFrame = 480 * 3 * 4;

/// JUCE's readers fill what a file lacks with silence; this notices that they had to.
class WatchedStream final : public juce::FileInputStream {
public:
    using FileInputStream::FileInputStream;

    int read(void* destination, int wanted) override
    {
        if (readsStart)
            readsStart->push_back(getPosition());
        const int arrived = FileInputStream::read(destination, wanted);
        ranShort |= arrived < wanted;
        return arrived;
    }

    bool ranShort = false;
    std::vector<std::int64_t>* readsStart = nullptr; ///< where each read began, while it is set
};

constexpr const char* unsupportedText = "unsupported or unreadable audio file: ";

/// How many frames the bytes after the data's start hold. An uncompressed reader seeks to each frame that it reads,
/// so reading the first two shows where the data begins and how wide a frame is.
std::int64_t framesPresent(juce::AudioFormatReader& reader)
{
    auto& stream = static_cast<WatchedStream&>(*reader.input);
    std::vector<std::int64_t> starts;
    int frame = 0;
    int* const channel[]{&frame};
    stream.readsStart = &starts;
    const bool readFirst = reader.read(channel, 1, 0, 1, false);
    const auto second = starts.size();
    const bool readSecond = readFirst && reader.read(channel, 1, 1, 1, false);
    stream.readsStart = nullptr;
    stream.ranShort = false;
    if (!readSecond || second == 0 || starts.size() <= second || starts[second] <= starts.front())
        return reader.lengthInSamples;
    return std::max<std::int64_t>(0, (stream.getTotalLength() - starts.front()) / (starts[second] - starts.front()));
}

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

/// Calls `visit(id, at, length)` for each chunk head within the part of a WAV file that JUCE's reader walks, `at`
/// being where the chunk's data begins, until `visit` returns true. Returns whether it did.
template <typename Visit>
bool anyWavChunk(const fs::ReadDescriptor& file, Visit visit)
{
    const auto fileBytes = static_cast<std::uint64_t>(file.size());
    std::array<std::uint8_t, 12> head{};
    if (!file.preadAll(head, 0))
        return false;
    const auto text = [](const std::uint8_t* bytes) {
        return std::string_view(reinterpret_cast<const char*>(bytes), 4);
    };
    const auto word = [](const std::uint8_t* bytes) {
        return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
               std::uint32_t{bytes[3]} << 24;
    };
    if (text(&head[8]) != "WAVE")
        return false;
    constexpr std::uint64_t riffHeadBytes = 8, chunkHeadBytes = 8;
    std::uint64_t at = 12, end = 0;
    if (text(&head[0]) == "RIFF") {
        end = riffHeadBytes + word(&head[4]);
    } else if (text(&head[0]) == "RF64") {
        // The 64-bit size of the whole leads the chunk of sizes that must come first.
        std::array<std::uint8_t, 16> sizes{};
        if (!file.preadAll(sizes, at) || text(&sizes[0]) != "ds64" || word(&sizes[4]) < 28)
            return false;
        end = riffHeadBytes + (std::uint64_t{word(&sizes[8])} | std::uint64_t{word(&sizes[12])} << 32);
        at += chunkHeadBytes + word(&sizes[4]) + (word(&sizes[4]) & 1);
    } else {
        return false;
    }
    std::array<std::uint8_t, chunkHeadBytes> chunk{};
    while (at < end && at + chunkHeadBytes <= fileBytes && file.preadAll(chunk, at)) {
        const std::uint64_t length = word(&chunk[4]);
        if (visit(text(&chunk[0]), at + chunkHeadBytes, length))
            return true;
        at += chunkHeadBytes + length + (length & 1);
    }
    return false;
}

/// JUCE's WAV reader allocates the whole length that a sampler, cue, instrument or broadcast chunk claims before it
/// reads the chunk, and walks as many loops or cues as that length holds; the length is the file's to claim.
/// Returns whether such a chunk claims more than the file holds.
bool wavClaimsPastItsEnd(const fs::ReadDescriptor& file)
{
    const auto fileBytes = static_cast<std::uint64_t>(file.size());
    constexpr std::array<std::string_view, 5> allocatedWhole{"smpl", "cue ", "inst", "INST", "bext"};
    return anyWavChunk(file, [&](std::string_view id, std::uint64_t at, std::uint64_t length) {
        return std::ranges::find(allocatedWhole, id) != allocatedWhole.end() && at + length > fileBytes;
    });
}

/// JUCE's XML parser steps over the end of text whose lead bytes promise more than follows, so the text of an XML
/// chunk, up to its first zero byte, must be UTF-8 before JUCE's WAV reader parses it.
bool wavXmlIsNotText(const fs::ReadDescriptor& file)
{
    const auto fileBytes = static_cast<std::uint64_t>(file.size());
    return anyWavChunk(file, [&](std::string_view id, std::uint64_t at, std::uint64_t length) {
        if ((id != "iXML" && id != "axml") || at >= fileBytes)
            return false;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(length, fileBytes - at)));
        if (!file.preadAll(bytes, at))
            return false;
        const auto text = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return !fs::isValidUtf8(text.substr(0, text.find('\0')));
    });
}

/// Why JUCE's WAV reader turns down a file whose format chunk it can parse, in the bracketed form of a refusal's
/// reason, or "" when the samples are of a kind that it reads.
std::string unreadWavSamples(const fs::ReadDescriptor& file)
{
    constexpr std::uint16_t pcm = 1, floats = 3, extensible = 0xfffe;
    constexpr std::uint16_t firstVorbisCode = 0x674f, lastVorbisCode = 0x6771;
    constexpr std::uint32_t widestSampleBits = 32;
    constexpr std::uint64_t plainBytes = 16, extensibleBytes = 40;
    const auto fileBytes = static_cast<std::uint64_t>(file.size());
    std::string reason;
    anyWavChunk(file, [&](std::string_view id, std::uint64_t at, std::uint64_t length) {
        if (id != "fmt ")
            return false;
        // Only a whole, self-consistent format chunk tells why; JUCE turns down a damaged one for its damage.
        std::array<std::uint8_t, extensibleBytes> format{};
        if (length < plainBytes || at + length > fileBytes ||
            !file.preadAll(std::span(format).first(std::min(length, extensibleBytes)), at))
            return true;
        const auto half = [&](std::size_t offset) {
            return static_cast<std::uint16_t>(format[offset] | format[offset + 1] << 8);
        };
        if (half(0) == extensible && length < extensibleBytes)
            return true;
        const std::uint16_t code = half(0) == extensible ? half(24) : half(0);
        const std::uint32_t channels = half(2), frameBytes = half(12), bits = half(14);
        if (channels == 0 || frameBytes == 0)
            return true;
        if ((code == pcm || code == floats) && bits > widestSampleBits && frameBytes == channels * bits / 8)
            reason = " (" + std::to_string(bits) + (code == floats ? "-bit float" : "-bit") +
                     " samples; only 8- to 32-bit samples are imported)";
        else if (code != pcm && code != floats && (code < firstVorbisCode || code > lastVorbisCode))
            reason = " (samples in WAV format " + std::to_string(code) + "; only PCM and float samples are imported)";
        return true;
    });
    return reason;
}

/// JUCE's FLAC reader fills what a file lacks with silence without saying so, so the frames are counted first.
std::int64_t flacFramesPresent(const std::string& path, const juce::AudioFormatReader& reader)
{
    const juce::MemoryMappedFile mapped(juce::File::getCurrentWorkingDirectory().getChildFile(utf8(path)),
                                        juce::MemoryMappedFile::readOnly);
    if (mapped.getData() == nullptr)
        return 0;
    return static_cast<std::int64_t>(fmt::flacFramesPresent(
        {static_cast<const std::uint8_t*>(mapped.getData()), mapped.getSize()}, static_cast<int>(reader.bitsPerSample),
        static_cast<int>(reader.numChannels), static_cast<std::uint32_t>(reader.sampleRate),
        static_cast<std::uint64_t>(reader.lengthInSamples)));
}

/// An MP3 file's bytes, for the checks that come before JUCE's reader sees it.
class MappedMp3 {
public:
    explicit MappedMp3(const std::string& path)
        : mapped(juce::File::getCurrentWorkingDirectory().getChildFile(utf8(path)), juce::MemoryMappedFile::readOnly)
    {}

    /// JUCE's MP3 decoder reads past its band tables on intensity-stereo frames, so no file that has them reaches it.
    bool isSafe() const { return mapped.getData() != nullptr && !lib::mp3DecodesIntensityStereo(bytes()); }

    /// JUCE's MP3 reader takes its length from a VBR tag or guesses it from the file's size, counting 1152 samples
    /// for each frame of any kind, and decodes silence for what is missing.
    void measure(juce::AudioFormatReader& reader, OpenedAudio& opened) const
    {
        const auto extent = lib::mp3Extent(bytes());
        constexpr std::int64_t samplesCountedPerFrame = 1152;
        opened.claimedFrames =
            extent.tagged ? reader.lengthInSamples / samplesCountedPerFrame * extent.samplesPerFrame : extent.samples;
        reader.lengthInSamples = std::min(opened.claimedFrames, extent.samples);
    }

private:
    std::span<const std::uint8_t> bytes() const
    {
        return {static_cast<const std::uint8_t*>(mapped.getData()), mapped.getSize()};
    }

    juce::MemoryMappedFile mapped;
};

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

/// Reads through JUCE's reader, which would fill what an uncompressed file lacks with silence.
template <typename Read>
bool readWhole(juce::AudioFormatReader& reader, Read read)
{
    auto& stream = static_cast<WatchedStream&>(*reader.input);
    stream.ranShort = false;
    const juce::String format = reader.getFormatName();
    const bool isUncompressed = format.startsWith("WAV") || format.startsWith("AIFF");
    return read() && !(isUncompressed && stream.ranShort);
}

bool readSamples(const std::string& path, juce::AudioFormatReader& reader, lib::WavData& audio)
{
    if (reader.getFormatName().startsWith("FLAC") && fmt::isIntegerPcm(static_cast<int>(reader.bitsPerSample)))
        return readFlac(path, audio);
    return readWhole(reader, [&] {
        return fmt::isIntegerPcm(audio.bitsPerSample) ? readIntegers(reader, audio) : readFloats(reader, audio);
    });
}

} // namespace

OpenedAudio::OpenedAudio() = default;
OpenedAudio::OpenedAudio(OpenedAudio&&) noexcept = default;
OpenedAudio& OpenedAudio::operator=(OpenedAudio&&) noexcept = default;
OpenedAudio::~OpenedAudio() = default;

fmt::Result<OpenedAudio> openAudioFile(const std::string& path)
{
    const auto unsupported = [&](const auto&... why) {
        return failure(ErrorCode::Unsupported, unsupportedText, path, why...);
    };
    const auto empty = failure(ErrorCode::NoSamples, "empty audio file: ", path);

    // File names are kept as text here and in JUCE, so such a file could not be opened whatever it holds.
    if (!fs::isValidUtf8(path))
        return unsupported(" (its name is not UTF-8 text; renaming the file lets it open)");
    const auto file = fs::openReadDescriptor(path);
    if (!file)
        return unsupported();
    if (file.size() == 0)
        return empty;
    if (wavClaimsPastItsEnd(file))
        return unsupported(" (a chunk of its metadata claims more bytes than the file holds)");
    if (wavXmlIsNotText(file))
        return unsupported(" (its XML metadata is not UTF-8 text)");
    const bool isMp3 = fs::lowerExtension(path) == "mp3";
    std::optional<MappedMp3> mp3;
    if (isMp3 && !mp3.emplace(path).isSafe())
        return unsupported(" (intensity-stereo MP3 frames are not decoded)");
    OpenedAudio opened;
    opened.reader = openReader(path);
    if (!opened.reader) {
        if (const auto why = unreadWavSamples(file); !why.empty())
            return unsupported(why);
        return unsupported();
    }
    auto& reader = *opened.reader;
    if (reader.lengthInSamples <= 0 || reader.numChannels == 0)
        return empty;
    // Compared before rounding, as a header may claim any rate at all.
    if (!(reader.sampleRate >= lib::lowestImportRate && reader.sampleRate <= lib::highestImportRate))
        return unsupported(" (", std::llround(std::clamp(reader.sampleRate, 0.0, 1e18)),
                           " Hz; only 8 kHz to 384 kHz is imported)");

    opened.claimedFrames = reader.lengthInSamples;
    const juce::String format = reader.getFormatName();
    if (mp3 && format.startsWith("MP3"))
        mp3->measure(reader, opened);
    const bool isUncompressed = format.startsWith("WAV") || format.startsWith("AIFF");
    // JUCE's uncompressed readers take whole frames through a buffer of 5760 bytes, so a wider one never arrives.
    if (const auto frameBytes = std::int64_t{reader.numChannels} * reader.bitsPerSample / 8;
        isUncompressed && (frameBytes < 1 || frameBytes > widestReadableFrame))
        return unsupported(" (", reader.numChannels, " channels of ", reader.bitsPerSample,
                           " bits are too wide to read)");
    if (isUncompressed)
        reader.lengthInSamples = std::min<std::int64_t>(reader.lengthInSamples, framesPresent(reader));
    else if (format.startsWith("FLAC"))
        reader.lengthInSamples = std::min<std::int64_t>(reader.lengthInSamples, flacFramesPresent(path, reader));
    opened.frames = reader.lengthInSamples;
    if (opened.frames <= 0)
        return empty;
    return opened;
}

std::optional<lib::WavData> readLeadingIntegers(OpenedAudio& opened, int channels, std::int64_t frames)
{
    auto& reader = *opened.reader;
    lib::WavData audio = shapeOf(reader);
    if (!fmt::isIntegerPcm(audio.bitsPerSample) || channels < 1 || channels > std::min(audio.channels, 2) ||
        frames < 1 || frames > opened.frames || frames > std::numeric_limits<int>::max())
        return std::nullopt;
    audio.channels = channels;
    audio.frames = static_cast<std::uint64_t>(frames);
    if (!readWhole(reader, [&] { return readIntegers(reader, audio); }))
        return std::nullopt;
    return audio;
}

std::string refusalReason(const fmt::Error& error, const std::string& path)
{
    const std::string start = unsupportedText + path;
    return error.code == ErrorCode::Unsupported && error.message.starts_with(start) ? error.message.substr(start.size())
                                                                                    : std::string();
}

fmt::Result<lib::WavData> readAudioFile(const std::string& path)
{
    BT6_TRY_VALUE(opened, openAudioFile(path));
    auto& reader = *opened.reader;
    const auto unsupported = [&](const auto&... why) {
        return failure(ErrorCode::Unsupported, unsupportedText, path, why...);
    };

    lib::WavData audio = shapeOf(reader);
    if (audio.channels < 1 || audio.channels > 2)
        return unsupported(" (", audio.channels, " channels; only mono and stereo are imported)");
    if (reader.lengthInSamples > longestSeconds * audio.sampleRate)
        return unsupported(" (longer than ", longestSeconds, " seconds)");
    if (opened.isCut() || !readSamples(path, reader, audio))
        return failure(ErrorCode::ReadIo, "could not read: ", path);
    return audio;
}

} // namespace bt6::core
