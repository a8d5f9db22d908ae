/*
 * Turns one audio file into a one-sample .qub in the staging folder. readMemberAudio() picks the
 * reader for a file, and convertMember() takes its decoder as an argument, imports what that
 * returns, reads the written file back to check it and then rewrites its metadata with the
 * member's name. Failures come back as text in the result, and files already written are removed
 * on the way out.
 */
#include "ui/community/share/MemberConversion.h"

#include "core/log/Log.h"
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

// Takes the error-code form of remove, so a missing or locked file raises no exception.
void removeQuietly(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::u8path(path), ignored);
}

/// Headers lie: only what the file's bytes bear out is read, and whatever is refused or cut short says so in the log.
fmt::Result<lib::WavData> readThroughReaders(const std::string& path)
{
    auto opened = core::openAudioFile(path);
    if (!opened) {
        log::write("Folder share: " + opened.error().message);
        return fmt::failWith(fmt::ErrorCode::ModelInvalid, "unreadable audio");
    }
    const auto& reader = *opened->reader;
    const int bits = static_cast<int>(reader.bitsPerSample);
    // Only 16- and 24-bit integers take the exact path below; floating point and other depths go
    // to the general decoder.
    if (reader.usesFloatingPointData || (bits != 16 && bits != 24))
        return core::readAudioFile(path);

    if (opened->isCut())
        log::write("Folder share: " + path + " holds " + std::to_string(opened->frames) + " of the " +
                   std::to_string(opened->claimedFrames) + " frames its header claims; the rest is not shared");
    const int channels = std::min(static_cast<int>(reader.numChannels), 2);
    // At 44100 Hz the limit is 5292000 frames: a file of 6000000 is read up to there, a shorter
    // one up to its own end.
    const auto longest = static_cast<std::int64_t>(reader.sampleRate * maxSeconds);
    auto audio = core::readLeadingIntegers(*opened, channels, std::min(opened->frames, longest));
    if (!audio)
        return fmt::failWith(fmt::ErrorCode::ReadIo, "could not read audio");
    return std::move(*audio);
}

} // namespace

fmt::Result<lib::WavData> readMemberAudio(const std::string& path)
{
    const std::string ext = fs::lowerExtension(path);
    if (ext == "wav" || ext == "wave") {
        auto own = lib::scanWavChunks(path, wavChunkHeaderLimit);
        // A scan that fails or finds another channel count or depth is not an error yet; the file
        // gets a second chance with the general readers.
        if (own && (own->channels == 1 || own->channels == 2) &&
            (own->bitsPerSample == 16 || own->bitsPerSample == 24 || own->bitsPerSample == 32))
            return own;
    }
    return readThroughReaders(path);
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
    // The path is taken from the importer, not built from `stem`, because characters in the stem
    // may have been replaced in the file name.
    const std::string file = *written;

    // The model is copied out of the block so that `opened` is gone before the file it came from
    // is replaced.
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
    // The new metadata goes to a temporary file that then takes the place of the first, so a
    // failed rewrite never leaves a half-written file under the final name.
    const std::string tmp = file + ".bt6tmp";
    removeQuietly(tmp);
    auto rewritten = fmt::rewriteQub6Metadata(tmp, fmt::RewriteSource{file, model});
    if (rewritten && fs::moveReplacing(tmp, file))
        return {file, {}};
    // Reached when the rewrite or the move failed. If `rewritten` holds a value, the move was at
    // fault.
    removeQuietly(tmp);
    removeQuietly(file);
    return {{}, rewritten ? std::string("rename failed") : rewritten.error().message};
}

} // namespace bt6::ui::community
