/*
 * Checks the MIDI page end to end: a snare recording with known hit positions is loaded, a tone is
 * played on those hits, and the page's edits are judged by the rendered audio, the undo history or
 * the exported MIDI file. The fixture opens the page and stops the visualisation timer, so the
 * tests bring on pictures and audio blocks themselves. The later tests cover the transport, the
 * shared timeline window and the overlay for the tom trigger ranges, which listens to a tap in the
 * engine while it is open.
 */
#include "drums/Sets.h"
#include "import/AudioFileReader.h"
#include "support/gui/Snapshot.h"
#include "ui/editor/StandaloneRig.h"
#include "ui/midiview/MidiView.h"
#include "ui/midiview/TriggerRangeOverlay.h"
#include "ui/shell/pages/EditPage.h"

namespace bt6::test {
namespace {

using namespace ui::midiview;
constexpr int rate = 44100;

/// The MIDI page over a snare recording whose hits play the tone.
class MidiPage : public StandaloneRig {
protected:
    // Brings the rig to a known state. The recording comes before the tone, and the tone has to be
    // playing before the page is shown. The last call refreshes the view at once instead of
    // waiting for the page to poll.
    void open()
    {
        const auto track = snareTrack(rate);
        onsets = track.onsets(drums::Drum::Snare);
        load(writeRecording(scratchPath("take.wav"), track.mix, rate, 1));
        drop({tone});
        ASSERT_TRUE(comesToPlay(tone));
        editor.timerCallback();
        editor.setBounds(0, 0, 1400, 860);
        editor.setVisible(true);
        // Stops the regular visual ticks, so that what is drawn changes when a test makes it
        // change.
        shell.viz.stopTimer();
        shell.selectView(ui::shell::ViewId::Midi);
        view().refreshFromModel();
    }

    MidiView& view() { return control<MidiView>(editor, "MIDI view"); }
    ui::edit::EditViewModel& hitModel()
    {
        return editor.context().shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView.model;
    }
    PianoRoll& roll() { return view().pianoRoll(); }

    /// The tom ranges of a session in Drum mode whose toms play the tone, open on the MIDI page; null if they are not.
    TriggerRangeOverlay* openTomRanges()
    {
        setMode(params::InputMode::Drum);
        // The lane is chosen before the tone is dropped, so that the tone lands on the toms. No
        // recording is loaded here, unlike in open().
        hitModel().selectLane(core::Lane::Toms);
        editor.timerCallback();
        drop({tone});
        EXPECT_TRUE(comesToPlay(tone, core::Lane::Toms));
        editor.setBounds(0, 0, 1400, 860);
        editor.setVisible(true);
        shell.viz.stopTimer();
        shell.selectView(ui::shell::ViewId::Midi);
        view().openTriggerRanges(core::Lane::Toms);
        pumpPending();
        // The cast gives null both when no such component is visible and when it is of another
        // type, so callers check the pointer first.
        return dynamic_cast<TriggerRangeOverlay*>(
            findVisible(editor, [](auto& c) { return c.getName() == "Tom trigger ranges"; }));
    }

    // Measures the tone in 256 frames that start 200 after the position, about 4.5 to 10.3 ms at
    // 44100 Hz, and so leaves out the very start of the hit. The signal must reach at least 456
    // frames past the position.
    static double toneAt(const Signal& signal, std::int64_t position)
    {
        return amplitudeAt(std::span(signal).subspan(position + 200, 256), toneHz, rate);
    }

    /// Presses on the note that sounds nearest the position.
    void pressNote(std::int64_t position, int modifiers = 0)
    {
        const auto& notes = roll().shownNotes();
        ASSERT_FALSE(notes.empty());
        // The notes are compared by their distance from the position, so the caller can pass an
        // onset without knowing where the detector put the note exactly.
        const auto nearest = std::ranges::min(notes, {}, [&](const logic::Note& note) {
            return std::abs(note.position - position);
        });
        click(roll(), roll().geometry().noteRect(nearest).getCentre().toInt(), modifiers);
    }

    // Names the step that an undo would take back next; the text is empty when there is none.
    std::string lastStep() { return shell.undoHost.history.getUndoDescription().toStdString(); }

