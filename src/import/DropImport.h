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
/// matter, and no set is replaced. Not the audio thread.
DropQubBuild buildDropQub(std::vector<std::string> files, const std::string& folder,
                          const lib::trim::AutoTrim& autoTrim);

/// The same with all options. The files give the name and the drum type unless the options do.
DropQubBuild buildNamedQub(std::vector<std::string> files, const std::string& folder, lib::ImportOptions options);

} // namespace bt6::core
