#pragma once

#include "sources/build/SetDraft.h"
#include "sources/legacy/LegacyQub.h"

// Conversion of legacy sets to version 6, without loss. Not the audio thread.

namespace bt6::fmt {

struct LegacyImportOptions {
    std::uint32_t headMs = standardHeadMs;
    bool withPayloads = true; ///< false when only the model is wanted
};

struct LegacyImport : SetDraft {
    std::vector<std::string> notes;
};

Result<LegacyImport> importLegacyQub(const std::string& path, const LegacyImportOptions& options = {});

/// For a record that `readLegacyQub` made of the file at `path`.
Result<LegacyImport> convertLegacyQub(const LegacyQub& legacy, const std::string& path,
                                      const LegacyImportOptions& options = {});

} // namespace bt6::fmt
