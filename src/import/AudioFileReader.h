#pragma once

#include "core/Result.h"
#include "sources/build/WavData.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace juce {
class AudioFormatReader;
}

namespace bt6::lib {

inline constexpr int lowestImportRate = 8000, highestImportRate = 384000;

constexpr bool isImportableRate(std::int64_t rate)
{
    return rate >= lowestImportRate && rate <= highestImportRate;
}

} // namespace bt6::lib

namespace bt6::core {

/// An audio file that every part of the program opens the same way: a readable format, a rate of 8 kHz to 384 kHz,
/// and a length that the file's bytes bear out.
struct OpenedAudio {
    OpenedAudio();
    OpenedAudio(OpenedAudio&&) noexcept;
    OpenedAudio& operator=(OpenedAudio&&) noexcept;
    ~OpenedAudio();

    /// Its length is `frames`. The content decides the format; only MP3 goes by the name.
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::int64_t frames = 0;        ///< what the file holds
    std::int64_t claimedFrames = 0; ///< what its header says; more than `frames` when the data stops short

    bool isCut() const noexcept { return frames < claimedFrames; }
};

/// Fails as Unsupported ("unsupported or unreadable audio file: " + path, with the reason in brackets where there is
/// one) or NoSamples ("empty audio file: " + path). Not the audio thread.
fmt::Result<OpenedAudio> openAudioFile(const std::string& path);

/// The first `frames` frames (at most the file's) of the first `channels` channels (1 or 2) of an opened file of
/// integer samples of up to 24 bits, exact, as 16- or 24-bit audio; nothing when the read fails or the samples are
/// floats. Not the audio thread.
std::optional<lib::WavData> readLeadingIntegers(OpenedAudio& opened, int channels, std::int64_t frames);

/// The bracketed reason that ends an Unsupported message of `openAudioFile`, or "".
std::string refusalReason(const fmt::Error&, const std::string& path);

/// Decodes a mono or stereo WAV, AIFF, FLAC, Ogg Vorbis or MP3 file of at most 120 seconds. Integer audio of up to
/// 24 bits comes back exact; anything else as finite floats. Not the audio thread.
fmt::Result<lib::WavData> readAudioFile(const std::string& path);

} // namespace bt6::core
