#pragma once

#include "core/Clock.h"
#include "library/index/FolderScan.h"

namespace bt6::core {

/// What the library hub needs from outside. Its scan thread makes all the calls; each function may be empty.
struct LibraryHubEnv {
    std::string measurementFolder; ///< The hub creates and prunes it.
    lib::AudioMeasurer measureAudio = {};
    std::function<bool(const std::string& folder)> canRead = {};

    /// Hears of files and folders that could not be indexed.
    std::function<void(const lib::ScanFailure&)> report = {};

    const Clock* clock = &systemClock();
};

/// Decodes every format that an import takes, with the user's trim, and reports to the log.
LibraryHubEnv juceLibraryHubEnv(const std::string& measurementFolder);

} // namespace bt6::core