    const std::string tone = writeTone("tone.wav");
    // Sample positions of the snare hits as they were written into the recording, in order of
    // time. Empty until open() has run.
    std::vector<std::int64_t> onsets;
};

TEST_F(MidiPage, KeysOnTheRollAreUndoStepsThatChangeTheExportThere)
{
    open();
    ASSERT_EQ(roll().shownNotes().size(), onsets.size());
    saveSnapshot(editor, "midi-page-snare");
    const auto first = render();

    // The click selects the note that the key then acts on. Two different notes are edited, so
    // each effect can be heard at its own onset.
    pressNote(onsets[1]);
    ASSERT_TRUE(pressKey(roll(), 'M'));
    EXPECT_EQ(lastStep(), "Mute note");
    pressNote(onsets[3]);
    ASSERT_TRUE(pressKey(roll(), juce::KeyPress::rightKey));
    EXPECT_EQ(lastStep(), "Move note");
    const auto edited = render();
    EXPECT_GT(toneAt(first, onsets[1]), 0.1);
    EXPECT_LT(toneAt(edited, onsets[1]), 0.01) << "the muted note is silent";
    EXPECT_LT(toneAt(edited, onsets[3]), toneAt(first, onsets[3]) / 2) << "the moved note left its place";
    saveSnapshot(editor, "midi-page-snare-edited");

    // Undoes until nothing is left; the argument false means undo and true means redo. The render
    // must then equal the first one sample for sample, which shows that neither edit leaves a
    // trace.
    while (shell.undoHost.undoOrRedo(false)) {}
    EXPECT_TRUE(render() == first);
}

TEST_F(MidiPage, QuantizeAsksInACardAndIsOneStep)
{
    open();
    editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    // Other windows on the display may hold the focus for a moment.
    const auto windowFocusedAnd = [&](auto holds) {
        return pumpUntil([&] {
            editor.getPeer()->grabFocus();
            return holds();
        }, 10'000);
    };
    ASSERT_TRUE(windowFocusedAnd([&] { return editor.getPeer()->isFocused(); }));
    // The window's focus event comes later than the display's answer, and gives the focus back to what held it last.
    ASSERT_TRUE(windowFocusedAnd([&] { return editor.hasKeyboardFocus(true); }));
    pumpPending();
    ASSERT_TRUE(pressKey(roll(), 'Q'));
    auto* card = findVisible(editor, [](auto& c) { return c.getName() == "Quantize options"; });
    ASSERT_NE(card, nullptr);
    // The card must hold the focus itself, otherwise the keys would still go to the roll behind
    // it.
    EXPECT_TRUE(windowFocusedAnd([&] { return card->hasKeyboardFocus(true); })) << "Return and Escape answer the card";
    saveSnapshot(editor, "midi-page-quantize");
    click(control<juce::Button>(*card, "Quantize"));
    pumpPending();
    EXPECT_EQ(findVisible(editor, [](auto& c) { return c.getName() == "Quantize options"; }), nullptr);
    // One step covers the whole set of notes, so a single undo would bring them all back.
    EXPECT_EQ(lastStep(), "Quantize " + std::to_string(onsets.size()) + " notes");
    const double sixteenth = rate * 60.0 / 120.0 / 4.0;
    for (const auto& note : roll().shownNotes())
        EXPECT_EQ(note.position, std::llround(std::round(note.position / sixteenth) * sixteenth)) << note.position;
}

TEST_F(MidiPage, TheChipDragsTheHitsAsAStandardMidiFile)
{
    open();
    ASSERT_EQ(view().dragChip().state(), MidiDragChip::State::Ready);
    std::optional<juce::File> dragged;
    // Stands in for the real drag, which would hand the file over to the system, and keeps the
    // file that the chip offers.
    view().dragChip().startDrag = [&](const juce::File& file) { dragged = file; };
    drag(view().dragChip(), {20, 10}, {80, 10});
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->getFileName(), "Snare.mid");
    EXPECT_EQ(view().dragChip().shownFileName(), dragged->getFileName());

    juce::FileInputStream stream(*dragged);
    juce::MidiFile file;
    int format = 0;
    ASSERT_TRUE(file.readFrom(stream, true, &format));
    EXPECT_EQ(format, 1);
    // A positive time format in JUCE is the number of ticks per quarter note.
    EXPECT_EQ(file.getTimeFormat(), 480);
    int notes = 0;
    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* event : *file.getTrack(track))
            if (event->message.isNoteOn()) {
                ++notes;
                // Note 38 on channel 10 is the acoustic snare of the General MIDI percussion map;
                // JUCE counts channels from 1. Note-ons with zero velocity act as note-offs and
                // are not counted by isNoteOn.
                EXPECT_EQ(event->message.getNoteNumber(), 38);
                EXPECT_EQ(event->message.getChannel(), 10);
            }
    EXPECT_EQ(notes, static_cast<int>(onsets.size()));
}

/// The tempo that a clip dragged from the chip now states; 0 without one.
double draggedClipBpm(MidiDragChip& chip)
{
    std::optional<juce::File> dragged;
    // The callback writes to a variable of this call, so it is good for this drag only; the next
    // call puts its own in place.
    chip.startDrag = [&](const juce::File& file) { dragged = file; };
    drag(chip, {20, 10}, {80, 10});
    if (!dragged)
        return 0.0;
    juce::FileInputStream stream(*dragged);
    juce::MidiFile file;
    if (!file.readFrom(stream))
        return 0.0;
    // The first tempo event found decides. It states seconds per quarter note, so 0.5 becomes 60 /
    // 0.5 = 120 BPM.
    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* event : *file.getTrack(track))
            if (event->message.isTempoMetaEvent())
                return 60.0 / event->message.getTempoSecondsPerQuarterNote();
    return 0.0;
}

