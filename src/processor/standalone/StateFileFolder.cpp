#include "processor/standalone/StateFileFolder.h"

namespace bt6 {

void offerStateFilesFromAFolder(juce::PropertySet& settings, const juce::File& documents)
{
    const auto stored = settings.getValue(lastStateFileKey);
    const auto named = juce::File::isAbsolutePath(stored) ? juce::File(stored) : juce::File();
    auto folder = named == juce::File() ? documents : named.isDirectory() ? named : named.getParentDirectory();
    // A folder above the documents folder stood in for it while it was missing.
    if (documents.isDirectory() && (folder == documents || documents.isAChildOf(folder))) {
        settings.removeValue(lastStateFileKey);
        return;
    }
    while (!folder.isDirectory() && folder != folder.getParentDirectory())
        folder = folder.getParentDirectory();
    settings.setValue(lastStateFileKey, folder.getFullPathName());
}

} // namespace bt6
