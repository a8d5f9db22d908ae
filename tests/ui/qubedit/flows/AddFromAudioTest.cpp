/*
 * Feeds audio into the whole QubEditOverlay by file, by drop and by live capture, and checks how
 * many samples result and how many undo steps they take. Prompts are answered on the spot and
 * logged, the file chooser returns a path set by the test, and PlayingInput hands out the
 * fixture's audio as the live input. The capture and the auto-sort are driven by hand, by ticking
 * and then waiting for the scan or worker, so no timers are needed. Undo history is cleared during
 * set-up, which leaves the tests' own steps as the ones they find.
 */
#include "drums/Sets.h"
#include "drums/Track.h"
#include "import/AudioFileReader.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "support/gui/DiskAudioFiles.h"
#include "ui/qubedit/QubEditOverlay.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

using testing::ElementsAre;

// Logs the prompt and answers with the last choice before ask returns, so a flow runs through
// without a message loop. Prompts with content are swallowed and their callback is not called.
struct TellingPrompts : OverlayPrompts {
    std::vector<std::string>* told;
    explicit TellingPrompts(std::vector<std::string>& log) : told(&log) {}
    void ask(Look, const std::string& title, const std::string& message, const std::vector<std::string>&,
             std::function<void(Answer)> answered) override
    {
        told->push_back(title + ": " + message);
        if (answered)
            answered(Answer::Last);
    }
    void askWithContent(const std::string&, const std::string&, std::unique_ptr<juce::Component>,
                        std::function<void(Answer, juce::Component&)>) override
    {}
};

// Declared ahead because the input refers to the fixture. For the same reason arm and drain are
// defined after the fixture, where its members are known.
struct AddingAudio;

/// The track's input plays `playing` in blocks of 9600 samples and records each arming.
struct PlayingInput final : LiveInput {
    explicit PlayingInput(AddingAudio& owner) : test(owner) {}
    void arm(bool on) override;
    void drain(std::vector<float>& out) override;
    AddingAudio& test;
};

struct AddingAudio : testing::Test {
    std::vector<std::string> told;
    std::vector<bool> armed;
    std::vector<float> playing;
    std::size_t played = 0;
    std::shared_ptr<test::DiskAudioFiles> files = std::make_shared<test::DiskAudioFiles>();
    // Declared last so that it is destroyed first: closing during a capture still writes to the
    // armed log.
    std::unique_ptr<QubEditOverlay> overlay;

    void SetUp() override
    {
        QubEditDeps deps;
        deps.sampleRate = 48000.0;
        deps.audioFiles = files;
        deps.liveInput = std::make_shared<PlayingInput>(*this);
        overlay = std::make_unique<QubEditOverlay>(std::move(deps), std::make_unique<TellingPrompts>(told));
        overlay->setBounds(0, 0, 1100, 700);
        // Removes anything that building the overlay recorded, so undo descriptions and undo calls
        // in the tests refer to their own edits.
        overlay->undoManager().clearUndoHistory();
    }

    static drums::Track snares(int count)
    {
        return drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare, .force = 0.6f}, count, 0.6), 48000);
    }

    std::size_t samples() const { return overlay->model().liveSampleCount; }
};

void PlayingInput::arm(bool on)
{
    test.armed.push_back(on);
}

void PlayingInput::drain(std::vector<float>& out)
{
    // The template argument is spelled out because 9600 is an int and the remainder a size_t. At
    // the end of the audio the count is 0 and nothing is appended.
    const std::size_t count = std::min<std::size_t>(9600, test.playing.size() - test.played);
    out.insert(out.end(), test.playing.begin() + static_cast<std::ptrdiff_t>(test.played),
               test.playing.begin() + static_cast<std::ptrdiff_t>(test.played + count));
    test.played += count;
}

TEST_F(AddingAudio, AFileOfFourHitsIsOneStepAndTheSameFileAgainIsNoticed)
{
    files->chosen = drums::writeWav(test::scratchPath("Snare Hits.wav"), snares(4).mix, 48000);
    EXPECT_NE(test::findControl(*overlay, "ADD FROM AUDIO"), nullptr);
    overlay->addFromAudio().addFromFile();
    EXPECT_EQ(samples(), 4u);
    EXPECT_EQ(overlay->undoManager().getUndoDescription(), "Add sample");
    // The refused second attempt must not leave an undo step either, or the single undo below
    // would not bring the count to 0.
    overlay->addFromAudio().addFromFile();
    EXPECT_EQ(samples(), 4u);
    EXPECT_THAT(told,
                ElementsAre("Already in this QUB: Snare Hits.wav is already in this QUB, so it was not added again."));
    overlay->undoManager().undo();
    EXPECT_EQ(samples(), 0u) << "one undo takes all four back";
}

