/*
 * Drives the sample editor as its host and user would: through its hooks, prompts, keys, menu and
 * waveform. A test opens an editor on a synthetic tone, commits changed states to the editor's own
 * history, then applies or closes and looks at what the hooks recorded. The baseline decides
 * whether closing has to ask, and a successful apply moves it to the current state. Prompts answer
 * within the call and time comes from a variable, so nothing waits. Later tests read the drawn
 * waveform from snapshots and check the exact wording of the readouts.
 */
#include "ui/qubedit/sample/SampleEditor.h"
#include "core/Utf8.h"
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "ui/qubedit/flows/OverlayPrompts.h"
#include "ui/qubedit/sample/SampleEditorText.h"
#include "ui/qubedit/sample/SampleEditorWave.h"
#include "ui/widgets/theme/Theme.h"

#include <gmock/gmock.h>

#include <cmath>

namespace bt6::ui::qubedit {
namespace {

using testing::ElementsAre;

/// Answers every question with the next scripted answer and keeps what it was asked.
struct ScriptedPrompts : OverlayPrompts {
    std::vector<std::string> asked;
    std::vector<Answer> answers;

    // The answer is delivered before ask returns, so a test has to script it before calling
    // requestClose and can check the outcome right afterwards.
    void ask(Look, const std::string& title, const std::string& message, const std::vector<std::string>&,
             std::function<void(Answer)> answered) override
    {
        asked.push_back(title + ": " + message);
        // With nothing scripted the last button is chosen, which is cancel in the closing
        // question.
        const Answer answer = answers.empty() ? Answer::Last : answers.front();
        // Removed before the callback runs, because the callback may ask again and must then get
        // the next answer, not the same one.
        if (!answers.empty())
            answers.erase(answers.begin());
        if (answered)
            answered(answer);
    }
    // Drops the question and does not run the callback, so a flow that waits for this answer goes
    // no further.
    void askWithContent(const std::string&, const std::string&, std::unique_ptr<juce::Component>,
                        std::function<void(Answer, juce::Component&)>) override
    {}
};

// One call of the apply hook. Empty audio means that only the trim changed.
struct Applied {
    std::vector<float> audio;
    std::int64_t start = 0, end = 0;
};

/// A sample editor over a decaying stereo tone with scripted hooks and a clock that the test moves.
struct Editing : testing::Test {
    ScriptedPrompts prompts;
    std::vector<Applied> applied;
    // Read when the apply hook runs, so a test may change the outcome while the editor is open.
    bool accept = true;
    std::string refusal;
    int closes = 0;
    int plays = 0;
    double clock = 1000.0;
    // Declared last and therefore destroyed first, while the prompts and the lists that its hooks
    // refer to still exist.
    std::unique_ptr<SampleEditor> editor;

    // The channel number shifts the phase, so the channels differ. The result depends only on the
    // arguments, which lets a test compute it again and compare.
    static std::vector<float> tone(int frames, int channels)
    {
        std::vector<float> audio;
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                audio.push_back(0.5f * std::exp(-f / 4000.0f) * std::sin(0.05f * f + c));
        return audio;
    }

    // Replaces any editor already open but keeps the recorded calls and counters. A trimEnd of 0
    // stands for the end of the audio.
    void open(std::int64_t trimStart = 0, std::int64_t trimEnd = 0, int channels = 2, int frames = 12000)
    {
        SampleEditorDeps deps;
        deps.name = "Snare 3";
        deps.bandName = "Hard";
        deps.audio = tone(frames, channels);
        deps.numChannels = channels;
        deps.sampleRate = 48000;
        deps.bitsPerSample = 24;
        deps.trimStart = trimStart;
        deps.trimEnd = trimEnd;
        deps.play = [this](std::span<const float>, int, int) { ++plays; };
        deps.stop = [] {};
        deps.apply = [this](std::vector<float> audio, int, int, std::int64_t start, std::int64_t end,
                            std::string& reason) {
            applied.push_back({std::move(audio), start, end});
            // The reason is filled in even when the edit is accepted, and left empty unless a test
            // sets one.
            reason = refusal;
            return accept;
        };
        deps.close = [this] { ++closes; };
        deps.prompts = &prompts;
        deps.clockMs = [this] { return clock; };
        editor = std::make_unique<SampleEditor>(std::move(deps));
        // Zoom limits and hit positions depend on the waveform's width, so the editor needs a real
        // size before it is used.
        editor->setBounds(0, 0, 1200, 600);
    }

