#pragma once

#include "library/index/FolderScan.h"

namespace bt6::lib::libimport {

/// What one new set is made of: one sample-set file, or the takes of one sound.
struct PlannedSet {
    std::vector<std::string> files;
    std::string name; ///< Empty where the files' names say it.

    bool operator==(const PlannedSet&) const = default;
};

struct ImportPlan {
    std::vector<PlannedSet> sets;
    std::uint64_t notAudioCount = 0; ///< Chosen files that are neither audio nor sets.
};

/// Looks through chosen files and folders. Audio files of one folder make one set when their names differ only in
/// take numbers and in words such as "soft", "rim" or "room". `onFound` hears the number of sets so far.
/// Not the audio thread.
ImportPlan planImport(std::span<const std::string> paths, const CancelCheck& cancelled,
                      const std::function<void(std::size_t)>& onFound);

} // namespace bt6::lib::libimport
