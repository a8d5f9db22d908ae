/*
 * Checks that answers and closes reach the overlay they were meant for and leave a newer one
 * alone. The fixture puts an OverlayHost on a 640 by 320 stage, and its helpers open a blank panel
 * or a prompt whose hooks append to one shared event list. Tests click, press keys or close, then
 * compare that list in order. Deferred callbacks take effect when the message loop runs, so the
 * order of showing, calling and pumpPending() is what several tests are about. The notice tests
 * work on the widget itself, without the host.
 */
#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"
#include "ui/widgets/overlay/EditorNotice6.h"
#include "ui/widgets/overlay/OverlayHost.h"
#include "ui/widgets/overlay/RedetectConfirmPrompt.h"
#include "ui/widgets/overlay/UnsavedLoadPrompt.h"

#include <gmock/gmock.h>

namespace bt6::ui::shell {
namespace {

using namespace test;
using testing::ElementsAre;

class Overlays : public testing::Test {
protected:
    Overlays()
    {
        stage.addChildComponent(*host);
        host->setBounds(stage.getLocalBounds());
    }

    void showBlankPanel() { host->showPanel(std::make_unique<juce::Component>(), nullptr, OverlayKind::Panel); }

    void askToRedetect()
    {
        const auto onAnswer = [this](bool confirmed) { events.push_back(confirmed ? "confirmed" : "declined"); };
        host->showCard(std::make_unique<RedetectConfirmPrompt>(RedetectConfirmPrompt::Hooks{
                           "The hits you added by hand will be cleared. The sounds you picked and your other changes to "
                           "hits stay.",
                           host->deferredAnswer(OverlayKind::Redetect, onAnswer), [this] { events.push_back("dismissed"); }}),
                       OverlayKind::Redetect);
    }

    void askToSave(bool needsName)
    {
        const auto onAnswer = [this](unsavedload::Answer answer, const std::string& name) {
            events.push_back(std::to_string(static_cast<int>(answer)) + ":" + name);
        };
        host->showCard(std::make_unique<UnsavedLoadPrompt>(UnsavedLoadPrompt::Hooks{
                           "Save changes to Maple Snare?", needsName, "Maple Snare", onAnswer, [this] { events.push_back("closed"); }}),
                       OverlayKind::UnsavedLoad);
    }

