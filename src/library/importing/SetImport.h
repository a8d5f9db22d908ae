#pragma once

#include "import/ImportFailure.h"
#include "import/QubImport.h"
#include "library/importing/ImportPlan.h"

namespace bt6::lib::libimport {

struct SetOutcome {
    std::string path; ///< Of the new set; empty when there is none.
    core::ImportFailureKind failure = core::ImportFailureKind::None;
    std::string error; ///< Why it failed or, with a path, why the new set carries no measurements.
    std::uint64_t unreadableAudioCount = 0;
    bool wasEmpty = false; ///< A sample-set file without samples, which is no failure.
};

/// Builds, converts or copies one set into the folder under a free name, and measures it. A set that is signed or
/// already measured is copied byte for byte, once every chunk's checksum holds. Not the audio thread.
SetOutcome importSet(const PlannedSet& planned, const std::string& folder, ImportOptions options);

} // namespace bt6::lib::libimport