TEST_F(MidiPage, TheTempoFieldSetsTheRecordingTempoAsAnUndoStepThatTheNextClipCarries)
{
    open();
    auto& field = control<juce::Label>(view(), "Tempo in BPM");
    EXPECT_NEAR(draggedClipBpm(view().dragChip()), 120.0, 1e-3);

    field.showEditor();
    typeInto(*field.getCurrentTextEditor(), "140");
    EXPECT_EQ(processor->context().standaloneBpm.load(), 140.0);
    EXPECT_EQ(lastStep(), "Change tempo");
    EXPECT_NEAR(draggedClipBpm(view().dragChip()), 140.0, 1e-3) << "the clip of the old tempo is written anew";

    field.showEditor();
    // A tempo above the range is brought down to 300 instead of being refused, and it still counts
    // as an undo step. That is why two undos follow: from 300 to 140, then to 120.
    typeInto(*field.getCurrentTextEditor(), "900");
    EXPECT_EQ(processor->context().standaloneBpm.load(), 300.0);
    shell.undoHost.history.undo();
    shell.undoHost.history.undo();
    EXPECT_EQ(processor->context().standaloneBpm.load(), 120.0);
    // The chip must write its clip anew after an undo as well, not just after typing.
    EXPECT_NEAR(draggedClipBpm(view().dragChip()), 120.0, 1e-3);
}

TEST_F(MidiPage, TheRollIsToldOnceOfEachJumpOfThePlayingTransport)
{
    open();
    // Tests that the callback is set at all; the calls with parentheses below ask it.
    ASSERT_TRUE(view().playheadJumped);
    pressPlayWhileADeviceRuns();
    ASSERT_TRUE(status().playing);
    for (int block = 0; block < 4; ++block)
        runAudioBlock();
    EXPECT_FALSE(view().playheadJumped()) << "playing on is no jump";

    // Jumps to 8820 samples, 0.2 seconds into the recording. Two blocks run afterwards, yet they
    // must give one report between them.
    editor.context().seek(rate / 5);
    runAudioBlock();
    runAudioBlock();
    EXPECT_TRUE(view().playheadJumped());
    // Asking takes the report away, so a second reader of the same jump would get nothing.
    EXPECT_FALSE(view().playheadJumped());
    runAudioBlock();
    EXPECT_FALSE(view().playheadJumped());
}

