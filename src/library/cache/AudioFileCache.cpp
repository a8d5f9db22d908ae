/*
 * Keeps plain audio files as ready-made sample sets, in memory through a shared registry and on
 * disk in the cache folder. An entry's name joins the file's stem, a hash of its path and a hash
 * of its size, write time and trim settings, so a changed file gets a new entry. `acquireSource`
 * decodes when nothing is resident, then writes the entry and retires earlier ones. Retired names
 * go into a text list, from which `retiredSource` finds the audio file again.
 */
#include "library/cache/AudioFileCache.h"

#include "core/Paths.h"
#include "core/bytes/Fnv1a.h"
#include "format/Qub6Writer.h"
#include "import/AudioFileReader.h"
#include "import/QubImport.h"
#include "library/cache/KeepFiles.h"
#include "platform/FileReplace.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "sources/names/DrumTypeGuess.h"
#include "sources/readers/ResidentSourceRegistry.h"

#include <sstream>

namespace bt6::core {
namespace {

using lib::trim::AutoTrim;
using Loaded = fmt::ResidentAudioSource::Loaded;

// Padded to 8 digits, so that the path hash and the version hash can follow each other in a name
// without a separator.
std::string hex(const Fnv1a32& hash)
{
    return juce::String::toHexString(hash.value()).paddedLeft('0', 8).toStdString();
}

/// How the names of all entries for this file begin.
std::string entryPrefix(const std::string& audioPath)
{
    // Hashing the absolute path keeps files of one name in different folders apart. The version is
    // left out, so the prefix matches every version of an entry.
    return lib::safeFileStem(fs::fileStem(audioPath)) + '-' + hex(Fnv1a32().addText(fs::absolutePath(audioPath)));
}

/// One line for each entry: its name, a slash, and the path of its audio file.
std::string retiredListPath()
{
    return fs::joinPath(AudioFileCache::folder(), "Retired Audio Cache.txt");
}

std::string recordedSource(const std::string& entryName)
{
    fmt::Bytes list;
    fs::readWholeFile(retiredListPath(), list);
    std::istringstream lines{std::string(fmt::asText(list))};
    // The slash ends the name, so no entry matches one that merely begins alike; entry names hold
    // no slash themselves. The first matching line wins, and no match gives an empty string.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(entryName + '/'))
            return line.substr(entryName.size() + 1);
    return {};
}

// True only when the list holds the link, which lets the caller delete the entry.
bool recordSource(const std::string& entryName, const std::string& audioPath)
{
    if (recordedSource(entryName) == audioPath)
        return true;
    // A line break in the path would split the record in two, so such a path is refused and its
    // entries stay.
    if (audioPath.find('\n') != std::string::npos)
        return false;
    // Appending keeps the lines that another process writes at the same time.
    const std::string listPath = retiredListPath();
    auto list = fs::openUtf8(listPath, "ab");
    // Closing is checked as well, because buffered bytes may fail to reach the disk only then.
    return list && fs::writeAll(list.get(), fmt::asBytes(entryName + '/' + audioPath + '\n'), listPath) &&
           fs::closeFile(std::move(list), listPath);
}

void retireEarlierEntries(const std::string& audioPath, const std::string& cachePath)
{
    const std::string folder = AudioFileCache::folder(), prefix = entryPrefix(audioPath);
    for (const fs::DirEntry& entry : fs::listDirectory(folder)) {
        const std::string path = fs::joinPath(folder, entry.name);
        const bool isEarlier = entry.name.starts_with(prefix) && entry.name.ends_with(".qub") && path != cachePath;
        // The order matters: the entry is removed only after its source is on record, or its path
        // could no longer be traced through the list.
        if (isEarlier && !keepfiles::isKept(path) && recordSource(entry.name, audioPath))
            fs::removeFile(path);
    }
}

void writeEntryIfMissing(const AudioFileCache::Source& source, const std::string& audioPath)
{
    static std::mutex mutex;
    // The check for the file and the write happen under one lock, so two threads of this process
    // don't write the same entry.
    const std::scoped_lock lock(mutex);
    if (fs::stat(source.cachePath).exists || !fs::createDirectory(AudioFileCache::folder()))
        return;
    const Loaded audio = source.audio->acquire();
    // Earlier entries go only once the new one is written. A failed write is not reported, as the
    // caller already has the audio in memory.
    if (audio && fmt::writeQub6(source.cachePath, *(*audio)->sharedModel(), (*audio)->payloads()))
        retireEarlierEntries(audioPath, source.cachePath);
}

Loaded decode(const std::string& audioPath, const AutoTrim& autoTrim)
{
    BT6_TRY_VALUE(audio, readAudioFile(audioPath));
    const lib::ImportItem item{std::move(audio), fs::fileStem(audioPath)};
    // A single item always ends up as Center, even when it is called "Rim 1", because no other
    // name supplies a plain hit.
    BT6_TRY_VALUE(set, lib::buildQubModel({&item, 1}, {.name = item.name,
                                                       .drumType = lib::guessDrumTypeFromPath(audioPath),
                                                       .autoTrim = autoTrim,
                                                       .codedPayload = false}));
    return fmt::MemorySampleSource::create(set.model,
                                           std::make_shared<std::vector<fmt::PayloadBlob>>(std::move(set.blobs)));
}

} // namespace

std::string AudioFileCache::folder()
{
    return paths::appDataFolder().getChildFile("Audio Cache").getFullPathName().toStdString();
}

std::string AudioFileCache::cachePathFor(const std::string& audioPath, const AutoTrim& autoTrim)
{
    const fs::FileStatus file = fs::stat(audioPath);
    if (!file.exists || file.isDirectory)
        return {};
    Fnv1a32 version;
    version.add(file.size).add(file.lastWriteTime);
    // Thresholds count only while trimming is on, so changing them with trimming off keeps the
    // same entry.
    if (autoTrim.enabled)
        version.add(autoTrim.thresholds.startDb).add(autoTrim.thresholds.endDb);
    return fs::joinPath(folder(), entryPrefix(audioPath) + hex(version) + ".qub");
}

fmt::Result<AudioFileCache::Source> AudioFileCache::acquireSource(const std::string& audioPath,
                                                                  const AutoTrim& autoTrim)
{
    auto& registry = sources::ResidentSourceRegistry::shared();
    const std::string path = fs::absolutePath(audioPath), cachePath = cachePathFor(path, autoTrim);
    Source source{registry.findResidentSource(cachePath), cachePath};
    if (!source.audio) {
        BT6_TRY_VALUE(decoded, decode(path, autoTrim));
        // Captures copies, since the source may call it long after this function has returned.
        const auto reload = [path, autoTrim, cachePath]() -> Loaded {
            // Size, time and trim are hashed again. If the file has changed, reloading fails
            // instead of serving new audio under the old entry's name.
            if (cachePathFor(path, autoTrim) != cachePath)
                return fmt::Error{fmt::ErrorCode::ReadIo, "plain audio changed"};
            return decode(path, autoTrim);
        };
        source.audio = registry.add(cachePath, std::make_shared<fmt::ResidentAudioSource>(std::move(decoded), reload));
    }
    // Runs for a source found in memory too, which restores an entry deleted in the meantime.
    writeEntryIfMissing(source, path);
    return source;
}

std::string AudioFileCache::retiredSource(const std::string& cachePath, std::span<const std::string> knownAudioPaths)
{
    // Answers only for a path directly in the cache folder whose file is gone.
    if (fs::parentPath(cachePath) != folder() || fs::stat(cachePath).exists)
        return {};
    const std::string entryName = fs::fileName(cachePath);
    if (std::string recorded = recordedSource(entryName); !recorded.empty())
        return recorded;
    // For entries not on the list, the prefix of each known path is compared; it holds no version,
    // so an outdated entry still matches its file.
    for (const std::string& audioPath : knownAudioPaths)
        if (entryName.starts_with(entryPrefix(audioPath)))
            return audioPath;
    return {};
}

} // namespace bt6::core
