#include "library/folders/StarterSounds.h"

#include "core/Utf8.h"
#include "library/folders/LibraryFolders.h"
#include "platform/ShippedData.h"

#include <filesystem>

namespace bt6::lib {
namespace {

juce::File shipped(const char* name)
{
    return juce::File(core::utf8(paths::shippedDataFolder())).getChildFile(name);
}

/// An installation without starter sounds still gets its folder.
bool copyIfShipped(const juce::File& source, const juce::File& target)
{
    return !source.isDirectory() || source.copyDirectoryTo(target);
}

} // namespace

juce::File factoryMorphFolder()
{
    return shipped("Morph Files");
}

bool createDefaultQubFolder()
{
    const juce::File folder = defaultQubFolder();
    if (folder.exists())
        return folder.isDirectory();

    // Filled under another name, so that a crash or a second instance never leaves it half full.
    const juce::File draft = folder.getSiblingFile("." + juce::Uuid().toString());
    // The morph browser lists the shipped banks beside the user's own, so a copy here would show each one twice.
    if (draft.createDirectory() && copyIfShipped(shipped("Qub Files"), draft) &&
        draft.getChildFile(morphFilesFolder().getFileName()).createDirectory()) {
        std::error_code lostTheRace;
        std::filesystem::rename(draft.getFullPathName().toStdString(), folder.getFullPathName().toStdString(),
                                lostTheRace);
    }
    draft.deleteRecursively();
    return folder.isDirectory();
}

} // namespace bt6::lib
