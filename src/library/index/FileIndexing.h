#pragma once

#include "library/index/AudioFileMeasurement.h"

// The index record of one file. Not the audio thread.
namespace bt6::lib {

/// What indexing has read.
struct IndexIoTally {
    std::uint64_t headerBytes = 0;
    std::uint64_t measurementBytes = 0;
    std::uint64_t fingerprintBytes = 0;
    std::uint32_t reads = 0;
};

using AudioMeasurer = std::function<fmt::Result<AudioMeasured>(const std::string& absolutePath, const Fingerprint&)>;

/// Of a set of any version, or, given a measurer, of an audio file. Adds to the tally.
fmt::Result<IndexRecord> indexSampleFile(const std::string& path, IndexIoTally* tally = nullptr,
                                         const AudioMeasurer& measureAudio = {});

/// The same, with exceptions as failures.
fmt::Result<IndexRecord> indexSampleFileGuarded(const std::string& path, IndexIoTally* tally,
                                                const AudioMeasurer& measureAudio);

} // namespace bt6::lib
