#include "processor/standalone/StateFileFolder.h"

namespace bt6 {

void offerStateFilesFromAFolder(juce::PropertySet& settings, const juce::File& documents)
{
    const auto stored = settings.getValue(lastStateFileKey);
    // The dialogs choose files only, so a folder here was named by this rule and not by the user.
    if (stored.isNotEmpty() && !juce::File(stored).isDirectory())
        return;
    if (documents.isDirectory()) {
        settings.removeValue(lastStateFileKey);
        return;
    }
    auto folder = documents.getParentDirectory();
    while (!folder.isDirectory() && folder != folder.getParentDirectory())
        folder = folder.getParentDirectory();
    settings.setValue(lastStateFileKey, folder.getFullPathName());
}

} // namespace bt6
