/*
 * Fills the hub's environment with the real decoder, a folder check and the log.
 */
#include "library/hub/LibraryHubEnv.h"

#include "core/log/Log.h"
#include "import/AudioFileReader.h"
#include "platform/PathText.h"

#include <filesystem>

namespace bt6::core {

LibraryHubEnv juceLibraryHubEnv(const std::string& measurementFolder)
{
    LibraryHubEnv env{measurementFolder};
    // The folder is captured by value because the function outlives this call. The trim settings
    // are fetched for each file, so a change applies from the next one.
    env.measureAudio = [measurementFolder](const std::string& path, const lib::Fingerprint& fingerprint) {
        return lib::measureAudioFile(path, fingerprint, measurementFolder, readAudioFile, lib::trim::autoTrimSettings());
    };
    env.canRead = [](const std::string& folder) {
        // Opening the listing is the test; any error means unreadable.
        std::error_code refusal;
        const std::filesystem::directory_iterator listing(folder, refusal);
        return !refusal;
    };
    env.report = [](const lib::ScanFailure& failure) {
        log::write("library: " + fs::fileName(failure.path) + ": " + failure.message);
    };
    return env;
}

} // namespace bt6::core