    // Starts from the current state, so earlier edits such as fades are kept and only the bounds
    // change, as one undo step.
    void trimTo(std::int64_t start, std::int64_t end)
    {
        SampleEditor::State next = editor->state();
        next.start = start;
        next.end = end;
        editor->commitState(next, "Trim");
    }
};

TEST_F(Editing, OpensOnTheSamplesTrimWithinItsAudio)
{
    open(0, 0);
    EXPECT_EQ(editor->state().start, 0);
    EXPECT_EQ(editor->state().end, 12000) << "no end is the whole sample";
    open(20000, 5000);
    EXPECT_EQ(editor->state().start, 4999) << "one frame before the end";
    EXPECT_EQ(editor->state().end, 5000);
    // 12000 frames at 48 kHz are 250 ms: the line gives the length of the whole audio, not of the
    // trim.
    EXPECT_EQ(editor->formatText(), core::utf8("48 kHz  \xC2\xB7  24-bit  \xC2\xB7  stereo  \xC2\xB7  250.0 ms  "
                                               "\xC2\xB7  Hard"));
    EXPECT_EQ(editor->getTitle(), "Sample editor");
    EXPECT_NE(test::findControl(*editor, "Waveform"), nullptr);
}

TEST_F(Editing, EveryChangeIsOneStepOfItsOwnHistory)
{
    open();
    SampleEditor::State next = editor->state();
    next.fadeInMs = 3000.0;
    editor->commitState(next, "Edit sample");
    EXPECT_EQ(editor->state().fadeInMs, 2000.0) << "fades stop at 2 s";
    editor->commitState(editor->state(), "Edit sample");
    // The one action counted is the fade. Were equal states recorded too, undo would seem to do
    // nothing at times.
    EXPECT_EQ(editor->undoHistory().getNumActionsInCurrentTransaction(), 1) << "an unchanged state is no step";
    trimTo(100, 9000);
    EXPECT_EQ(editor->undoHistory().getUndoDescription(), "Trim");
    EXPECT_TRUE(test::pressKey(*editor, 'Z', juce::ModifierKeys::commandModifier));
    EXPECT_EQ(editor->state().start, 0);
    EXPECT_TRUE(test::pressKey(*editor, 'Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(editor->state().start, 100);
    EXPECT_TRUE(test::pressKey(*editor, juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier));
    // 10 ms at 48 kHz are 480 frames, so the start moves from 100 to 580.
    EXPECT_EQ(editor->state().start, 580) << "shift nudges by 10 ms";
    EXPECT_EQ(editor->undoHistory().getUndoDescription(), "Nudge");

    // The two menu entries are chosen one after the other. The second replaces the channel mode,
    // because the state holds a single mode and not a sum of both.
    editor->processMenuChosen(3);
    editor->processMenuChosen(4);
    EXPECT_EQ(editor->state().channelMode, 2) << "mono straight from swapped";
    EXPECT_EQ(editor->undoHistory().getUndoDescription(), "Sum to mono");
}

// X11 hands Ctrl+Z over as the key 'z' with the control character 0x1A as its text, and Ctrl+Shift+Z as 'Z'.
TEST_F(Editing, UndoesAndRedoesFromTheKeysAsLinuxDeliversThem)
{
    open();
    trimTo(100, 9000);
    constexpr juce::juce_wchar controlZ = 0x1A;
    const auto command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;
    // Calls the handler directly with key, modifiers and text set apart. A match on the text
    // character would fail here, since it is 0x1A for both undo and redo.
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('z', command, controlZ)));
    EXPECT_EQ(editor->state().start, 0);
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('Z', command | shift, controlZ)));
    EXPECT_EQ(editor->state().start, 100);
}