    // Declaration order matters here: members are destroyed in reverse, so the host and its
    // prompts go before the event list, stage and undo host that they use.
    std::vector<std::string> events;
    Stage stage{640, 320};
    UndoHost undoHost;
    std::unique_ptr<OverlayHost> host = std::make_unique<OverlayHost>(undoHost);
};

TEST_F(Overlays, ALateCloseSparesANewerOverlayAndADeadHost)
{
    // Taken before any overlay exists. The first call comes while one panel is open, and a second
    // panel replaces it before the loop runs, so the pending close must find its target gone.
    const auto close = host->deferredClose();
    showBlankPanel();
    close();
    EXPECT_TRUE(host->isOpen());
    showBlankPanel();
    pumpPending();
    EXPECT_TRUE(host->isOpen());

    // The same callback closes the current panel this time, so its target is settled when it is
    // called, not when it was made.
    close();
    pumpPending();
    EXPECT_FALSE(host->isOpen() || host->isVisible());

    // One call is still pending when the host is destroyed and another comes afterwards. Both must
    // do nothing, and the test passes by not crashing.
    close();
    host.reset();
    close();
    pumpPending();
}

TEST_F(Overlays, APromptIsAnsweredOnceOrDismissed)
{
    askToRedetect();
    saveSnapshot(stage, "prompt-redetect", 2.0f);
    clickOnScreen(control(stage, "RE-DETECT"));
    EXPECT_FALSE(host->isOpen());

    askToRedetect();
    // Return with Shift held is left unhandled and adds no event. Plain Return on the same card
    // then gives "declined", so the key picks the answer that clears nothing.
    EXPECT_FALSE(pressKey(*host->card(), juce::KeyPress::returnKey, shiftKey));
    pressKey(*host->card(), juce::KeyPress::returnKey);

    askToRedetect();
    click(*host, {5, 5});
    EXPECT_THAT(events, ElementsAre("confirmed", "declined", "dismissed"));
}

TEST_F(Overlays, AnAnswerIsDroppedOnceItsCardHasBeenReplaced)
{
    askToRedetect();
    // Calls the handler directly so that the answer is still waiting when the panel replaces the
    // card. Running the message loop in between would deliver it first.
    control<juce::Button>(stage, "RE-DETECT").onClick();
    showBlankPanel();
    pumpPending();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(host->overlayKind(), OverlayKind::Panel);
}

TEST_F(Overlays, SavingAsksForALegalNameWhenTheSetNeedsOne)
{
    // The hook doesn't close the card, so CANCEL can still be clicked after DON'T SAVE. It adds
    // nothing to the list, because the prompt has already given its answer "1:".
    askToSave(false);
    click(control(stage, "DON'T SAVE"));
    click(control(stage, "CANCEL"));

    // With a name needed, SAVE gives no answer yet but leads to the name field.
    askToSave(true);
    click(control(stage, "SAVE"));
    saveSnapshot(stage, "prompt-save", 2.0f);
    EXPECT_EQ(host->card()->getBounds(), juce::Rectangle(90, 70, 460, 180));
    // ".qub" has no name left without its ending and is refused. The second text loses its outer
    // spaces, slash, colon and ending and answers "My Kit". "Again" comes after that answer and is
    // ignored.
    for (const auto* typed : {".qub", "  My/ Kit:.QUB ", "Again"})
        typeInto(control<juce::TextEditor>(stage, "Save as"), typed);

    askToSave(true);
    host->closeOverlay();
    EXPECT_THAT(events, ElementsAre("1:", "0:My Kit", "closed"));
}

TEST_F(Overlays, ANoticeOffersOkOrItsOwnTwoButtons)
{
    EditorNotice6 notice("Kit is not available here", "Kit mode needs the whole track. Use Drum mode in this host.",
                         [&] { events.push_back("primary"); });
    stage.show(notice);
    clickOnScreen(control(stage, "OK"));
    EXPECT_EQ(findControl(stage, "LATER"), nullptr);

    notice.setButtons("RETRY", "NOT NOW", [&] { events.push_back("secondary"); });
    saveSnapshot(stage, "notice", 2.0f);
    clickOnScreen(control(stage, "NOT NOW"));
    EXPECT_THAT(events, ElementsAre("primary", "secondary"));
}

// A body a little wider than the card wraps in the font it has rather than being narrowed onto one line.
TEST(EditorNotice, WrapsABodyThatOneLineCannotHoldAtFullWidth)
{
    // Counts text lines in a rendered notice by scanning pixel rows. A line starts where a row
    // with bright pixels follows one without, so rows of dark, bright, bright, dark, bright count
    // as 2.
    const auto linesOfBody = [](const juce::String& body) {
        EditorNotice6 notice("Part of that file is missing", body, {});
        notice.setBounds(0, 0, 800, 600);
        const auto image = notice.createComponentSnapshot(notice.getLocalBounds(), false, 1.0f);
        int lines = 0;
        bool inLine = false;
        // The scanned area has to hold the body alone, since bright pixels of a title or button
        // would count as further lines.
        for (int y = 228; y < 362; ++y) {
            bool ink = false;
            for (int x = 200; x < 600 && !ink; ++x)
                ink = image.getPixelAt(x, y).getBrightness() > 0.45f;
            lines += ink && !inLine;
            inLine = ink;
        }
        return lines;
    };
    EXPECT_EQ(linesOfBody("empty.wav has no audio in it."), 1);
    EXPECT_EQ(linesOfBody("trunc.wav is shorter than its header says. It holds 3.8 s of audio, and that is what was "
                          "loaded."),
              2);
    // A long path with no spaces in it is broken where it must be and shown whole, in a narrowed font.
    EXPECT_EQ(linesOfBody("Could not write to /home/" + juce::String::repeatedString("x", 296) +
                          ".wav (its name is longer than 245 bytes)."),
              7);
}

} // namespace
} // namespace bt6::ui::shell
