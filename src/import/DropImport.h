#pragma once

#include "import/AutoTrim.h"
#include "import/ImportFailure.h"
#include "import/QubImport.h"

#include <string>
#include <vector>

namespace bt6::core {

struct DropQubBuild {
    std::string path;  ///< empty on failure
    std::string error; ///< empty on success
    ImportFailureKind status = ImportFailureKind::None;
    int unreadableCount = 0;
    std::vector<std::string> sourceFiles; ///< those that went into the set
};

/// Makes one new set in `folder` of the readable ones among dropped audio files. The order of the files does not
/// matter, and no set is replaced: the set is named after its file, so a second "Snare" is "Snare 2" inside as well.
/// The files' names give the drum type, else `laneDrum`, the drum of the lane they were dropped on. Not the audio
/// thread.
DropQubBuild buildDropQub(std::vector<std::string> files, const std::string& folder,
                          const lib::trim::AutoTrim& autoTrim, lib::DrumType laneDrum = lib::DrumType::Unknown);

/// The same with all options. The files give the name and the drum type unless the options do.
DropQubBuild buildNamedQub(std::vector<std::string> files, const std::string& folder, lib::ImportOptions options);

} // namespace bt6::core
