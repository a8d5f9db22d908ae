/*
 * Turns a list of audio files into one set on disk and reports the outcome in a `DropQubBuild`.
 * Both public functions go through `buildQub`, which decodes the files, fills in whatever name and
 * drum type the options leave open, and writes under a name not yet taken in the folder.
 * Unreadable files are counted and passed over; the build fails only when none can be read or the
 * write returns an error.
 */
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
    // Names with no common beginning fall back on the first one.
    if (end == first.end())
        return first;

    // The search starts at the first differing character. "Snare 01" and "Snare 02" differ at
    // index 7, the "1", itself a filler; the last character before it that is no filler is the "e"
    // at 4, which leaves "Snare".
    const std::size_t wordBreak = first.find_last_of(fillers, static_cast<std::size_t>(end - first.begin()));
    const std::size_t last = wordBreak == std::string::npos ? wordBreak : first.find_last_not_of(fillers, wordBreak);
    return last == std::string::npos ? first : first.substr(0, last + 1);
}

/// `nameFollowsFile`: a name that the files made up takes the file's number too, so that the set's name, which its
/// save question shows, is the one that the lane shows.
fmt::Result<std::string> writeUnderFreeName(std::span<const lib::ImportItem> items, const std::string& folder,
                                            lib::ImportOptions options, bool nameFollowsFile)
{
    // Two drops at once must not settle on the same name.
    static std::mutex mutex;
    // Held until the file is written, since a stem stays free only until another thread writes
    // under it.
    const std::scoped_lock lock(mutex);
    options.fileStem = lib::freeQubStem(folder, options.name);
    if (nameFollowsFile)
        options.name = options.fileStem;
    return lib::writeImportedQub(items, folder, options);
}

DropQubBuild buildQub(std::vector<std::string> files, const std::string& folder, lib::ImportOptions options,
                      lib::DrumType fallbackDrum)
{
    DropQubBuild build;
    std::vector<lib::ImportItem> items;
    // Sorting makes the result independent of drop order: the first file supplies the fallback
    // name and the path for the drum guess.
    std::ranges::sort(files);
    for (const std::string& file : files) {
        if (auto audio = readAudioFile(file)) {
            items.push_back({std::move(*audio), fs::fileStem(file)});
            // Grows in step with `items`, so it has a front element once the empty check below has
            // passed.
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

    // Noted before the name is filled in, because afterwards a made-up name looks like a given
    // one.
    const bool nameFromFiles = options.name.empty();
    if (nameFromFiles)
        options.name = commonName(items);
    // A type set in the options wins, then the guess from the first readable file's path, then the
    // fallback.
    if (options.drumType == lib::DrumType::Unknown)
        options.drumType = lib::guessDrumTypeFromPath(build.sourceFiles.front());
    if (options.drumType == lib::DrumType::Unknown)
        options.drumType = fallbackDrum;
    const auto written = writeUnderFreeName(items, folder, std::move(options), nameFromFiles);
    if (written) {
        build.path = *written;
    } else {
        build.error = written.error().message;
        build.status = written.error().code == fmt::ErrorCode::WriteIo ? ImportFailureKind::WriteFailed
                                                                       : ImportFailureKind::BuildFailed;
    }
    return build;
}

} // namespace

DropQubBuild buildDropQub(std::vector<std::string> files, const std::string& folder,
                          const lib::trim::AutoTrim& autoTrim, lib::DrumType laneDrum)
{
    return buildQub(std::move(files), folder, {.autoTrim = autoTrim}, laneDrum);
}

DropQubBuild buildNamedQub(std::vector<std::string> files, const std::string& folder, lib::ImportOptions options)
{
    return buildQub(std::move(files), folder, std::move(options), lib::DrumType::Unknown);
}

} // namespace bt6::core
