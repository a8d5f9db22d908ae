#pragma once

#include "core/Result.h"
#include "sources/build/WavData.h"

#include <string>

namespace bt6::lib {

inline constexpr int lowestImportRate = 8000, highestImportRate = 384000;

constexpr bool isImportableRate(std::int64_t rate)
{
    return rate >= lowestImportRate && rate <= highestImportRate;
}

} // namespace bt6::lib

namespace bt6::core {

/// Decodes a mono or stereo WAV, AIFF, FLAC, Ogg Vorbis or MP3 file of at most 120 seconds. Integer audio of up to
/// 24 bits comes back exact; anything else as finite floats. Not the audio thread.
fmt::Result<lib::WavData> readAudioFile(const std::string& path);

} // namespace bt6::core
