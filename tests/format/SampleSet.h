#pragma once

#include "format/Qub6Writer.h"
#include "format/audio/PayloadCodec.h"
#include "support/PrivateHome.h"
#include "support/Results.h"
#include "support/sets/SetImage.h"

namespace bt6::test {

/// "a1 01 f5" as bytes.
fmt::Bytes hex(std::string_view digits);

/// A tone with noise on top, packed; different for every seed.
fmt::Bytes packedAudio(std::size_t frames, int channels, int bits, std::uint32_t seed = 1);

/// A set built sample by sample, which remembers the audio that went in.
struct SampleSet {
    fmt::Qub6Model model;
    std::vector<fmt::PayloadBlob> blobs;
    std::vector<fmt::Bytes> audio;

    /// Three samples (split FLAC, split raw, whole float) and every optional chunk and key.
    static SampleSet everything(std::size_t framesPerSample = 600);

    /// "Kit": two articulations of two groups and two round robins of short raw samples, plus a room sample.
    static SampleSet kit();

    /// Split into head and tail when `headFrames` is below `frames`.
    fmt::SmplEntry& add(fmt::PayloadFormat format, std::size_t frames, std::size_t headFrames = SIZE_MAX);
    void addExtraChunk(const char (&type)[5], fmt::Bytes bytes, bool afterAudio, std::uint64_t uid = 0);

    fmt::Result<fmt::Unit> writeTo(const std::string& path) const { return fmt::writeQub6(path, model, blobs); }

    /// Returns the path of the file in the test's scratch folder.
    std::string write(const std::string& name = "set.qub") const;
};

} // namespace bt6::test
