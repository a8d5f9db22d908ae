/*
 * Operates real JUCE file dialogs from code: open one, pump messages until it is on the desktop,
 * find its parts, name a file and press the button. shownDialog and childOf do the finding,
 * because the chooser hands out no reference to its window. The answer arrives in a callback that
 * writes to locals of the test, so the message loop has to run before they are read.
 */
#include "ui/widgets/services/FileChoosers.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

namespace bt6::ui::widgets {
namespace {

// Invisible boxes are passed over, so a dialog that has been hidden but not yet deleted counts as
// gone.
juce::FileChooserDialogBox* shownDialog()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*>(desktop.getComponent(i)); box && box->isVisible())
            return box;
    return nullptr;
}

// Searches depth first, looking through a child's whole subtree before its next sibling. Without a
// predicate the first component of the type is returned, and null means there is none.
template <typename Child>
Child* childOf(juce::Component& parent, const std::function<bool(Child&)>& wanted = {})
{
    for (auto* child : parent.getChildren()) {
        if (auto* found = dynamic_cast<Child*>(child); found != nullptr && (!wanted || wanted(*found)))
            return found;
        if (auto* deeper = childOf<Child>(*child, wanted))
            return deeper;
    }
    return nullptr;
}

// What an answer asks next, such as whether to replace a file, must not open inside the dialog that is closing.
TEST(NativeFileChoosers, TheAnswerComesOnceTheDialogHasGone)
{
    test::PrivateHome home;
    const auto chosen = juce::File(test::scratchPath("take.wav"));
    ASSERT_TRUE(chosen.replaceWithText("not audio"));

    NativeFileChoosers choosers;
    juce::Array<juce::File> answer;
    bool answered = false, dialogStillShown = false;
    // JUCE's own dialog, which this kind always gets, whatever the desktop offers.
    choosers.choose({FileRequest::Kind::OpenFilesOrFolders, "Open", chosen.getParentDirectory()},
                    [&](const FileChoosers::Chosen& files) {
                        answered = true;
                        answer = files;
                        // Sampled inside the callback, since by the time the wait below returns
                        // the dialog could have gone anyway.
                        dialogStillShown = shownDialog() != nullptr;
                    });
    test::pumpPending();
    auto* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    auto* browser = childOf<juce::FileBrowserComponent>(*dialog);
    ASSERT_NE(browser, nullptr);
    // The browser resolves the typed name against its root, so both are needed to point at the
    // chosen file.
    browser->setRoot(chosen.getParentDirectory());
    browser->setFileName(chosen.getFileName());
    auto* open = childOf<juce::TextButton>(*dialog, [](juce::TextButton& b) { return b.getButtonText() == "Open"; });
    ASSERT_NE(open, nullptr);
    // triggerClick posts the click rather than performing it, so nothing happens until messages
    // are pumped.
    open->triggerClick();
    ASSERT_TRUE(test::pumpUntil([&] { return answered; }, 10'000));

    EXPECT_FALSE(dialogStillShown);
    ASSERT_EQ(answer.size(), 1);
    EXPECT_EQ(answer[0], chosen);
}

// JUCE's own question would open in a window of its own, which the user may never see: the caller asks instead.
TEST(NativeFileChoosers, JucesOwnSaveDialogAnswersWithAFileThatExistsAndLeavesTheQuestionToTheCaller)
{
    test::PrivateHome home;
    const auto chosen = juce::File(test::scratchPath("take.wav"));
    // The file has to exist beforehand, or there would be no reason to ask about replacing it.
    ASSERT_TRUE(chosen.replaceWithText("an earlier export"));

    NativeFileChoosers choosers(false);
    EXPECT_FALSE(choosers.asksBeforeReplacing(FileRequest::Kind::SaveFile));
    EXPECT_TRUE(NativeFileChoosers(true).asksBeforeReplacing(FileRequest::Kind::SaveFile));
    EXPECT_FALSE(NativeFileChoosers(true).asksBeforeReplacing(FileRequest::Kind::OpenFile));

    juce::Array<juce::File> answer;
    bool answered = false;
    choosers.choose({FileRequest::Kind::SaveFile, "Export", chosen, "*.wav"}, [&](const FileChoosers::Chosen& files) {
        answered = true;
        answer = files;
    });
    test::pumpPending();
    auto* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    auto* browser = childOf<juce::FileBrowserComponent>(*dialog);
    ASSERT_NE(browser, nullptr);
    browser->setRoot(chosen.getParentDirectory());
    browser->setFileName(chosen.getFileName());
    auto* save = childOf<juce::TextButton>(*dialog, [](juce::TextButton& b) { return b.getButtonText() == "Save"; });
    ASSERT_NE(save, nullptr);
    save->triggerClick();
    // The result is stored instead of asserted at once, so that the clean-up below also runs after
    // a timeout. Cancelling while answer and answered are still in scope keeps their references
    // valid if it sets off the callback.
    const bool came = test::pumpUntil([&] { return answered; }, 10'000);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    test::pumpPending();

    ASSERT_TRUE(came) << "the dialog waits on a question of its own";
    ASSERT_EQ(answer.size(), 1);
    EXPECT_EQ(answer[0], chosen);
}

} // namespace
} // namespace bt6::ui::widgets
