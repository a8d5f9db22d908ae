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

/// Left in a folder that was made without the starter sets, until they have been added.
constexpr const char* setsPendingName = ".starter-sets-pending";

/// An installation without starter sounds still gets its folder.
bool copyOrMarkPending(const juce::File& source, const juce::File& target)
{
    return source.isDirectory() ? source.copyDirectoryTo(target)
                                : target.getChildFile(setsPendingName).create().wasOk();
}

/// Each file goes in under another name first, so that a crash never leaves half a set that looks whole.
bool addMissingFile(const juce::File& source, const juce::File& target)
{
    if (target.exists())
        return true;
    if (!target.getParentDirectory().createDirectory().wasOk())
        return false;
    const juce::TemporaryFile draft(target);
    return source.copyFileTo(draft.getFile()) && draft.overwriteTargetFileWithTemporary();
}

void addPendingSets(const juce::File& folder, const juce::File& source)
{
    const auto pending = folder.getChildFile(setsPendingName);
    if (!pending.existsAsFile() || !source.isDirectory())
        return;

    bool complete = true;
    for (const auto& entry : juce::RangedDirectoryIterator(source, true, "*", juce::File::findFiles))
        complete &= addMissingFile(entry.getFile(), folder.getChildFile(entry.getFile().getRelativePathFrom(source)));
    if (complete)
        pending.deleteFile();
}

} // namespace

juce::File factoryMorphFolder()
{
    return shipped("Morph Files");
}

bool createDefaultQubFolder()
{
    return createQubFolder(defaultQubFolder(), shipped("Qub Files"));
}

bool createQubFolder(const juce::File& folder, const juce::File& starterSets)
{
    if (folder.isDirectory())
        addPendingSets(folder, starterSets);
    if (folder.exists())
        return folder.isDirectory();

    // Filled under another name, so that a crash or a second instance never leaves it half full.
    const juce::File draft = folder.getSiblingFile("." + juce::Uuid().toString());
    // The morph browser lists the shipped banks beside the user's own, so a copy here would show each one twice.
    if (draft.createDirectory() && copyOrMarkPending(starterSets, draft) &&
        draft.getChildFile(morphFilesFolder().getFileName()).createDirectory()) {
        std::error_code lostTheRace;
        std::filesystem::rename(draft.getFullPathName().toStdString(), folder.getFullPathName().toStdString(),
                                lostTheRace);
    }
    draft.deleteRecursively();
    return folder.isDirectory();
}

} // namespace bt6::lib