TEST_F(Editing, ATrimOnlyApplyHandsOverNoAudio)
{
    open();
    trimTo(100, 9000);
    // The first answer applies the edit. The editor closes only after the hook has accepted it.
    prompts.answers = {OverlayPrompts::Answer::First};
    editor->requestClose();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied[0].audio.empty());
    EXPECT_EQ(applied[0].start, 100);
    EXPECT_EQ(applied[0].end, 9000);
    EXPECT_EQ(closes, 1);
    EXPECT_THAT(prompts.asked,
                ElementsAre("Sample changed: Apply the changes to \"Snare 3\"? (Undo in the qub editor can still "
                            "take them back.)"));
}

TEST_F(Editing, ANormalisedApplyRendersTheWholeSample)
{
    open();
    trimTo(2000, 6000);
    editor->commitState(
        [&] {
            auto s = editor->state();
            s.normalize = 1;
            return s;
        }(),
        "Normalize");
    ASSERT_TRUE(editor->applyEdit());
    ASSERT_EQ(applied.size(), 1u);
    const std::vector<float>& audio = applied[0].audio;
    // Normalising changes samples, so the audio is handed over in full: 12000 frames of two
    // channels, not just the 4000 frames of the region.
    ASSERT_EQ(audio.size(), 24000u);
    float peak = 0.0f;
    // Indices count interleaved samples, hence the factor 2 on both frame bounds.
    for (std::size_t i = 2000 * 2; i < 6000 * 2; ++i)
        peak = std::max(peak, std::fabs(audio[i]));
    EXPECT_NEAR(20.0 * std::log10(peak), -0.3, 1e-4);
    EXPECT_EQ(audio[0], Editing::tone(1, 2)[0]) << "outside the region untouched";
    // After this the edit no longer counts as unsaved, and closing would not ask.
    EXPECT_EQ(editor->baseline(), editor->state());
}

TEST_F(Editing, ARefusedApplyKeepsTheEditorOpenAndSaysWhy)
{
    open();
    trimTo(100, 9000);
    accept = false;
    refusal = "The sample is no longer in the set.";
    // Only the first question is scripted. The refusal raises a second one, which takes the
    // default last answer.
    prompts.answers = {OverlayPrompts::Answer::First};
    editor->requestClose();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(prompts.asked.back(),
              "Sample changed: The edit could not be applied. The sample is no longer in the set.");
    EXPECT_NE(editor->baseline(), editor->state()) << "the edit is still there to apply";

    // The hook still returns false, but without a reason. That is taken as nothing to change
    // rather than as an error, so no message holds the editor open.
    refusal.clear();
    prompts.answers = {OverlayPrompts::Answer::First};
    editor->requestClose();
    EXPECT_EQ(closes, 1) << "an apply that changes nothing still closes";
}

TEST_F(Editing, ClosingAsksOnlyWhenTheStateDiffers)
{
    open();
    trimTo(100, 9000);
    // Undo brings the state back to the baseline. The comparison is between states, so a history
    // with steps in it does not make the editor ask.
    EXPECT_TRUE(test::pressKey(*editor, 'Z', juce::ModifierKeys::commandModifier));
    editor->requestClose();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(closes, 1);
    // The close hook only counts, so the same editor lives on and can be edited and closed again.
    trimTo(100, 9000);
    prompts.answers = {OverlayPrompts::Answer::Last};
    editor->requestClose();
    EXPECT_EQ(closes, 1) << "cancel stays";
    prompts.answers = {OverlayPrompts::Answer::Second};
    editor->requestClose();
    EXPECT_EQ(closes, 2) << "discard closes";
    EXPECT_TRUE(applied.empty());
}

