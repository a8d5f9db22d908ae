/*
 * Runs the set editor's save, new, delete and share flows through real message boxes and checks
 * both what was asked and what reached the disk. The Saving fixture opens an editor with two
 * unsaved samples and puts a file of marker text where a save may collide. Its Saves object acts
 * as file chooser and as the follower told of each written path. Questions open and answers take
 * effect partly through the message loop, so most steps are an action, pumpPending, then a look at
 * openMessageBox. Without a chooser the editor asks for a name in its own dialog.
 */
#include "drums/Sets.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "support/gui/Controls.h"
#include "ui/qubedit/QubEditOverlay.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace bt6::ui::qubedit {
namespace {

using namespace test;
using testing::ElementsAre;

// Reads the whole file unchanged, binary mode keeping line ends as they are. A file that can't be
// opened gives an empty string.
std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// An edited new set of two samples whose own folder already holds another set called "Snare edit".
struct Saving : testing::Test {
    /// Keeps each written path, and answers the chooser with the next of `chooserAnswers`.
    struct Saves final : SaveChooser, SaveFollower {
        Saving& test;
        explicit Saves(Saving& owner) : test(owner) {}
        std::string lastFolder() override { return {}; }
        // Takes the answer out of the queue before passing it on, so a further choose started from
        // the callback gets the next one. An empty queue throws from at, which makes an unexpected
        // chooser visible as a failure.
        void choose(const std::string&, const std::string&, std::function<void(const std::string&)> chosen) override
        {
            const auto answer = test.chooserAnswers.at(0);
            test.chooserAnswers.erase(test.chooserAnswers.begin());
            chosen(answer);
        }
        bool asksBeforeReplacing() const override { return test.chooserAsks; }
        void followWritten(const SetWritten& written) override { test.saved.push_back(written.path); }
    };

    std::string folder = std::filesystem::path(scratchPath("User Qubs/x")).parent_path().string();
    // Built from folder, so it has to stay declared after it.
    std::string other = folder + "/Snare edit.qub";
    std::vector<std::string> chooserAnswers;
    bool chooserAsks = false; ///< as the desktop's own dialog does before a chosen file replaces another
    std::vector<std::string> saved;
    std::string unsavedFolder;
    std::vector<std::string> shared;
    bool canShare = false;
    std::unique_ptr<QubEditOverlay> editor;

    // The text isn't a real set. It is a marker: as long as it can be read back, nobody has
    // replaced the file.
    void SetUp() override { std::ofstream(other, std::ios::binary) << "another set"; }

    // A test that stops early can leave a box open, and the next test would take it for its own.
    void TearDown() override { closeMessageBoxes(); }

    // Builds a fresh editor from the fixture's current settings, so unsavedFolder and canShare
    // have to be set before the call.
    void open(bool withChooser)
    {
        QubEditDeps deps;
        deps.userQubsFolder = folder;
        deps.unsavedFolder = unsavedFolder;
        const auto saves = std::make_shared<Saves>(*this);
        deps.saveFollower = saves;
        if (canShare)
            deps.shareHook = [this](const std::string& path) { shared.push_back(path); };
        // Left out, the editor falls back on its own name dialog. The follower is set either way.
        if (withChooser)
            deps.saveChooser = saves;
        editor = std::make_unique<QubEditOverlay>(std::move(deps));
        editor->setBounds(0, 0, 1100, 700);
        std::vector<float> hit(256, 0.25f);
        // The assertion leaves this helper, not the calling test, when a sample can't be added.
        for (const char* name : {"One", "Two"})
            ASSERT_NE(editor->viewModel().addSampleFromPcm(name, hit, 1, 44100, 0.25, 0, 0, {}), 0u);
        editor->postEditRefresh();
    }

    /// Answers the "Save qub" dialog with a new name.
    void saveAsInDialog(const std::string& name)
    {
        editor->doSave({});
        auto* dialog = openMessageBox();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getName(), "Save qub");
        typeInto(control<juce::TextEditor>(*dialog, "Qub name"), name);
        // Presses Save only if the name dialog is still the open box after typing.
        if (openMessageBox() == dialog)
            answerMessageBox("Save");
        pumpPending();
    }
};

TEST_F(Saving, ATypedNameOfAnotherSetAsksBeforeReplacingIt)
{
    open(false);
    // The second spelling has spaces around it and an upper-case extension. It must lead to the
    // same file and so to the same question.
    for (const char* typed : {"Snare edit", "  Snare edit.QUB "}) {
        saveAsInDialog(typed);
        auto* question = openMessageBox();
        ASSERT_NE(question, nullptr) << typed;
        EXPECT_EQ(question->getName(), "Replace that file?");
        answerMessageBox("Cancel");
        EXPECT_EQ(contentsOf(other), "another set") << typed;
        EXPECT_TRUE(saved.empty());
    }

    saveAsInDialog("Snare edit");
    answerMessageBox("Replace");
    EXPECT_THAT(saved, ElementsAre(other));
    EXPECT_NE(contentsOf(other), "another set");
    // Equal counters mean that the set has no edits since its last save.
    EXPECT_EQ(editor->model().editCounter, editor->model().savedEditCounter);
}

