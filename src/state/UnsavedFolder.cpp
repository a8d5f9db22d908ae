/*
 * Locates the folder for unsaved sets, creates folders in it, tests whether a path really leads
 * into it, and deletes set files by prefix.
 */
#include "state/UnsavedFolder.h"

#include "core/Paths.h"
#include "core/Utf8.h"
#include "platform/Files.h"

#include <filesystem>

namespace bt6 {

juce::File unsavedFolder()
{
    return paths::appDataFolder().getChildFile("Unsaved");
}

juce::File unsavedSubfolder(const std::string& name)
{
    const auto folder = unsavedFolder().getChildFile(core::utf8(name));
    folder.createDirectory();
    return folder;
}

bool isUnsavedQubPath(const std::string& path)
{
    if (!fs::isUsablePath(path))
        return false;

    std::error_code missing;
    // `canonical` needs an existing path and yields an empty one on failure. The error code is
    // reused for each candidate, so a missing root is recognised by its emptiness.
    const auto root = std::filesystem::canonical(unsavedFolder().getFullPathName().toStdString(), missing);
    const auto isInside = [&](const std::filesystem::path& candidate) {
        const auto resolved = std::filesystem::canonical(candidate, missing);
        // The added separators make the comparison end at a folder boundary; otherwise "Unsaved2"
        // would count as inside "Unsaved".
        return !missing && !root.empty() && (resolved / "").native().starts_with((root / "").native());
    };

    // The folder is tested too: a link from elsewhere to an unsaved set must not get its neighbours deleted.
    const std::filesystem::path file(path);
    return std::filesystem::is_regular_file(file, missing) && isInside(file) && isInside(file.parent_path());
}

int deleteUnsavedSetsWithPrefix(const juce::File& folder, const std::string& prefix, const std::string& keptName)
{
    // An empty prefix would match every name of the form "-*.qub".
    if (prefix.empty())
        return 0;

    const auto folderPath = folder.getFullPathName().toStdString();
    int deleted = 0;
    // The dash ends the prefix: "kick" matches "kick-1.qub" but not "kick2-1.qub".
    for (const auto& entry : fs::listDirectory(folderPath))
        if (!entry.isDirectory && entry.name.starts_with(prefix + "-") && entry.name.ends_with(".qub") &&
            entry.name != keptName)
            deleted += fs::removeFile(fs::joinPath(folderPath, entry.name));
    return deleted;
}

} // namespace bt6