TEST_F(MidiPage, ReturnToZeroBringsBothTimelinesToTheStartAndThePageInFrontLeads)
{
    open();
    auto& window = editor.context().shell.workspace;
    auto& midiRoll = roll();
    auto& zoomIn = control<juce::Button>(midiRoll, "Zoom in");
    // Moves the start of the roll away from zero by zooming in; without that, returning to zero
    // would have nothing to do.
    const auto zoomAway = [&] {
        for (int step = 0; step < 3; ++step)
            click(zoomIn);
        ASSERT_GT(midiRoll.viewport().start, 0);
    };
    zoomAway();
    const double zoomed = midiRoll.viewport().samplesPerPixel;
    press("Return to zero");
    EXPECT_EQ(midiRoll.viewport().start, 0);
    EXPECT_DOUBLE_EQ(midiRoll.viewport().samplesPerPixel, zoomed) << "the roll keeps its zoom";
    // The hit editor is behind the roll here, and its window must still follow, zoom included.
    const auto& shared = hitModel().viewWindow();
    EXPECT_EQ(shared.startSample, 0);
    EXPECT_DOUBLE_EQ(shared.samplesPerPixel, zoomed) << "the hit editor takes the roll's window";

    zoomAway();
    // The same again with the pages the other way round: now the hit editor is in front and the
    // roll has to follow from behind.
    shell.selectView(ui::shell::ViewId::Edit);
    ASSERT_NE(window.currentView(), ui::shell::ViewId::Midi);
    press("Return to zero");
    EXPECT_EQ(midiRoll.viewport().start, 0) << "the roll behind the hit editor goes back too";
    EXPECT_EQ(hitModel().viewWindow().startSample, 0);
}

TEST_F(MidiPage, AnUndoneChangeOfTheNoteMapShowsOnThePageAtOnce)
{
    open();
    auto& presets = control<ui::widgets::B6SegmentGroup>(editor, "Note map");
    // Picks the second map as a user would, with notification, so that the change reaches the
    // session and becomes an undo step.
    presets.setSelectedIndex(1, true);
    EXPECT_EQ(lastStep(), "MIDI map");
    ASSERT_EQ(presets.selectedIndex(), 1);
    // No timer is run between the undo and the check, so the control has to be told of the change
    // directly.
    ASSERT_TRUE(shell.undoHost.undoOrRedo(false));
    EXPECT_EQ(presets.selectedIndex(), 0) << "GM again, before the page polls";
    ASSERT_TRUE(shell.undoHost.undoOrRedo(true));
    EXPECT_EQ(presets.selectedIndex(), 1);
}

TEST_F(MidiPage, TheTomRangesAreToldTheRateOfWhatTheTapCarries)
{
    constexpr double sessionRate = 96000.0;
    constexpr int blocks = 8;
    // The rate is set before the overlay opens, so that the overlay starts out in a session that
    // runs at 96000 Hz.
    processor->setRateAndBufferSizeDetails(sessionRate, 256); // as a host does
    processor->prepareToPlay(sessionRate, 256);
    auto* overlay = openTomRanges();
    ASSERT_NE(overlay, nullptr);
    const auto& tap = *processor->context().engine.laneBank().reporter.tapOf(core::Lane::Toms);
    ASSERT_TRUE(tap.attached);

    for (int block = 0; block < blocks; ++block) // the lane's analysis settles
        runAudioBlock();
    // Counts how far the tap moves while a known amount of audio passes, instead of assuming that
    // it carries the session's rate.
    const auto before = tap.position.load();
    for (int block = 0; block < blocks; ++block)
        runAudioBlock();
    const double heard = static_cast<double>(tap.position.load() - before);
    ASSERT_GT(heard, 0.0);
    // Eight blocks of 256 are 2048 frames. A tap that moved on by 2048 would run at 96000 Hz, one
    // that moved by 1024 at 48000 Hz.
    EXPECT_DOUBLE_EQ(overlay->tapRate(), sessionRate * heard / (blocks * 256));
}