TEST_F(Saving, ANameForASetWithAFileOfItsOwnIsCheckedWhereTheSetWillGo)
{
    const auto kitFolder = std::filesystem::path(scratchPath("Drums/x")).parent_path().string();
    std::filesystem::create_directories(kitFolder);
    const auto neighbour = kitFolder + "/Neighbour.qub";
    std::ofstream(neighbour, std::ios::binary) << "a neighbour";
    QubEditDeps deps;
    deps.userQubsFolder = folder;
    // A set loaded from a path has a file of its own, unlike the new sets that open makes.
    deps.qubPath = drums::writeSet(kitFolder + "/Own.qub", drums::makeSetOf({noise(3000, 1), noise(3000, 2)}));
    deps.saveFollower = std::make_shared<Saves>(*this);
    editor = std::make_unique<QubEditOverlay>(std::move(deps));
    editor->setBounds(0, 0, 1100, 700);
    // Makes an edit, so the editor has something to save.
    editor->model().moveSamplesToBand({editor->model().samples.front().uid}, 1);
    editor->postEditRefresh();

    // Such a set is saved beside its file, so that is where another set may be replaced.
    saveAsInDialog("Neighbour");
    auto* question = openMessageBox();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getName(), "Replace that file?");
    answerMessageBox("Cancel");
    EXPECT_EQ(contentsOf(neighbour), "a neighbour");
    EXPECT_TRUE(saved.empty());
}

TEST_F(Saving, AChosenSetIsAskedAboutOnceWhicheverDialogChoseIt)
{
    open(true);
    chooserAnswers = {other};
    editor->doSave({});
    pumpPending();
    // The chooser reported that it doesn't ask before replacing, so the editor has to.
    auto* question = openMessageBox();
    ASSERT_NE(question, nullptr) << "JUCE's own dialog has asked nothing";
    EXPECT_EQ(question->getName(), "Replace that file?");
    answerMessageBox("Cancel");
    EXPECT_EQ(contentsOf(other), "another set");

    // Now the chooser says it has asked already, and a second question would be one too many. The
    // answer is queued again because the first save used it up.
    chooserAsks = true;
    chooserAnswers = {other};
    editor->doSave({});
    pumpPending();
    EXPECT_EQ(openMessageBox(), nullptr);
    EXPECT_THAT(saved, ElementsAre(other));
    EXPECT_NE(contentsOf(other), "another set");
}

TEST_F(Saving, AChosenPathThatGetsItsExtensionLaterAsksToo)
{
    open(true);
    // Even the desktop's dialog asked only about the name without its extension.
    chooserAsks = true;
    // One answer for each of the two saves. The name lacks .qub, so the file that would be
    // replaced isn't the one the chooser's dialog saw, and its own question doesn't count.
    chooserAnswers = {folder + "/Snare edit", folder + "/Snare edit"};
    editor->doSave({});
    pumpPending();
    ASSERT_NE(openMessageBox(), nullptr) << "a new set goes to the chooser, then asks";
    answerMessageBox("Cancel");
    EXPECT_EQ(contentsOf(other), "another set");

    bool done = false;
    // The callback passed to doSave runs once the file is written, here after the replacement is
    // confirmed.
    editor->doSave([&] { done = true; });
    pumpPending();
    answerMessageBox("Replace");
    EXPECT_TRUE(done);
    EXPECT_THAT(saved, ElementsAre(other));
}

TEST_F(Saving, AChosenPathInsideTheUnsavedWorkIsRefusedAndAPathWithoutANameIsDropped)
{
    unsavedFolder = folder + "/Unsaved";
    open(true);
    // The first answer lies inside the folder for unsaved work. The second ends in a slash and so
    // has no file name.
    chooserAnswers = {unsavedFolder + "/Kit", folder + "/"};
    editor->doSave({});
    pumpPending();
    auto* refusal = openMessageBox();
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->getName(), "Save qub");
    EXPECT_EQ(refusal->getDescription(),
              "Save qub. That folder holds unsaved work. Choose a folder in your qub library.");
    answerMessageBox("OK");

    // Without a name there is nothing to write, and the save ends without a message.
    editor->doSave({});
    pumpPending();
    EXPECT_EQ(openMessageBox(), nullptr);
    EXPECT_TRUE(saved.empty());
    // Looks for the name with its extension, since that is what a save to Kit would have created.
    EXPECT_FALSE(std::filesystem::exists(unsavedFolder + "/Kit.qub"));
}