TEST_F(Editing, AHeldSpaceTogglesPlaybackOnce)
{
    open();
    EXPECT_TRUE(test::pressKey(*editor, juce::KeyPress::spaceKey));
    EXPECT_TRUE(editor->isPlaying());
    // Presses 30 ms apart count as one held key: they are consumed, hence true, but do not toggle.
    // After a gap of 200 ms a press counts as new and stops playback.
    for (int i = 0; i < 5; ++i) {
        clock += 30.0;
        EXPECT_TRUE(test::pressKey(*editor, juce::KeyPress::spaceKey));
    }
    EXPECT_TRUE(editor->isPlaying()) << "key repeat";
    clock += 200.0;
    EXPECT_TRUE(test::pressKey(*editor, juce::KeyPress::spaceKey));
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(plays, 1);
    EXPECT_FALSE(test::pressKey(*editor, '[')) << "no playhead while stopped";
}

TEST_F(Editing, TheViewNeverShowsFewerThanSixteenFrames)
{
    open();
    editor->setView(-50.0, 3.0);
    EXPECT_EQ(editor->viewStart(), 0.0);
    EXPECT_GE(editor->viewLength(), 16.0);
    editor->setView(0.0, 1e9);
    EXPECT_EQ(editor->viewLength(), 12000.0);
    trimTo(1000, 2000);
    editor->zoomToTrim();
    // The trim of 1000 frames gets a margin of 40 frames, 4 % of its length, on both sides: 1000 -
    // 40 = 960, and 1000 + 80 = 1080.
    EXPECT_DOUBLE_EQ(editor->viewStart(), 960.0);
    EXPECT_DOUBLE_EQ(editor->viewLength(), 1080.0);
}

TEST_F(Editing, TheRulerAtAnEdgeGrabsTheFadeTabAndBelowItTheEdge)
{
    open(3000, 9000);
    editor->setView(0.0, 12000.0);
    auto* wave = test::findControl<SampleEditor::Wave>(*editor, "Waveform");
    ASSERT_NE(wave, nullptr);
    // With the whole sample in view, frame 3000 of 12000 lies at a quarter of the width.
    const float startX = 3000.0f / 12000.0f * static_cast<float>(wave->getWidth());
    EXPECT_EQ(wave->targetAt({startX, 10.0f}), SampleEditor::Wave::FadeInTab);
    // The edge can be grabbed a few pixels beside its line, so 3 pixels off still hits it and 40
    // do not.
    EXPECT_EQ(wave->targetAt({startX + 3.0f, 100.0f}), SampleEditor::Wave::TrimStart);
    EXPECT_EQ(wave->targetAt({startX + 40.0f, 100.0f}), SampleEditor::Wave::Empty);
}

/// A picture of the editor, read in its waveform's first channel, which fills the upper half of the plot below the
/// ruler.
struct WavePicture {
    juce::Image image;
    juce::Rectangle<int> wave; ///< in the picture

    static constexpr int labelBottom = 38; ///< below the channel's letter, from the top of the waveform

    // Compares red, green and blue separately, as smoothed edges and blending shift drawn colours
    // slightly.
    static bool near(juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
               std::abs(a.getBlue() - b.getBlue()) <= tolerance;
    }
    int top() const { return wave.getY() + SampleEditor::Wave::rulerHeight + 1; }
    int bottom() const { return wave.getY() + wave.getHeight() / 2 + 6; }
    // Maps a frame to a picture column by its share of the view. The result is not limited to the
    // waveform, so the frame should lie in view.
    int xOfFrame(double frame, double viewStart, double viewLength) const
    {
        return wave.getX() + juce::roundToInt((frame - viewStart) / viewLength * wave.getWidth());
    }

    /// The highest and the lowest row drawn over the background in the columns, from `fromY` down.
    juce::Range<int> inked(int fromX, int toX, int fromY) const
    {
        // Both bounds start at the opposite end, so the first inked pixel sets them. With no ink
        // the result is an empty range at the bottom, of length 0.
        int highest = bottom(), lowest = fromY;
        for (int x = fromX; x < toX; ++x) {
            // Taken anew in each column, since the background may differ along the waveform. This
            // relies on the top row being free of ink, which is why callers start below it.
            const auto background = image.getPixelAt(x, top());
            for (int y = fromY; y < bottom(); ++y)
                if (!near(image.getPixelAt(x, y), background, 12)) {
                    highest = std::min(highest, y);
                    lowest = std::max(lowest, y);
                }
        }
        // The end is exclusive, one past the lowest inked row, so the length counts rows.
        return {highest, std::max(highest, lowest + 1)};
    }

