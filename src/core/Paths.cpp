/*
 * Builds the paths of the user's data files from the platform's data folder; each lookup goes
 * through one function that also creates the product folder.
 */
#include "core/Paths.h"

#include "core/Utf8.h"
#include "platform/PathText.h"
#include "platform/UserFolders.h"

namespace bt6::paths {
namespace {

juce::File productFolderIn(const std::string& parent)
{
    const auto folder = juce::File(core::utf8(parent)).getChildFile("Brontal 6");
    // An existing folder is left as it is, so every lookup may repeat this.
    folder.createDirectory();
    return folder;
}

std::string dataFile(const char* name)
{
    return appDataFolder().getChildFile(name).getFullPathName().toStdString();
}

} // namespace

juce::File appDataFolder()
{
    return productFolderIn(platform::userDataFolder());
}

std::string libraryIndexFile()
{
    return dataFile("library.btidx");
}

std::string libraryFavouritesFile()
{
    return dataFile("library.btfav");
}

} // namespace bt6::paths
