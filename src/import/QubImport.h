#pragma once

#include "format/model/DrumType.h"
#include "import/AutoTrim.h"
#include "sources/build/SetDraft.h"

// Making a sample set of decoded audio. Not the audio thread.

namespace bt6::lib {

struct ImportItem {
    WavData audio;
    std::string name;
};

struct ImportOptions {
    std::string name;
    std::string fileStem;
    DrumType drumType = DrumType::Unknown;
    trim::AutoTrim autoTrim;
    int dynamicsGroups = 4;   ///< 1 to 8, and never more than there are samples
    bool codedPayload = true; ///< FLAC with streamed tails; else whole and raw, as `MemorySampleSource` needs it
};

/// Sorts the items into articulations, dynamics groups and round robins. The audio is kept bit for bit.
fmt::Result<fmt::SetDraft> buildQubModel(std::span<const ImportItem> items, const ImportOptions& options);

/// Writes the set to `<folder>/<fileStem>.qub` and returns that path. A failure leaves no file behind, but success
/// replaces a set of that name: see `freeQubStem`.
fmt::Result<std::string> writeImportedQub(std::span<const ImportItem> items, const std::string& folder,
                                          const ImportOptions& options);

/// The stem with "/", ":" and "\" as "-", and short enough for a file's name.
std::string safeFileStem(std::string_view stem);

/// `stem`, or else the first of "stem 2", "stem 3"... that no set in the folder has.
std::string freeQubStem(const std::string& folder, std::string_view stem);

} // namespace bt6::lib
