#pragma once

#include "sources/legacy/LegacyPayload.h"

#include <optional>

namespace bt6::fmt {

struct LegacyReadOptions {
    bool measurePeaks = false;                      ///< from the audio, instead of trusting the header
    const Qub4BlobDecoder* blobDecoder = nullptr;   ///< needed to measure FLAC payloads
    const std::vector<float>* knownPeaks = nullptr; ///< measured earlier; used if there is one for each sample
};

struct LegacyReadResult {
    std::optional<LegacyQub> qub;
    std::string error;      ///< when there is no `qub`
    bool emptyStub = false; ///< the file is a placeholder without samples, not a damaged set
};

/// Parses and checks a legacy set and derives what its layout leaves implicit. Not the audio thread.
LegacyReadResult readLegacyQub(const std::string& path, const LegacyReadOptions& options = {});

} // namespace bt6::fmt