    bool shows(juce::Colour colour, int fromX, int toX) const
    {
        for (int x = fromX; x < toX; ++x)
            for (int y = top(); y < bottom(); ++y)
                if (near(image.getPixelAt(x, y), colour, 24))
                    return true;
        return false;
    }
};

TEST_F(Editing, WaveformsLookRightZoomedOutAndAtSixteenFrames)
{
    open(1500, 10500);
    SampleEditor::State shaped = editor->state();
    // At 48 kHz the fades last 960 and 2880 frames and cover 1500 to 2460 and 7620 to 10500.
    // Frames 3200 and 6000, measured below, lie between them and show the plain gain.
    shaped.fadeInMs = 20.0;
    shaped.fadeOutMs = 60.0;
    shaped.gainDb = 12.0; // the loudest part clips
    editor->commitState(shaped, "Edit sample");
    editor->setView(0.0, 12000.0);
    const auto* wave = test::findControl(*editor, "Waveform");
    ASSERT_NE(wave, nullptr);
    const WavePicture wide{test::saveSnapshot(*editor, "sample-editor-zoomed-out"),
                           editor->getLocalArea(wave, wave->getLocalBounds())};
    EXPECT_NE(editor->statisticsText().indexOf("CLIPS"), -1);

    // Sixteen columns about a frame span more than a period of the tone, so their height is twice its envelope,
    // 0.5 exp(-frame / 4000), times the gain inside the trim (12 dB, 3.98) and times 1 outside it.
    const auto columns = [&](double frame) {
        const int x = wide.xOfFrame(frame, 0.0, 12000.0);
        return std::pair{x - 8, x + 8};
    };
    const auto heightAt = [&](double frame) {
        const auto [from, to] = columns(frame);
        return static_cast<double>(wide.inked(from, to, wide.top() + 1).getLength());
    };
    const double gain = juce::Decibels::decibelsToGain(12.0);
    const double steady = heightAt(3200);
    // The checks below are ratios to this height. Over 100 rows, a rounding error of one row stays
    // under 1 %.
    ASSERT_GT(steady, 100.0);
    // The decay over 2800 frames is exp(-0.7), about 0.50.
    EXPECT_NEAR(heightAt(6000) / steady, std::exp(-2800.0 / 4000.0), 0.04) << "the decay, gained";
    // 2450 frames earlier the tone is 1.85 times as strong but lacks the gain of 3.98, which
    // leaves about 0.46.
    EXPECT_NEAR(heightAt(750) / steady, std::exp(2450.0 / 4000.0) / gain, 0.04) << "before the trim, not gained";
    EXPECT_NEAR(heightAt(11200) / steady, std::exp(-8000.0 / 4000.0) / gain, 0.02) << "after the trim, not gained";
    EXPECT_LT(heightAt(1600) / steady, 0.1) << "the fade-in starts from silence";

    // The gained tone passes full scale up to frame 2756, and each clipped column is marked.
    const auto markedAt = [&](double frame) {
        const auto [from, to] = columns(frame);
        return wide.shows(themeColour(ThemeColour::danger), from, to);
    };
    // With the gain the envelope is 1.99 * exp(-frame / 4000): about 1.04 at frame 2600, above
    // full scale, and 0.89 at 3200.
    EXPECT_TRUE(markedAt(2600));
    EXPECT_FALSE(markedAt(3200));

    editor->setView(1496.0, 1.0);
    // One frame was asked for. The limit is 16 frames or one frame for every 8 pixels of width,
    // whichever is longer.
    EXPECT_EQ(editor->viewLength(), std::max(16.0, wave->getWidth() / 8.0)) << "the closest view";
    // Only the view has changed since the first picture, so the waveform's place in it can be
    // reused.
    const WavePicture close{test::saveSnapshot(*editor, "sample-editor-closest"), wide.wave};
    // Inside the trim the fade-in holds the first frames at the centre; the four frames before it sit at their own
    // values, the lowest (frame 1496) at 0.19 of full scale below it.
    const int trimX = close.xOfFrame(1500.0, 1496.0, editor->viewLength());
    const int faded = close.xOfFrame(1520.0, 1496.0, editor->viewLength());
    // Starts a few columns off the trim edge, so that its line is not taken for ink, and below the
    // channel's letter for the same reason.
    const auto inside = close.inked(trimX + 4, faded, close.wave.getY() + WavePicture::labelBottom);
    const auto before = close.inked(close.wave.getX() + 1, trimX - 3, close.wave.getY() + WavePicture::labelBottom);
    EXPECT_LE(inside.getLength(), 6) << "one row of points";
    // Derives the rows for an amplitude of 1 from the first picture: the height at frame 3200 is
    // twice the envelope times the gain, 2 * 0.225 * 3.98 = 1.79 full scales.
    const double fullScale = steady / (2.0 * 0.5 * std::exp(-3200.0 / 4000.0) * gain);
    // The sample at frame 1496 is negative, and the minus sign turns it into a distance downwards,
    // since rows grow towards the bottom.
    const double rawBelow = -0.5 * std::exp(-1496.0 / 4000.0) * std::sin(0.05 * 1496.0);
    const double centre = inside.getStart() + inside.getLength() / 2.0;
    // The range ends one row past the ink, so 1 is taken off to get the lowest drawn row.
    EXPECT_NEAR(before.getEnd() - 1 - centre, rawBelow * fullScale, 0.2 * rawBelow * fullScale);
}

