#include "ui/community/share/MemberConversion.h"

#include "format/Qub6File.h"
#include "format/Qub6Writer.h"
#include "format/model/DrumType.h"
#include "import/AudioFileReader.h"
#include "import/QubImport.h"
#include "import/WavChunks.h"
#include "platform/FileReplace.h"
#include "platform/PathText.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace bt6::ui::community {

namespace {

constexpr std::uint64_t wavChunkHeaderLimit = 1048576;
constexpr double maxSeconds = 120.0;

void removeQuietly(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::u8path(path), ignored);
}

fmt::Result<lib::WavData> readThroughJuce(const std::string& path)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(
        formats.createReaderFor(juce::File(juce::String::fromUTF8(path.c_str()))));
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples <= 0)
        return fmt::failWith(fmt::ErrorCode::ModelInvalid, "unreadable audio");
    const int bits = static_cast<int>(reader->bitsPerSample);
    if (reader->usesFloatingPointData || (bits != 16 && bits != 24))
        return core::readAudioFile(path);

    const int channels =
        reader->numChannels == 0 ? 1 : (reader->numChannels <= 2 ? static_cast<int>(reader->numChannels) : 2);
    const auto limit = static_cast<juce::int64>(reader->sampleRate * maxSeconds);
    const auto frames = static_cast<int>(std::min(reader->lengthInSamples, limit));
    std::vector<std::vector<int>> buffers(2, std::vector<int>(static_cast<std::size_t>(frames), 0));
    int* dest[2] = {buffers[0].data(), buffers[1].data()};
    if (!reader->read(dest, channels, 0, frames, true))
        return fmt::failWith(fmt::ErrorCode::ReadIo, "could not read audio");

    lib::WavData audio;
    audio.bitsPerSample = bits;
    audio.channels = channels;
    audio.sampleRate = static_cast<int>(reader->sampleRate);
    audio.frames = static_cast<std::uint64_t>(frames);
    const int bytesPerSample = bits / 8;
    audio.bytes.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels * bytesPerSample));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            const auto value = static_cast<std::uint32_t>(
                buffers[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] >> (32 - bits));
            for (int b = 0; b < bytesPerSample; ++b)
                audio.bytes.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
        }
    return audio;
}

} // namespace

fmt::Result<lib::WavData> readMemberAudio(const std::string& path)
{
    const std::string ext = fs::lowerExtension(path);
    if (ext == "wav" || ext == "wave") {
        auto own = lib::scanWavChunks(path, wavChunkHeaderLimit);
        if (own && (own->channels == 1 || own->channels == 2) &&
            (own->bitsPerSample == 16 || own->bitsPerSample == 24 || own->bitsPerSample == 32))
            return own;
    }
    return readThroughJuce(path);
}

MemberConversion convertMember(const std::string& path, const std::string& name, const std::string& drumWord,
                               const std::string& stagingFolder, const std::string& stem, const MemberDecoder& decoder,
                               bool trim, lib::trim::Thresholds trimThresholds)
{
    if (!decoder || stagingFolder.empty())
        return {{}, "no decoder or staging folder"};
    auto decoded = decoder(path);
    if (!decoded)
        return {{}, decoded.error().message};
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::u8path(stagingFolder), ignored);
    removeQuietly(stagingFolder + "/" + stem + ".qub");

    lib::ImportOptions options;
    options.name = name;
    options.fileStem = stem;
    options.drumType = lib::parseDrumType(drumWord);
    options.dynamicsGroups = 1;
    options.codedPayload = true;
    options.autoTrim = {trim, trimThresholds};
    const lib::ImportItem items[] = {{std::move(decoded).value(), "1"}};
    auto written = lib::writeImportedQub(items, stagingFolder, options);
    if (!written)
        return {{}, written.error().message};
    const std::string file = *written;

    fmt::Qub6Model model;
    {
        auto opened = fmt::Qub6File::open(file);
        if (!opened) {
            removeQuietly(file);
            return {{}, opened.error().message};
        }
        if (opened->model().samples.size() != 1) {
            removeQuietly(file);
            return {{}, "one-sample import produced another shape"};
        }
        model = opened->model();
    }
    model.samples[0].name = name;
    const std::string tmp = file + ".bt6tmp";
    removeQuietly(tmp);
    auto rewritten = fmt::rewriteQub6Metadata(tmp, fmt::RewriteSource{file, model});
    if (rewritten && fs::moveReplacing(tmp, file))
        return {file, {}};
    removeQuietly(tmp);
    removeQuietly(file);
    return {{}, rewritten ? std::string("rename failed") : rewritten.error().message};
}

} // namespace bt6::ui::community