TEST_F(AddingAudio, FilesDroppedOnTheEditorGoInAsOneStepUnlessASampleIsBeingEdited)
{
    const auto oneHit = [](float force) {
        return drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare, .force = force}, 1, 0.6), 48000).mix;
    };
    juce::StringArray dropped;
    // The first entry fixes the pair type, which lets the others be bare braces. The different
    // forces give three recordings that aren't copies of one another.
    for (const auto& [name, force] : {std::pair{"Drop A.wav", 0.4f}, {"Drop B.wav", 0.6f}, {"Drop C.wav", 0.8f}})
        dropped.add(drums::writeWav(test::scratchPath(name), oneHit(force), 48000));
    ASSERT_TRUE(overlay->acceptsDrops());
    EXPECT_EQ(overlay->addDroppedFiles(dropped), 3);
    EXPECT_EQ(samples(), 3u);
    EXPECT_EQ(overlay->undoManager().getUndoDescription(), "Add samples");
    overlay->undoManager().undo();
    EXPECT_EQ(samples(), 0u) << "one undo takes all three files back";

    // Brings the three samples back, since one is needed to open the sample editor on.
    overlay->undoManager().redo();
    overlay->openSampleEditor(overlay->model().samples.front().uid);
    ASSERT_NE(overlay->sampleEditor(), nullptr);
    EXPECT_FALSE(overlay->acceptsDrops());
    // The file really exists, so the result of 0 comes from the open sample editor and not from a
    // failed read.
    EXPECT_EQ(overlay->addDroppedFiles({drums::writeWav(test::scratchPath("Drop D.wav"), oneHit(1.0f), 48000)}), 0);
    EXPECT_EQ(samples(), 3u);
}

TEST_F(AddingAudio, LiveCaptureNamesHitsAfterTheSetAndClosingDisarmsIt)
{
    playing = snares(3).mix;
    overlay->addFromAudio().startLiveCapture();
    ASSERT_NE(overlay->addFromAudio().listeningBox(), nullptr);
    // Waiting for the scan after every tick makes the result independent of how fast the scanning
    // runs.
    while (played < playing.size()) {
        overlay->addFromAudio().captureTick();
        overlay->addFromAudio().capture().finishScan();
    }
    overlay->addFromAudio().stopLiveCapture();
    // Stopping doesn't end the capture at once. The remaining hits come in through these ticks,
    // and the listening box is gone once it is no longer active.
    while (overlay->addFromAudio().capture().active()) {
        overlay->addFromAudio().captureTick();
        overlay->addFromAudio().capture().finishScan();
    }
    EXPECT_EQ(samples(), 3u);
    EXPECT_EQ(overlay->addFromAudio().listeningBox(), nullptr);
    EXPECT_THAT(armed, ElementsAre(true, false));

    // Clears the log and rewinds the audio, so the second capture is judged on its own. It is cut
    // off after one tick without a stop, which leaves the disarming to the overlay's destruction.
    armed.clear();
    played = 0;
    overlay->addFromAudio().startLiveCapture();
    overlay->addFromAudio().captureTick();
    overlay.reset();
    EXPECT_THAT(armed, ElementsAre(true, false)) << "closing the editor mid-capture disarms the ring";
}

} // namespace
} // namespace bt6::ui::qubedit

namespace bt6::ui::qubedit {
namespace {

TEST_F(AddingAudio, AutoSortPutsTheHitsOfAFileInLevelOrder)
{
    auto notes = drums::crescendo({.drum = drums::Drum::Snare, .force = 1.0f}, 6, 0.6, 0.0f);
    std::reverse(notes.begin(), notes.end());
    // Reversing the notes also reversed their times, so they are set anew to 0.25 s, 0.85 s and so
    // on up to 3.25 s. The file now plays the loudest hit first.
    for (std::size_t i = 0; i < notes.size(); ++i)
        notes[i].seconds = 0.25 + 0.6 * static_cast<double>(i);
    files->chosen = drums::writeWav(test::scratchPath("Falling.wav"), drums::renderTrack(notes, 48000).mix, 48000);
    overlay->addFromAudio().addFromFile();
    ASSERT_EQ(samples(), 6u);
    test::click(test::control(*overlay, "AUTO-SORT"));
    // The analysis runs on a worker. Polling after it has finished applies the result here, in
    // place of the editor's own polling.
    overlay->autoSort().waitForWorker();
    overlay->autoSort().pollHitAnalysis();
    auto& model = overlay->model();
    std::vector<int> bands; // loudest first, as the file plays them
    for (const auto& sample : model.samples)
        bands.push_back(model.bandIndexOf(sample.bandId));
    // Read from back to front the bands must not fall, so the louder hits at the start sit in the
    // same band or a higher one. The next check rules out that all of them landed in one band.
    EXPECT_TRUE(std::is_sorted(bands.rbegin(), bands.rend())) << testing::PrintToString(bands);
    EXPECT_NE(bands.front(), bands.back());
}

} // namespace
} // namespace bt6::ui::qubedit