TEST_F(MidiPage, TheTomRangesShowThePitchOfTheTomThatTheEngineHears)
{
    constexpr double tomHz = 155.0; // on the middle line of the default ranges
    constexpr int blockSize = 256, blocks = 200, blocksPerTick = 16;
    auto* overlay = openTomRanges();
    ASSERT_NE(overlay, nullptr);
    // The test tone is to lie on the middle line, so the comparison below can look around that
    // line; other default ranges would need another pitch.
    ASSERT_NEAR(overlay->splits()[1], tomHz, 0.5);
    // The picture before any sound, to compare with the one after it.
    const juce::Image silent = overlay->createComponentSnapshot(overlay->getLocalBounds());

    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b) {
        juce::AudioBuffer<float> block(processor->getTotalNumOutputChannels(), blockSize);
        for (int i = 0; i < blockSize; ++i) {
            // The phase is counted over the whole run and not per block, so the sine goes on
            // without a click at the block borders, which would spread over other pitches.
            const auto value = static_cast<float>(
                0.5 * std::sin(2.0 * juce::MathConstants<double>::pi * tomHz * (b * blockSize + i) / rate));
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.setSample(channel, i, value);
        }
        processor->processBlock(block, midi);
        // The visual timer is stopped, so the overlay is ticked by hand once every 16 blocks,
        // about 93 ms of audio. The 200 blocks make 12 ticks in about 1.16 seconds.
        if ((b + 1) % blocksPerTick == 0)
            overlay->vizTick(static_cast<double>(b) * blockSize / rate);
    }
    const juce::Image heard = saveSnapshot(*overlay, "midi-page-tom-ranges-hearing");

    // Beside the line, so that only the spectrogram behind it can differ; the newest columns lie somewhere left of
    // the song's strip.
    int largest = 0;
    const auto graph = overlay->graphArea().toNearestInt();
    for (int x = graph.getX(); x < graph.getRight(); ++x) {
        int change = 0;
        // Four rows just above and below the line are added up for each column, over three
        // colours, so a column can reach at most 4 * 3 * 255 = 3060. The best column has to pass
        // 200.
        for (const int dy : {-6, -4, 4, 6}) {
            const int y = juce::roundToInt(overlay->lineY(1)) + dy;
            const auto a = silent.getPixelAt(x, y), b = heard.getPixelAt(x, y);
            change += std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                      std::abs(a.getBlue() - b.getBlue());
        }
        largest = std::max(largest, change);
    }
    EXPECT_GT(largest, 200) << "the picture lights at the pitch that plays";
}

TEST_F(MidiPage, TheTomRangesTakeTheKeysAsTheyOpenSoThatEscClosesThem)
{
    // A component can take the keyboard focus only when it is shown in a real window.
    editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    auto* overlay = openTomRanges();
    ASSERT_NE(overlay, nullptr);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_EQ(focused, overlay) << "no click inside is needed first";
    // The key goes to whatever holds the focus, not to the overlay by name, so this follows the
    // path of a real key press.
    ASSERT_TRUE(pressKey(*focused, juce::KeyPress::escapeKey));
    pumpPending();
    EXPECT_EQ(findVisible(editor, [](auto& c) { return c.getName() == "Tom trigger ranges"; }), nullptr);
    editor.removeFromDesktop();
}

TEST_F(MidiPage, TheCompactArrangementAndTheOverlaysAsTheyLook)
{
    open();
    view().setCompactLayout(true);
    editor.setBounds(0, 0, 1600, 560);
    saveSnapshot(editor, "midi-page-compact");
    view().setCompactLayout(false);
    editor.setBounds(0, 0, 1400, 860);
    const auto& tomTap = *processor->context().engine.laneBank().reporter.tapOf(core::Lane::Toms);
    // The tap is free before the overlay opens. Without this check, finding it attached afterwards
    // would not show that the overlay did it.
    ASSERT_FALSE(tomTap.attached);
    view().openTriggerRanges(core::Lane::Toms);
    pumpPending();
    saveSnapshot(editor, "midi-page-tom-ranges");
    EXPECT_NE(findVisible(editor, [](auto& c) { return c.getName() == "Tom trigger ranges"; }), nullptr);
    EXPECT_TRUE(tomTap.attached) << "the overlay hears what the engine's tom lane hears";
    ASSERT_TRUE(pressKey(*findVisible(editor, [](auto& c) { return c.getName() == "Tom trigger ranges"; }),
                         juce::KeyPress::escapeKey));
    pumpPending();
    EXPECT_EQ(findVisible(editor, [](auto& c) { return c.getName() == "Tom trigger ranges"; }), nullptr);
    // Closing the overlay has to release the tap again, so that the engine does not go on feeding
    // a listener that is gone.
    EXPECT_FALSE(tomTap.attached);
}

} // namespace
} // namespace bt6::test
