#include "import/DropImport.h"

#include "import/AudioFileReader.h"
#include "import/QubImport.h"
#include "platform/PathText.h"
#include "sources/names/DrumTypeGuess.h"

#include <algorithm>
#include <mutex>

namespace bt6::core {
namespace {

/// The words with which all the names begin: "Snare" for "Snare 01" and "Snare 02".
std::string commonName(std::span<const lib::ImportItem> items)
{
    constexpr std::string_view fillers = " _-.0123456789";
    const std::string& first = items.front().name;
    auto end = first.end();
    for (const lib::ImportItem& item : items)
        end = std::mismatch(first.begin(), end, item.name.begin(), item.name.end()).first;
    if (end == first.end())
        return first;

    const std::size_t wordBreak = first.find_last_of(fillers, static_cast<std::size_t>(end - first.begin()));
    const std::size_t last = wordBreak == std::string::npos ? wordBreak : first.find_last_not_of(fillers, wordBreak);
    return last == std::string::npos ? first : first.substr(0, last + 1);
}

fmt::Result<std::string> writeUnderFreeName(std::span<const lib::ImportItem> items, const std::string& folder,
                                            lib::ImportOptions options)
{
    // Two drops at once must not settle on the same name.
    static std::mutex mutex;
    const std::scoped_lock lock(mutex);
    options.fileStem = lib::freeQubStem(folder, options.name);
    return lib::writeImportedQub(items, folder, options);
}

} // namespace

DropQubBuild buildDropQub(std::vector<std::string> files, const std::string& folder,
                          const lib::trim::AutoTrim& autoTrim)
{
    return buildNamedQub(std::move(files), folder, {.autoTrim = autoTrim});
}

DropQubBuild buildNamedQub(std::vector<std::string> files, const std::string& folder, lib::ImportOptions options)
{
    DropQubBuild build;
    std::vector<lib::ImportItem> items;
    std::ranges::sort(files);
    for (const std::string& file : files) {
        if (auto audio = readAudioFile(file)) {
            items.push_back({std::move(*audio), fs::fileStem(file)});
            build.sourceFiles.push_back(file);
        } else {
            ++build.unreadableCount;
        }
    }
    if (items.empty()) {
        build.error = "no readable audio in the drop";
        build.status = ImportFailureKind::NoReadableAudio;
        return build;
    }

    if (options.name.empty())
        options.name = commonName(items);
    if (options.drumType == lib::DrumType::Unknown)
        options.drumType = lib::guessDrumTypeFromPath(build.sourceFiles.front());
    const auto written = writeUnderFreeName(items, folder, std::move(options));
    if (written) {
        build.path = *written;
    } else {
        build.error = written.error().message;
        build.status = written.error().code == fmt::ErrorCode::WriteIo ? ImportFailureKind::WriteFailed
                                                                       : ImportFailureKind::BuildFailed;
    }
    return build;
}

} // namespace bt6::core