TEST(SampleEditorText, ReadoutsAreWordedExactly)
{
    SampleEditState state;
    state.start = 480;
    state.end = 960;
    state.reverse = 1;
    state.channelMode = 2;
    // The measured values are multiplied by the gain of 2: the peak becomes 1.6, which is +4.1 dB
    // and clips, and the RMS 0.5, which is -6.0 dB.
    const std::string line = SampleEditorText::statisticsLine(state, 48000, {0.8f, 0.25}, 2.0);
    // The literal is split after \x92 because a hex escape takes in all hex digits that follow,
    // and the 6 would become part of it.
    EXPECT_EQ(line, "START 10.0 ms   END 20.0 ms   LENGTH 10.0 ms (480 smp)   PEAK +4.1 dB   RMS \xE2\x88\x92"
                    "6.0 dB   CLIPS   REVERSED \xC2\xB7 MONO");
    EXPECT_EQ(SampleEditorText::db(1.0), "+0.0 dB");
    // A factor of 0 has no finite level and is written as minus infinity.
    EXPECT_EQ(SampleEditorText::db(0.0), "\xE2\x88\x92\xE2\x88\x9E dB");
    EXPECT_EQ(SampleEditorText::thresholdField(-60.0), "\xE2\x88\x92"
                                                       "60 dB");
    EXPECT_EQ(SampleEditorText::gainField(0.0), "+0.0 dB");
    EXPECT_EQ(SampleEditorText::formatLine(44100, 16, 1, 44100, ""), "44.1 kHz  \xC2\xB7  16-bit  \xC2\xB7  mono  "
                                                                     "\xC2\xB7  1000.0 ms");
    // A rate of 0 gives a length of 0.0 ms instead of a division by zero.
    EXPECT_EQ(SampleEditorText::formatLine(0, 16, 4, 10, ""),
              "0 kHz  \xC2\xB7  16-bit  \xC2\xB7  4 ch  \xC2\xB7  0.0 ms");
    // Characters outside the given set are dropped before reading, so "1x2.5 ms" becomes "12.5".
    // If none are left, the result is 0.
    EXPECT_EQ(SampleEditorText::typedNumber("1x2.5 ms", "0123456789."), 12.5);
    EXPECT_EQ(SampleEditorText::typedNumber("abc", "0123456789."), 0.0);
}

} // namespace
} // namespace bt6::ui::qubedit
