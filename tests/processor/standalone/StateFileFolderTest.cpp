#include "processor/standalone/StateFileFolder.h"
#include "support/MessageLoop.h"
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
        {"a state file the user chose", "Documents", false, "kit.state", ""},
        {"a chosen file whose folder has gone", "Documents", false, "Gone/kit.state", ""},
        {"a state file in the documents folder", "Documents", true, "Documents/kit.state", "Documents"},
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

// The user saves s1, then s2, then asks to load s1: the wrapper names s2 as the last state file, and the load dialog
// opens where s2 lies. Typed into the name box, s1 is what the dialog gives once the user presses Open, which takes
// the focus from the box.
TEST(StateFileFolder, TheLoadDialogGivesTheStateThatTheUserNames)
{
    const auto folder = juce::File(juce::String(test::scratchPath("states")));
    ASSERT_TRUE(folder.createDirectory());
    for (const auto* name : {"s1", "s2"})
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText(name));
    const auto documents = folder.getSiblingFile("Documents");
    ASSERT_TRUE(documents.createDirectory());
    juce::PropertySet settings;
    settings.setValue(lastStateFileKey, folder.getChildFile("s2").getFullPathName());

    offerStateFilesFromAFolder(settings, documents);

    juce::FileBrowserComponent dialog(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                      dialogStart(settings, documents), nullptr, nullptr);
    dialog.setSize(600, 400);
    auto* list = dynamic_cast<juce::ListBox*>(dialog.getDisplayComponent());
    ASSERT_NE(list, nullptr);
    auto* rows = list->getListBoxModel();
    ASSERT_TRUE(test::pumpUntil([&] { return rows != nullptr && rows->getNumRows() == 2; }));
    test::pumpPending();
    juce::TextEditor* nameBox = nullptr;
    for (auto* child : dialog.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*>(child); editor != nullptr && editor->isVisible())
            nameBox = editor;
    ASSERT_NE(nameBox, nullptr);

    nameBox->setText("s1");
    nameBox->onFocusLost();
    EXPECT_EQ(dialog.getSelectedFile(0).getFullPathName(), folder.getChildFile("s1").getFullPathName());
}

} // namespace
} // namespace bt6
