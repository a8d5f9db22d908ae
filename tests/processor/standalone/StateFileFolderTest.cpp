#include "processor/standalone/StateFileFolder.h"
#include "support/PrivateHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace bt6 {
namespace {

/// The file that JUCE's wrapper opens its state dialogs at: the last state file, else the documents folder.
juce::File dialogStart(const juce::PropertySet& settings, const juce::File& documents)
{
    const juce::File stored(settings.getValue(lastStateFileKey));
    return stored != juce::File() ? stored : documents;
}

/// What the save dialog writes when the user presses Save at once; none while it waits for a name.
juce::File savedAtOnce(const juce::File& start)
{
    const juce::FileBrowserComponent dialog(juce::FileBrowserComponent::saveMode
                                                | juce::FileBrowserComponent::canSelectFiles,
                                            start, nullptr, nullptr);
    return dialog.currentFileIsValid() ? dialog.getSelectedFile(0) : juce::File();
}

TEST(StateFileFolder, TheSaveDialogNeverTakesAMissingFoldersNameForTheFile)
{
    const struct {
        const char* what;
        const char* documents; ///< under the user's folder
        bool documentsExist;
        const char* stored; ///< under the user's folder; empty for none
        const char* start;  ///< where the dialog opens, under the user's folder
    } cases[] = {
        {"a fresh home", "Documents", false, "", ""},
        {"documents two folders down", "Papers/2027/Documents", false, "", ""},
        {"a home with its documents", "Documents", true, "", "Documents"},
        {"the home named before the documents came", "Documents", true, ".", "Documents"},
        {"a state file the user chose", "Documents", false, "kit.state", "kit.state"},
        {"a chosen file whose folder has gone", "Documents", false, "Gone/kit.state", "Gone/kit.state"},
    };
    for (const auto& each : cases) {
        const auto user = juce::File(juce::String(test::scratchPath(each.what)));
        ASSERT_TRUE(user.createDirectory()) << each.what;
        const auto documents = user.getChildFile(each.documents);
        if (each.documentsExist) {
            ASSERT_TRUE(documents.createDirectory()) << each.what;
        }
        juce::PropertySet settings;
        if (*each.stored != '\0')
            settings.setValue(lastStateFileKey, user.getChildFile(each.stored).getFullPathName());

        offerStateFilesFromAFolder(settings, documents);

        const auto start = dialogStart(settings, documents);
        EXPECT_EQ(start.getFullPathName(), user.getChildFile(each.start).getFullPathName()) << each.what;
        EXPECT_NE(savedAtOnce(start).getFullPathName(), documents.getFullPathName()) << each.what;
    }
}

} // namespace
} // namespace bt6
