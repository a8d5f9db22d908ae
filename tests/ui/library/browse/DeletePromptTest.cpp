/*
 * Checks the path of a delete request from the question, through the answer, to the move into the
 * trash and the report of what stayed behind. The fixture holds a parentless root component with
 * an owner inside it, and a recording callback stands where the real deletion would go. Message
 * boxes appear asynchronously, so each test pumps the message loop after asking and before it
 * looks for a box.
 */
#include "platform/Trash.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "ui/library/browse/DeletePrompt.h"

#include <gmock/gmock.h>

#include <fstream>

namespace bt6::ui::library::browse {
namespace {

juce::File make(const std::string& name)
{
    const auto path = test::scratchPath(name);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before its path is handed out.
    std::ofstream(path) << name;
    return juce::File(path);
}

class DeletePrompt : public testing::Test {
protected:
    DeletePrompt()
    {
        root.setSize(600, 400);
        root.addAndMakeVisible(*owner);
        owner->setBounds(10, 10, 300, 300);
    }

    ~DeletePrompt() override
    {
        // A box left open by a failed assertion is closed here, while root still exists, so it
        // cannot leak into the next test.
        test::closeMessageBoxes();
    }

    juce::Component root;
    std::unique_ptr<juce::Component> owner = std::make_unique<juce::Component>();
    std::vector<std::vector<juce::File>> confirmed;
    std::function<void(const std::vector<juce::File>&)> record = [this](const auto& files) { confirmed.push_back(files); };
};

TEST_F(DeletePrompt, NamesOneFileOrCountsThem)
{
    const juce::File kick("/sets/Big Kick.qub"), snare("/sets/snare.wav");
    EXPECT_EQ(deletePromptMessage({kick}), "Move Big Kick.qub to the Trash?");
    EXPECT_EQ(deletePromptMessage({kick, snare}), "Move 2 selected files to the Trash?");
}

TEST_F(DeletePrompt, AsksInsideTheWindowAndActsOnlyOnDelete)
{
    const std::vector files{make("a.wav"), make("b.wav")};
    confirmDelete(*owner, files, record);
    test::pumpPending();
    auto* box = test::openMessageBox();
    ASSERT_NE(box, nullptr);
    // The owner is passed in, but the box is parented to the top-level component, which gives it
    // the whole window to lie in.
    EXPECT_EQ(box->getParentComponent(), &root);
    EXPECT_EQ(box->getName(), "Delete samples?");
    EXPECT_EQ(box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    test::answerMessageBox("Cancel");
    EXPECT_TRUE(confirmed.empty());
    EXPECT_EQ(test::openMessageBox(), nullptr);

    confirmDelete(*owner, files, record);
    test::pumpPending();
    test::answerMessageBox("Delete");
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed.front(), files);
}

TEST_F(DeletePrompt, TheBoxAndItsButtonsLieInsideTheWindowWhereverTheOwnerIs)
{
    // The second place touches the bottom edge (340 + 60 = 400) and the third fills the bottom
    // right corner, so a box placed relative to its owner would stick out.
    for (const auto& place : {juce::Rectangle<int>(10, 10, 300, 300), juce::Rectangle<int>(10, 340, 200, 60),
                              juce::Rectangle<int>(560, 360, 40, 40)}) {
        owner->setBounds(place);
        confirmDelete(*owner, {make("a.wav")}, record);
        test::pumpPending();
        auto* box = test::openMessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(root.getLocalBounds().contains(box->getBounds()))
            << place.toString() << " " << box->getBounds().toString();
        test::answerMessageBox("Cancel");
    }
}

TEST_F(DeletePrompt, AnAnswerAfterTheOwnerHasGoneDoesNothing)
{
    confirmDelete(*owner, {make("a.wav")}, record);
    test::pumpPending();
    // The box belongs to root and survives its owner. The answer must therefore notice that the
    // owner is gone before it calls the callback.
    owner.reset();
    test::answerMessageBox("Delete");
    EXPECT_TRUE(confirmed.empty());
}

TEST_F(DeletePrompt, TrashesFilesSkipsWhatIsNoFileAndNamesWhatStayed)
{
    const auto kept = make("kept.wav");
    const auto moved = make("moved.wav");
    const auto folder = juce::File(test::scratchPath("a folder"));
    folder.createDirectory();
    const auto trash = platform::userTrashFolder();
    // A folder of the same name in the trash with no record makes the move fail.
    juce::File(trash).getChildFile("files").getChildFile("kept.wav").getChildFile("x").createDirectory();

    // Only a real file that could not be moved is reported. The empty path, the folder and the
    // path that does not exist are passed over without a name in the result.
    const auto failed = trashFiles({juce::File(), moved, folder, juce::File(test::scratchPath("gone.wav")), kept}, trash);
    EXPECT_THAT(failed, testing::ElementsAre("kept.wav"));
    EXPECT_FALSE(moved.exists());
    EXPECT_TRUE(juce::File(trash).getChildFile("files/moved.wav").existsAsFile());
    EXPECT_TRUE(kept.existsAsFile());
    EXPECT_TRUE(folder.isDirectory());

    // An empty trash path makes the move fail instead of turning into a permanent delete, so the
    // file is reported and stays.
    EXPECT_THAT(trashFiles({make("c.wav")}, ""), testing::ElementsAre("c.wav")) << "no trash: nothing is deleted";
    EXPECT_TRUE(juce::File(test::scratchPath("c.wav")).existsAsFile());
}

TEST_F(DeletePrompt, FailuresAreListedOneALine)
{
    // With an empty list no box is opened, so a caller can pass on the result of trashFiles
    // unchecked.
    showDeleteFailures(*owner, {});
    test::pumpPending();
    EXPECT_EQ(test::openMessageBox(), nullptr);

    showDeleteFailures(*owner, {"a.wav", "b.qub"});
    test::pumpPending();
    auto* box = test::openMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "Could not delete samples");
    EXPECT_EQ(box->getDescription(), "Could not delete samples. a.wav\nb.qub");
    test::answerMessageBox("OK");
    EXPECT_EQ(test::openMessageBox(), nullptr);
}

} // namespace
} // namespace bt6::ui::library::browse
