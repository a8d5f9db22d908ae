/*
 * Marks a cached set as kept by creating a file named like it plus ".keep", and answers `isKept`
 * by looking for that file.
 */
#include "library/cache/KeepFiles.h"

#include "platform/FileReplace.h"
#include "platform/Files.h"
#include "platform/PathText.h"

namespace bt6::core::keepfiles {
namespace {

std::string companionOf(const std::string& setPath)
{
    return setPath + ".keep";
}

} // namespace

bool write(const std::string& cacheFolder, const std::string& setPath)
{
    const bool isCached = fs::parentPath(fs::absolutePath(setPath)) == fs::absolutePath(cacheFolder);
    if (!isCached || fs::extension(setPath) != ".qub" || !fs::stat(setPath).exists)
        return false;
    // A companion that is already there counts as success, so marking a set twice does no harm.
    return isKept(setPath) || fs::createNew(companionOf(setPath)) != nullptr;
}

bool isKept(const std::string& setPath)
{
    return fs::stat(companionOf(setPath)).exists;
}

} // namespace bt6::core::keepfiles