TEST_F(Saving, ANewNameIsWrittenWithoutAQuestion)
{
    open(false);
    saveAsInDialog("Snare two");
    EXPECT_EQ(openMessageBox(), nullptr);
    EXPECT_THAT(saved, ElementsAre(folder + "/Snare two.qub"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Snare two.qub"));
}

TEST_F(Saving, NewAsksAboutUnsavedEditsAndStartsAfresh)
{
    open(false);
    // The two samples added by open were never saved, so starting a new set has to ask first.
    editor->doNew();
    pumpPending();
    ASSERT_NE(openMessageBox(), nullptr);
    answerMessageBox("Cancel");
    EXPECT_EQ(editor->model().liveSampleCount, 2u);

    editor->doNew();
    pumpPending();
    answerMessageBox("Discard");
    EXPECT_EQ(editor->model().liveSampleCount, 0u);
    // The undo history goes with the old set, or an undo could bring its samples into the new one.
    EXPECT_FALSE(editor->undoManager().canUndo()) << "the old set's steps are gone";
    editor->doNew();
    pumpPending();
    EXPECT_EQ(openMessageBox(), nullptr) << "an unchanged set asks nothing";
}

TEST_F(Saving, DeleteAsksAndRemovesTheSelectionAsOneStep)
{
    open(false);
    auto& model = editor->model();
    // The uids are copied, so they stay usable after the samples they came from are deleted.
    const auto first = model.samples[0].uid, second = model.samples[1].uid;
    // The key counts as handled even with nothing selected, which keeps it from passing on to a
    // parent, but no question opens.
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey))) << "taken with nothing selected";
    pumpPending();
    EXPECT_EQ(openMessageBox(), nullptr);

    editor->selectSamples({first});
    editor->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
    pumpPending();
    ASSERT_NE(openMessageBox(), nullptr);
    EXPECT_EQ(openMessageBox()->getName(), "Delete sample");
    answerMessageBox("Cancel");
    EXPECT_EQ(model.liveSampleCount, 2u);

    // The title follows the number selected while the undo step keeps one name. Both samples go in
    // a single step, so one undo restores both.
    editor->selectSamples({first, second});
    editor->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
    pumpPending();
    EXPECT_EQ(openMessageBox()->getName(), "Delete samples");
    answerMessageBox("Delete");
    EXPECT_EQ(model.liveSampleCount, 0u);
    EXPECT_EQ(editor->undoManager().getUndoDescription(), "Delete sample");
    editor->undoManager().undo();
    EXPECT_EQ(model.liveSampleCount, 2u);
}

TEST_F(Saving, ShareSavesFirstWhatIsNotSavedAsItStandsAndThenSharesTheFile)
{
    open(false);
    EXPECT_EQ(findControl(*editor, "SHARE"), nullptr) << "no share service, no SHARE";

    // The share hook is handed over when the editor is built, so the editor is opened again.
    canShare = true;
    open(false);
    auto& share = control<juce::Button>(*editor, "SHARE");
    ASSERT_TRUE(share.isVisible());
    EXPECT_GT(share.getWidth(), 0);
    EXPECT_LT(share.getRight(), control(*editor, "SAVE").getX()) << "SHARE stands left of SAVE";

    // JUCE delivers triggerClick through the message loop, so nothing happens until the pump
    // below.
    share.triggerClick();
    pumpPending();
    auto* question = openMessageBox();
    ASSERT_NE(question, nullptr) << "a new set has no file to share";
    EXPECT_EQ(question->getName(), "Share to Community");
    answerMessageBox("Cancel");
    EXPECT_TRUE(shared.empty());
    EXPECT_TRUE(saved.empty());

    // A chain of steps: agree to save, name the set, write it, then share the written path. Every
    // answer is followed by a pump so that the next step can open or run.
    editor->doShare();
    pumpPending();
    answerMessageBox("Save and share");
    pumpPending();
    typeInto(control<juce::TextEditor>(*openMessageBox(), "Qub name"), "Shared snare");
    answerMessageBox("Save");
    pumpPending();
    EXPECT_THAT(saved, ElementsAre(folder + "/Shared snare.qub"));
    EXPECT_THAT(shared, ElementsAre(folder + "/Shared snare.qub")) << "shared once saved";

    // The second sharing adds the same path again, without a question and without another save.
    editor->doShare();
    pumpPending();
    EXPECT_EQ(openMessageBox(), nullptr) << "a saved, unchanged set is shared at once";
    EXPECT_THAT(shared, ElementsAre(folder + "/Shared snare.qub", folder + "/Shared snare.qub"));

    // Muting counts as an edit. The assertion below makes sure the counters really differ, since
    // otherwise the expected question would have no cause.
    editor->model().setSampleMuted(editor->model().samples.front().uid, true);
    editor->postEditRefresh();
    ASSERT_NE(editor->model().editCounter, editor->model().savedEditCounter);
    editor->doShare();
    pumpPending();
    ASSERT_NE(openMessageBox(), nullptr) << "an edit since the save asks again";
    answerMessageBox("Cancel");
    EXPECT_EQ(shared.size(), 2u);
}

TEST_F(Saving, ASetWithoutSamplesIsNotSaved)
{
    open(false);
    // Unlike doNew, this drops the two unsaved samples without asking, which leaves an empty set
    // to save.
    editor->startNewSet();
    editor->doSave({});
    pumpPending();
    // An empty set is turned down with a message before any name is asked for, and no path reaches
    // the follower.
    auto* failure = openMessageBox();
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->getName(), "Cannot save the QUB");
    answerMessageBox("OK");
    EXPECT_TRUE(saved.empty());
}

} // namespace
} // namespace bt6::ui::qubedit
