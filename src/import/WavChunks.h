#pragma once

#include "core/Result.h"
#include "sources/build/WavData.h"

#include <string>

namespace bt6::lib {

/// Reads a plain WAV file without the general decoder, looking at no more than `chunkHeaderLimit` chunks.
/// It takes what the importer takes, and returns the audio bytes as they are stored. Any thread.
fmt::Result<WavData> scanWavChunks(const std::string& path, std::uint64_t chunkHeaderLimit);

} // namespace bt6::lib
