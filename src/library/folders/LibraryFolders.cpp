/*
 * Names the library's standard folders and words its counts. One mutex guards the process-wide
 * override, which the main folder and the user's set folder follow, while the default folder and
 * the morph folder stay put.
 */
#include "library/folders/LibraryFolders.h"

#include "core/Paths.h"
#include "core/text/MessageText.h"
#include "platform/PathText.h"

#include <mutex>

namespace bt6::lib {
namespace {

std::mutex rootMutex;
juce::File rootOverride;

std::string counted(std::uint64_t count, std::string_view noun)
{
    return core::groupedCount(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

} // namespace

juce::File defaultQubFolder()
{
    return paths::appDataFolder().getChildFile("Qub Files");
}

juce::File libraryRootFolder()
{
    const std::scoped_lock lock(rootMutex);
    // An empty file stands for "no override". The result is a copy, so callers need no lock to use
    // it.
    return rootOverride == juce::File() ? defaultQubFolder() : rootOverride;
}

void setLibraryRootFolder(const juce::File& folder)
{
    const std::scoped_lock lock(rootMutex);
    rootOverride = folder;
}

juce::File userQubsFolder()
{
    return libraryRootFolder().getChildFile("User Qubs");
}

juce::File morphFilesFolder()
{
    return defaultQubFolder().getChildFile("Morph Files");
}

std::string folderKey(std::string_view path)
{
    // An empty path keeps an empty key and is not made absolute.
    return path.empty() ? std::string() : fs::absolutePath(path);
}

std::string libraryCountText(std::uint64_t sets, std::uint64_t samples)
{
    // Two sets alone give "2 QUBs", one sample alone gives "1 sample".
    if (samples == 0)
        return sets == 0 ? "No QUBs" : counted(sets, "QUB");
    return (sets == 0 ? "" : counted(sets, "QUB") + " and ") + counted(samples, "sample");
}

} // namespace bt6::lib
