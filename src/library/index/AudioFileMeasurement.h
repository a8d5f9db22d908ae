#pragma once

#include "import/AutoTrim.h"
#include "library/index/IndexRecord.h"
#include "sources/build/WavData.h"

#include <functional>

// A plain audio file is measured as the set that importing it would make, so the two get the same entry.
// Not the audio thread.
namespace bt6::lib {

using AudioDecoder = std::function<fmt::Result<WavData>(const std::string& path)>;

struct MeasuredAudio {
    IndexRecord record;
    fmt::Bytes physical; ///< The set's measurement chunk.
};

fmt::Result<MeasuredAudio> measureDecodedAudio(WavData audio, const std::string& absolutePath,
                                               const trim::AutoTrim& autoTrim);

struct AudioMeasured {
    IndexRecord record; ///< As the measurement file holds it.
    std::string measurementPath;
};

/// Takes the measurement from the folder while the file is unchanged, and else leaves a new one there.
fmt::Result<AudioMeasured> measureAudioFile(const std::string& path, const Fingerprint& fingerprint,
                                            const std::string& measurementFolder, const AudioDecoder& decoder,
                                            const trim::AutoTrim& autoTrim);

/// The failure of indexing audio without a way to decode it.
fmt::Error missingAudioDecoder();

} // namespace bt6::lib
