#pragma once

#include "library/importing/SetImport.h"
#include "platform/FileError.h"

namespace bt6::lib {

/// How an import job ended.
struct ImportOutcome {
    struct Failure {
        std::string source; ///< The set's first file.
        core::ImportFailureKind kind = core::ImportFailureKind::None;
        std::string error;
        fs::ThreadFileError fileError;
    };

    /// A written set that the index has to measure itself.
    struct Unmeasured {
        std::string path;
        std::string error;
    };

    std::vector<std::string> writtenSets;
    std::vector<Unmeasured> unmeasuredSets;
    std::vector<Failure> failures;
    std::uint64_t unreadableAudioCount = 0;
    std::uint64_t notAudioCount = 0;
    std::uint64_t emptySetCount = 0;
    bool stopped = false;

    // For the user. The title is empty when all went as asked.
    core::ImportFailureKind messageCode = core::ImportFailureKind::None;
    std::string title;
    std::string text;
    std::vector<std::string> details;

    /// On the thread that imported the set, whose file error it takes.
    void add(const libimport::PlannedSet& planned, const libimport::SetOutcome& set);

    /// After the last set.
    void word();
};

} // namespace bt6::lib
