/*
 * Drives the hit editor of a standalone instance end to end and checks its edits by ear: a
 * synthesized recording is loaded, its snare is replaced by a pure tone, and the level of that
 * tone at known frames tells which hits sound. The fixture keeps the usual order of calls, which
 * is recording first, then the set, then an editor tick, and shares the view model and the stroke
 * positions with its tests. Most tests render before an edit, after it and after undoing it, and
 * compare the signals. Others take edits through a second recording, a saved state, another lane
 * or a second instance, and look at where they turn up again. Work that finishes in the background
 * is awaited by pumping until a condition holds, so a check placed before that wait would read a
 * half-finished state.
 */
#include "core/Utf8.h"
#include "drums/Sets.h"
#include "dsp/detect/TrackerRecords.h"
#include "dsp/resample/Resampler.h"
#include "import/AudioFileReader.h"
#include "library/ranking/LaneSpectra.h"
#include "platform/FileReplace.h"
#include "support/LegacySets.h"
#include "ui/edit/similar/SimilarScan.h"
#include "ui/editor/StandaloneRig.h"
#include "ui/qubedit/chooser/SampleChooser.h"
#include "ui/shell/pages/EditPage.h"

#include <functional>
#include <numeric>
#include <thread>

namespace bt6::test {
namespace {

using namespace ui::edit;

// 44100 divides evenly by 4, 5, 10 and 20, so the offsets written as fractions of it are whole
// frames: rate / 4 is 11025 frames or 250 ms, rate / 10 is 4410 frames or 100 ms.
constexpr int rate = 44100;

/// The hit editor on a loaded recording whose snare is replaced by the tone.
class HitEditor : public StandaloneRig {
protected:
    // An empty `set` stands for the tone. The recording goes in before the set, and `onsets` then
    // describes this track. An ASSERT that fails inside a helper leaves that helper alone, so the
    // test body runs on after it.
    void open(const drums::Track& track, const std::string& set = {})
    {
        // Overwritten by each call; a test that opens twice must copy what it still needs of the
        // first track.
        onsets = track.onsets(drums::Drum::Snare);
        load(writeRecording(scratchPath("take.wav"), track.mix, rate, 1));
        playSet(set.empty() ? tone : set);
    }

    void playSet(const std::string& set)
    {
        // The set loads in the background, so its arrival is awaited before the tick. That tick is
        // made by hand, because the tests read the model straight afterwards.
        drop({set});
        ASSERT_TRUE(comesToPlay(set));
        editor.timerCallback();
    }

    /// One of the sample-set card's sliders, as the user moves it.
    void moveCardSlider(const juce::String& name, double value)
    {
        // The type is part of the match, since a component of another kind may carry the same
        // name. It also makes the static_cast below valid.
        auto* found = findVisible(editor, [&](juce::Component& c) {
            return c.getName() == name && dynamic_cast<juce::Slider*>(&c) != nullptr;
        });
        ASSERT_NE(found, nullptr) << name;
        // A synchronous notification has run the slider's listeners by the time this returns, so a
        // render that follows already has the new value.
        static_cast<juce::Slider*>(found)->setValue(value, juce::sendNotificationSync);
    }

    /// Of a sample that starts at the position.
    static double toneAt(const Signal& signal, std::int64_t position, double hz = toneHz)
    {
        // Skips the first 200 frames of the sample and measures the next 256, which is roughly 4.5
        // to 10.3 ms after the position at 44100 Hz. The signal must therefore hold at least 456
        // frames from there on; subspan does not check it.
        return amplitudeAt(std::span(signal).subspan(position + 200, 256), hz, rate);
    }

    /// Eight snare strokes, every other one a ghost note at -7 dB.
    void openWithGhostNotes()
    {
        // Odd indices become the ghost notes, so hits 0, 2, 4 and 6 are full strokes and 1, 3, 5
        // and 7 quiet ones. Tests rely on that alternation when they set a threshold between hits
        // 0 and 1.
        auto notes = drums::pulse({.drum = drums::Drum::Snare}, 8, 0.4);
        for (std::size_t ghost = 1; ghost < notes.size(); ghost += 2)
            notes[ghost].gain = 0.45f;
        open(drums::renderTrack(notes, rate));
    }

    /// Twelve strokes, every other one a kick that the snare lane hears.
    void openAmongKickBleed()
    {
        // `onsets` is asked for the snare's strokes, while the lane also hears the kicks, so a
        // hit's index is not the index of its onset here. Go by `keyOf` in these tests: even hits
        // are snares, odd ones are kicks.
        auto notes = drums::pulse({.drum = drums::Drum::Snare}, 12, 0.4);
        for (std::size_t bleed = 1; bleed < notes.size(); bleed += 2)
            notes[bleed].stroke.drum = drums::Drum::Kick;
        open(drums::renderTrack(notes, rate));
    }

    /// Sixteen backbeats of a snare take, 300 ms apart, and a ghost note 150 ms after each of those in `ghostsAfter`,
    /// 14 dB quieter. The threshold is lowered to -40 dB so that the ghost notes are hits, and every hit is described.
    void openWithGhostsAfterBackbeats(std::span<const int> ghostsAfter)
    {
        std::vector<drums::Note> notes;
        // The forces vary a little from stroke to stroke, 0.85 to 0.89 for the backbeats and 0.35
        // to 0.39 for the ghost notes, so that the strokes of one kind are alike without being
        // copies. A ghost note at +150 ms comes before the next backbeat at +300 ms, which keeps
        // the notes in order of time.
        for (int beat = 0; beat < 16; ++beat) {
            const double seconds = 0.25 + 0.3 * beat;
            notes.push_back({seconds, {.drum = drums::Drum::Snare, .force = 0.85f + 0.01f * (beat % 5)}});
            if (std::ranges::find(ghostsAfter, beat) != ghostsAfter.end())
                notes.push_back({seconds + 0.15, {.drum = drums::Drum::Snare, .force = 0.35f + 0.02f * (beat % 3)}});
        }
        open(drums::renderTrack(notes, rate));
        // -40 dB is a gain of 0.01. The threshold has to move before the wait below, as the wait
        // goes over the hits that the lane has at that moment.
        model.setDetection(DetectionControl::Threshold, juce::Decibels::decibelsToGain(-40.0f));
        // Each round asks for the hits' features again until each one answers Ready; what is
        // written to `features` is thrown away. An empty lane would satisfy the condition at once,
        // so callers check the number of hits themselves.
        ASSERT_TRUE(pumpUntil([&] {
            map::HitSpectrum features;
            return std::ranges::all_of(model.laneHits(core::Lane::Snare), [&](const LaneHit& hit) {
                return model.backend().requestHitFeatures(hit.key, features) == map::HitSpectrumStatus::Ready;
            });
        }));
    }

    // Runs a scan to its end the way the view does in small steps: `step` is called until it
    // returns false, then `finish` hands out the similar hits and fills `info` for the caller.
    // With `keep` the hits that are not similar go, without it the similar ones do.
    void similarTo(SimilarScan& scan, HitKey reference, SimilarInfo& info, bool keep = true)
    {
        ASSERT_TRUE(scan.start(model, reference));
        ASSERT_TRUE(pumpUntil([&] { return !scan.step(model); }));
        const auto similar = scan.finish(&info);
        model.applySimilar(keep, similar, info);
    }

    void keepSimilarTo(SimilarScan& scan, HitKey reference, SimilarInfo& info) { similarTo(scan, reference, info); }

    void undoAll()
    {
        // `undoOrRedo` takes false for undo and true for redo, and returns whether there was a
        // step to take. Opening a recording leaves no step behind, so this ends at the state that
        // `open` left.
        while (shell.undoHost.undoOrRedo(false)) {}
    }

    /// Where the chooser shows the sample numbered `number`.
    static std::optional<juce::Rectangle<int>> rowOf(const ui::qubedit::SampleChooser& chooser, int number)
    {
        // Numbers start at 1, and the bounds are in the chooser's own coordinates, which is what
        // the clicks on it expect. A number that no column lists gives nullopt.
        for (const auto& column : chooser.columns())
            for (const auto& row : column.rows)
                if (row.number == number)
                    return row.bounds;
        return std::nullopt;
    }

    /// What an audio device plays of the loaded file, from its start to a second past its end, and the notes that go
    /// out meanwhile.
    struct Played {
        // The first output channel alone.
        Signal output;
        int notes = 0;
    };

    // Needs a loaded file. The processor is called block by block as a device would, and the
    // integer division drops a last partial block: a file of 22932 frames gives (22932 + 44100) /
    // 256 = 261 blocks, or 66816 frames.
    Played playToTheEnd()
    {
        constexpr int blockFrames = 256;
        Played played;
        pressPlayWhileADeviceRuns();
        const auto blocks = (fileFrames() + rate) / blockFrames;
        for (int block = 0; block < blocks; ++block) {
            // processBlock works in place, so every block starts from a cleared buffer and an
            // empty MIDI buffer. Whatever they hold afterwards came from the processor.
            juce::AudioBuffer<float> buffer(processor->getTotalNumOutputChannels(), blockFrames);
            buffer.clear();
            juce::MidiBuffer midi;
            processor->processBlock(buffer, midi);
            played.output.insert(played.output.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockFrames);
            // isNoteOn leaves out note-ons of velocity 0, which MIDI treats as note-offs.
            for (const auto event : midi)
                played.notes += event.getMessage().isNoteOn() ? 1 : 0;
        }
        return played;
    }

    // Live output lags the file by this many frames. Positions in `playToTheEnd` output need it
    // added; positions in a render do not.
    std::int64_t latency() const { return processor->getLatencySamples(); }
    std::int64_t fileFrames() const { return processor->filePlayer().audio()->getNumSamples(); }

    // Counts over the lane's whole list, in which a removed hit keeps its place and is merely
    // flagged. That is why the third hit is still number 2 after the second has been removed. An
    // index past the end throws and fails the test.
    HitKey keyOf(std::size_t hit) const { return model.laneHits(core::Lane::Snare).at(hit).key; }
    // Hits flagged as removed are in the list but not in this count, so the count can be lower
    // than the highest valid index suggests.
    auto playingHits() const { return std::ranges::count(model.laneHits(core::Lane::Snare), false, &LaneHit::removed); }

    /// Takes out the second hit, moves the third by 100 ms and adds one after the fourth.
    void editHits()
    {
        // Removal acts on the selection, so the hit has to be selected first. On a take of six
        // strokes the outcome is again six playing hits, 6 - 1 + 1, and three stored edits; a
        // count alone therefore does not show that the edits are there.
        model.setSelection(keyOf(1));
        model.removeSelectedHits();
        model.dragHit(keyOf(2), rate / 10, std::nullopt);
        model.addHit(onsets[3] + rate / 4);
    }

    /// The snare's hits after `editHits`, the export they give, and the state that holds them.
    struct Edited {
        // The order of these members matters to the tests that unpack the struct with a structured
        // binding.
        std::vector<LaneHit> hits;
        Signal rendered;
        juce::MemoryBlock saved;
    };

    Edited editAndSave()
    {
        editHits();
        // Members of a braced list are initialised from left to right: the hits are copied first,
        // then the export is rendered, and the state is written last, with nothing edited in
        // between.
        Edited edited{model.laneHits(core::Lane::Snare), render(), {}};
        processor->getStateInformation(edited.saved);
        return edited;
    }

    // Members are built after the base class, so the rig with its shell already exists when this
    // file is written and the model below is looked up.
    const std::string tone = writeTone("tone.wav");
    // A reference into the editor's own page, valid as long as the rig's shell lives.
    EditViewModel& model = shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView.model;
    // Frames of the snare strokes in the track last given to `open`. Loading another recording
    // through `load` leaves them as they are, which lets a test look for the first take's strokes
    // in the second one's export.
    std::vector<std::int64_t> onsets;
};

TEST_F(HitEditor, EditsChangeTheExportWhereTheyAreAndUndoRestoresIt)
{
    open(snareTrack(rate));
    const auto first = render();
    ASSERT_EQ(playingHits(), 6);

    editHits();
    const auto edited = render();
    ASSERT_EQ(edited.size(), first.size());
    // The places of the removed hit and of the moved hit before its move: both sounded in the
    // first export and must be silent now.
    for (const auto silent : {onsets[1], onsets[2]}) {
        EXPECT_GT(toneAt(first, silent), 0.1);
        EXPECT_LT(toneAt(edited, silent), 0.01);
    }
    // The moved hit is expected 4410 frames later at its old level, so the move must not change
    // how loud it plays.
    EXPECT_NEAR(toneAt(edited, onsets[2] + rate / 10), toneAt(first, onsets[2]), 0.02);
    // The added hit has just to be audible, so its bound lies below that of the detected ones. The
    // next check makes sure that the place was silent before.
    EXPECT_GT(toneAt(edited, onsets[3] + rate / 4), 0.02);
    EXPECT_LT(toneAt(first, onsets[3] + rate / 4), 0.002);
    // The window of 8000 frames, about 181 ms, ends before the added hit, which lies 11025 frames
    // after onset 3. So onset 3 still counts as untouched. -60 dB is a difference of one part in a
    // thousand.
    for (const auto untouched : {onsets[0], onsets[3], onsets[4]})
        EXPECT_LT(errorDb(std::span(edited).subspan(untouched, 8000), std::span(first).subspan(untouched, 8000)), -60.0);

    undoAll();
    // Equal sample for sample, not merely close: undoing and redoing must lead to exactly the same
    // map.
    EXPECT_TRUE(render() == first);
    while (shell.undoHost.undoOrRedo(true)) {}
    EXPECT_TRUE(render() == edited);
}

// A hit lies where its capture window ends, so a stroke in a file's last 35 ms is detected past the file's end.
TEST_F(HitEditor, AStrokeAtTheEndOfAFileIsShownAsTheExportPlaysIt)
{
    // The strokes lie 30 ms and 20 ms before their file's end, so both fall into the last 35 ms.
    // At 44100 Hz, 20 ms are 882 frames, enough for the 456 that `toneAt` looks at.
    for (const auto& [strokeSeconds, fileSeconds] : {std::pair(0.0, 0.03), std::pair(0.5, 0.52)}) {
        open(drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, 1, 0.5, strokeSeconds), rate, fileSeconds));
        EXPECT_EQ(playingHits(), 1) << fileSeconds;
        EXPECT_GT(toneAt(render(), onsets[0]), 0.1) << fileSeconds;
    }
}

// The stroke is detected only after playback has stopped at the file's end; the map decides all the same whether
// and how it plays, in the export and in playback.
TEST_F(HitEditor, AStrokeAtTheEndOfAFileIsHeardOnceAndNotAtAllOnceRemoved)
{
    const auto stroke = [](double seconds) { return drums::pulse({.drum = drums::Drum::Snare}, 1, 0.5, seconds); };
    // The same stroke half a second before the end of its file serves as the measure of how one
    // hit sounds when nothing cuts it short.
    open(drums::renderTrack(stroke(0.5), rate, 1.0));
    const auto inTheMiddle = render();
    // Copied, as the next `open` replaces `onsets`.
    const auto onset = onsets[0];

    for (const auto& [strokeSeconds, fileSeconds] : {std::pair(0.0, 0.03), std::pair(0.5, 0.52)}) {
        open(drums::renderTrack(stroke(strokeSeconds), rate, fileSeconds));
        const auto heard = [](const Signal& signal, std::int64_t from, std::int64_t offset) {
            return amplitudeAt(std::span(signal).subspan(from + offset + 200, 256), toneHz, rate);
        };
        const auto kept = render();
        const auto live = playToTheEnd();
        // Follows the sample's decay over some 90 ms. The file has no more than 1323 frames left
        // after the stroke, so all windows but the first lie past its end. A hit played twice,
        // late or cut off would leave the 20 % margin in at least one of them.
        for (const std::int64_t offset : {0, 1200, 2400, 3600}) {
            const auto once = heard(inTheMiddle, onset, offset);
            EXPECT_NEAR(heard(kept, onsets[0], offset), once, 0.2 * once) << fileSeconds << " s, " << offset;
            // The same windows in what the device played, shifted by the latency.
            EXPECT_NEAR(heard(live.output, onsets[0] + latency(), offset), once, 0.2 * once)
                << fileSeconds << " s, " << offset;
        }
        EXPECT_EQ(live.notes, 1) << fileSeconds;
        // The processor's timer is run by hand here, so that the state read next has had its tick
        // after playback ended.
        processor->timerCallback();
        const auto& saved = processor->context().map.store.fingerprint;
        // The left side is where the last fingerprint block begins: origin plus (number of blocks
        // - 1) times the block size. That block may reach over the file's end but must not start
        // beyond it. std::ssize keeps the subtraction signed.
        EXPECT_LT(saved.origin + (std::ssize(saved.blocks) - 1) * saved.blockSize, fileFrames())
            << "the silence after the end is not taken for the recording";

        model.setSelection(keyOf(0));
        model.removeSelectedHits();
        ASSERT_EQ(playingHits(), 0);
        // Played again from the start after the removal, since playback has to follow the map as
        // the export does.
        const auto removed = playToTheEnd();
        EXPECT_LT(toneAt(render(), onsets[0]), 0.01) << fileSeconds;
        EXPECT_LT(toneAt(removed.output, onsets[0] + latency()), 0.01) << fileSeconds;
        EXPECT_EQ(removed.notes, 0) << fileSeconds;
    }
}

TEST_F(HitEditor, TheSampleChipPinsAHitToASampleThatTheExportPlays)
{
    // Three samples, each in a band of its own and each a tone of its own.
    std::vector<Signal> tones;
    // The frequency measured by `toneAt` unless told otherwise comes last, as sample 3. The test
    // pins that one, so its tone turning up at the hit proves the pin.
    for (const double hz : {3000.0, 6000.0, toneHz}) {
        auto shaped = sine(6000, hz, rate, 0.8f);
        // Fades linearly from full level to almost nothing: the factor is 1 at frame 0, 0.5 at
        // frame 3000 and 1/6000 at the last of the 6000 frames.
        for (std::size_t i = 0; i < shaped.size(); ++i)
            shaped[i] *= 1.0f - static_cast<float>(i) / static_cast<float>(shaped.size());
        tones.push_back(shaped);
    }
    const std::string set = drums::writeSet(scratchPath("Tones.qub"), drums::makeSetOf(tones, rate));
    open(snareTrack(rate), set);
    const auto automatic = render();
    // Without this the check after the choice would pass even if the pin did nothing.
    ASSERT_LT(toneAt(automatic, onsets[2]), 0.05) << "the third hit does not play the highest tone by itself";

    model.setSelection(keyOf(2));
    // The chip belongs to the selected hit and appears once the view has taken up the selection,
    // hence the flush and the wait before it is looked up.
    model.flushChanges();
    pumpUntil([&] { return findControl(editor, "Hit sample") != nullptr; });
    auto& chip = control<juce::Button>(editor, "Hit sample");
    click(chip);
    auto& chooser = control(editor, "Sample chooser");
    EXPECT_NE(visibleTitles(chooser).find("AUTOMATIC"), std::string::npos);
    auto* sampleChooser = dynamic_cast<ui::qubedit::SampleChooser*>(&chooser);
    ASSERT_NE(sampleChooser, nullptr);
    const auto third = rowOf(*sampleChooser, 3);
    ASSERT_TRUE(third);
    // Ten pixels in from the row's left edge, at half its height.
    click(chooser, third->getCentre().withX(third->getX() + 10));
    pumpUntil([&] { return findControl(editor, "Sample chooser") == nullptr; });
    EXPECT_EQ(findControl(editor, "Sample chooser"), nullptr) << "a choice closes it";
    EXPECT_EQ(shell.undoHost.activeManager().getUndoDescription(), "Choose sample");
    EXPECT_GT(toneAt(render(), onsets[2]), 0.1) << "the pinned sample plays at that hit";

    shell.undoHost.undoOrRedo(false);
    EXPECT_TRUE(render() == automatic);
    model.flushChanges();
    // The chip's text starts with this marker while its hit is pinned. The text follows the undo
    // with a delay, so the test waits for the marker to go before it checks.
    pumpUntil([&] { return !chip.getButtonText().startsWith(core::utf8("\xE2\x97\x8F")); });
    EXPECT_FALSE(chip.getButtonText().startsWith(core::utf8("\xE2\x97\x8F"))) << "no longer pinned";
}

TEST_F(HitEditor, ALaneThatPlaysAnAudioFileOffersAndNamesTheSampleOfTheSetMadeFromIt)
{
    // The lane plays tone.wav itself, not a set file, yet the chooser is expected to have a row
    // number 1 for it.
    open(snareTrack(rate));
    model.setSelection(keyOf(2));
    model.flushChanges();
    pumpUntil([&] { return findControl(editor, "Hit sample") != nullptr; });
    auto& chip = control<juce::Button>(editor, "Hit sample");
    click(chip);
    auto* chooser = dynamic_cast<ui::qubedit::SampleChooser*>(&control(editor, "Sample chooser"));
    ASSERT_NE(chooser, nullptr);
    const auto first = rowOf(*chooser, 1);
    ASSERT_TRUE(first) << "the chooser lists the set that the lane's audio file became";
    click(*chooser, first->getCentre().withX(first->getX() + 10));
    pumpUntil([&] { return findControl(editor, "Sample chooser") == nullptr; });
    EXPECT_EQ(shell.undoHost.activeManager().getUndoDescription(), "Choose sample");
    model.flushChanges();
    pumpUntil([&] { return chip.getButtonText().startsWith(core::utf8("\xE2\x97\x8F")); });
    // The marker of a pinned hit, followed by the audio file's name without its extension.
    EXPECT_EQ(chip.getButtonText(), core::utf8("\xE2\x97\x8F tone"))
        << "the sample is named as the set editor names it";
}

TEST_F(HitEditor, ARowChosenWithTheMouseKeepsItsHitSelected)
{
    open(snareTrack(rate));
    editor.setSize(1280, 800);
    // On the desktop the editor gets a peer of its own, and the click below goes through that peer
    // like a click from the window system. The size is set first so that there is a layout to hit.
    editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor.setVisible(true);
    model.setSelection(keyOf(2));
    model.flushChanges();
    pumpUntil([&] { return findControl(editor, "Hit sample") != nullptr; });
    click(control<juce::Button>(editor, "Hit sample"));
    auto* chooser = dynamic_cast<ui::qubedit::SampleChooser*>(&control(editor, "Sample chooser"));
    ASSERT_NE(chooser, nullptr);
    const auto first = rowOf(*chooser, 1);
    ASSERT_TRUE(first);
    // Unlike `click`, which the other chooser tests use, this takes the mouse's whole way through
    // the window. A press that also reached something behind the chooser could deselect the hit.
    clickThroughPeer(*chooser, first->getCentre().withX(first->getX() + 10));
    pumpUntil([&] { return findControl(editor, "Sample chooser") == nullptr; });
    ASSERT_EQ(findControl(editor, "Sample chooser"), nullptr) << "a choice closes it";
    EXPECT_EQ(shell.undoHost.activeManager().getUndoDescription(), "Choose sample");
    ASSERT_NE(model.selectedHit(), nullptr) << "the hit stays selected";
    EXPECT_EQ(model.selectedHit()->key, keyOf(2));
    EXPECT_NE(findControl(editor, "Hit sample"), nullptr) << "its chip stays";
    // Takes the window down again before the fixture destroys the editor.
    editor.removeFromDesktop();
}

TEST_F(HitEditor, TheSetEditorOpensALanesOldSetFromItsModel)
{
    // One audio buffer is used for both samples of the old set, as the test looks at their number
    // and not at their sound.
    const auto audio = lib::WavData::fromFloat(sine(6000, toneHz, rate, 0.8f), 1, rate, 16);
    const std::string old = scratchPath("Old.qub");
    ASSERT_TRUE(fs::replaceContent(old, LegacyFile({.samples = {{audio}, {audio}}}).bytes));
    open(snareTrack(rate), old);
    const int lane = static_cast<int>(core::Lane::Snare);
    const auto deps = shell.makeQubEditDeps(lane, false);
    ASSERT_NE(deps.legacyModel, nullptr) << "an old set reaches the set editor as a model";
    EXPECT_EQ(deps.legacyModel->samples.size(), 2u);
    ui::qubedit::logic::QubEditViewModel set;
    // The set editor takes the model together with the path it was read from.
    EXPECT_TRUE(set.openLegacy(deps.legacyModel, deps.qubPath));

    // A set that the editor wrote over it and that no longer reads leaves the lane and the hit editor standing.
    ASSERT_TRUE(fs::replaceContent(old, std::vector<std::uint8_t>(64, 0x5A)));
    // Previous and new path are the same, which is how a set saved over itself is reported. The
    // follower then loads the 64 bytes written above, which do not form a set.
    deps.saveFollower->followWritten(ui::qubedit::SetWritten{.previousPath = old, .path = old});
    // The failed load has to be over before the path is read, or the check would see the path from
    // before the attempt.
    ASSERT_TRUE(pumpUntil([&] { return !processor->loadout().sets.requests.isAnyInFlight(); }));
    EXPECT_EQ(processor->loadout().sets.path(lane), old);
}

TEST_F(HitEditor, AnOldSetSavedOverItselfPlaysAsSavedAtOnce)
{
    // Differs from the tone's frequency, so the old and the new sound can be measured apart in one
    // export.
    constexpr double savedHz = 5000.0;
    const auto sample = [](double hz) { return lib::WavData::fromFloat(sine(6000, hz, rate, 0.8f), 1, rate, 16); };
    const std::string old = scratchPath("Old.qub");
    ASSERT_TRUE(fs::replaceContent(old, LegacyFile({.samples = {{sample(toneHz)}, {sample(toneHz)}}}).bytes));
    open(snareTrack(rate), old);
    const int lane = static_cast<int>(core::Lane::Snare);
    const auto before = render();
    ASSERT_GT(toneAt(before, onsets[1]), 0.1);

    // The path stays the same and the content changes, so a loader that went by the path alone
    // would keep playing the old sound. The number of samples changes as well, from two to three.
    ASSERT_TRUE(fs::replaceContent(
        old, LegacyFile({.samples = {{sample(savedHz)}, {sample(savedHz)}, {sample(savedHz)}}}).bytes));
    shell.makeQubEditDeps(lane, false).saveFollower->followWritten(
        ui::qubedit::SetWritten{.previousPath = old, .path = old});
    ASSERT_TRUE(pumpUntil([&] { return !processor->loadout().sets.requests.isAnyInFlight(); }));

    const auto after = render();
    // Both halves are needed at each stroke: the new sound could be there with the old one still
    // under it.
    for (const auto onset : onsets) {
        EXPECT_GT(toneAt(after, onset, savedHz), 0.1) << onset << ": the saved sound plays";
        EXPECT_LT(toneAt(after, onset), 0.01) << onset << ": the sound from before the save is gone";
    }
}

TEST_F(HitEditor, EditsStayWithTheRecordingTheyWereMadeOn)
{
    open(snareTrack(rate));
    // `open` wrote its recording under this name, so loading the file again later is opening the
    // same take.
    const auto firstTake = scratch("take.wav");
    editHits();
    const auto added = onsets[3] + rate / 4;

    // Its hits fall where the first recording has none, and the added hit lands in a gap of it.
    const auto other = drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, 4, 0.7, 0.4), rate, 3.0);
    load(writeRecording(scratchPath("other.wav"), other.mix, rate, 1));
    // The store holds the edits of the open recording alone; those of the first take are out of it
    // while the second one is loaded.
    EXPECT_TRUE(processor->context().map.store.trackMap.edits.empty());
    EXPECT_EQ(playingHits(), 4);
    const auto exported = render();
    // Read from the second track itself, because `onsets` still belongs to the first one.
    for (const auto onset : other.onsets())
        EXPECT_GT(toneAt(exported, onset), 0.1) << onset;
    EXPECT_LT(toneAt(exported, added), 0.002) << "the first recording's added hit";

    load(firstTake);
    // The removal, the move and the addition made by `editHits`.
    EXPECT_EQ(processor->context().map.store.trackMap.edits.size(), 3u);
    EXPECT_EQ(playingHits(), 6) << "five detected hits and the added one";
    const auto again = render();
    EXPECT_LT(toneAt(again, onsets[1]), 0.01) << "the removal is back";
    EXPECT_GT(toneAt(again, added), 0.02) << "the addition is back";
}

TEST_F(HitEditor, AnEditUndoneOnOneRecordingIsNotRedoneOnTheNext)
{
    open(snareTrack(rate));
    const auto firstTake = scratch("take.wav");
    const auto added = onsets[3] + rate / 4;
    // The addition is undone at once, which leaves a redo step that names a place on the first
    // take.
    model.addHit(added);
    ASSERT_TRUE(shell.undoHost.undoOrRedo(false));

    const auto other = drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, 4, 0.7, 0.4), rate, 3.0);
    load(writeRecording(scratchPath("other.wav"), other.mix, rate, 1));
    // The result is not checked, since a refused redo and one without effect are both fine. What
    // counts is that no edit appears on the second recording.
    shell.undoHost.undoOrRedo(true);
    EXPECT_TRUE(processor->context().map.store.trackMap.edits.empty());
    EXPECT_EQ(playingHits(), 4);
    EXPECT_LT(toneAt(render(), added), 0.002) << "the first recording's hit";

    // Back on the first take the edit must stay undone: what is kept for a recording is its state
    // when it was left, not its state before the undo.
    load(firstTake);
    EXPECT_TRUE(processor->context().map.store.trackMap.edits.empty()) << "it was undone there";
    EXPECT_LT(toneAt(render(), added), 0.002);
}

// The hits of the recording follow the lane that the user selects, and the next recording is loaded onto that lane.
TEST_F(HitEditor, EditsComeBackWithTheirRecordingOnWhicheverLaneItIsLoaded)
{
    open(snareTrack(rate));
    const auto firstTake = scratch("take.wav");
    editHits();
    const auto edited = model.laneHits(core::Lane::Snare);

    const auto other = drums::renderTrack(drums::pulse({.drum = drums::Drum::Kick}, 4, 0.7, 0.4), rate, 3.0);
    load(writeRecording(scratchPath("other.wav"), other.mix, rate, 1));
    shell.laneSelection.select(core::Lane::Kick);
    // The hits change lanes on the tick, so the tick has to come before they are read on the new
    // lane.
    editor.timerCallback();
    ASSERT_EQ(model.laneHits(core::Lane::Kick).size(), 4u) << "the kick recording went with the lane";
    model.setSelection(model.laneHits(core::Lane::Kick).at(1).key);
    model.removeSelectedHits();

    // The take was edited on the snare lane and now arrives on the kick lane, which is still
    // selected.
    load(firstTake);
    editor.timerCallback();
    const auto& back = model.laneHits(core::Lane::Kick);
    ASSERT_EQ(back.size(), edited.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        // Position and removal are compared one by one, not the hits as a whole, because the lane
        // they are on has changed.
        EXPECT_EQ(back[i].position, edited[i].position) << i;
        EXPECT_EQ(back[i].removed, edited[i].removed) << i;
    }
    // Three edits were made, but the added hit is not among those counted here.
    EXPECT_EQ(model.resettableEditCount(), 2) << "the removal and the move, which RESET takes back";

    // The removal made on the kick recording was kept in its turn while the first take was open.
    load(scratch("other.wav"));
    editor.timerCallback();
    EXPECT_EQ(std::ranges::count(model.laneHits(core::Lane::Kick), true, &LaneHit::removed), 1);
}

// A stroke the user added to a tom take keeps its tom when the take goes to another drum's lane and comes back: the
// export after the round trip plays it, and every other stroke, as the one before it did.
TEST_F(HitEditor, AnAddedTomStrokeKeepsItsTomThroughARoundTripOfTheTake)
{
    const std::array pitches{drums::highTomHz, drums::midTomHz, drums::floorTomHz};
    std::vector<drums::Note> notes;
    // The three pitches take turns, so strokes 2, 5 and 8 are floor toms. The last one comes at
    // 0.25 + 0.45 * 8 = 3.85 s, and the track runs on to 4.8 s.
    for (int i = 0; i < 9; ++i)
        notes.push_back({0.25 + 0.45 * i,
                         {.drum = drums::Drum::Tom,
                          .force = 0.8f,
                          .seed = static_cast<std::uint32_t>(i + 1),
                          .pitchHz = pitches[static_cast<std::size_t>(i % 3)]}});
    // Far under the lane's floor, so only the user's hand puts a hit on this floor tom.
    const std::size_t soft = 8;
    // A gain of 0.03 is about 30 dB down.
    notes[soft].gain = 0.03f;
    const auto track = drums::renderTrack(notes, rate, 0.25 + 0.45 * 9 + 0.5);
    load(writeRecording(scratchPath("toms.wav"), track.mix, rate, 1));
    // The user picks a set of the drum, and the take goes to its lane.
    const auto takeTo = [&](int lane, const std::string& set) {
        // The lane is selected and ticked before the drop, so that the recording is already on it
        // when the set arrives. The last tick and the wait let the analysis for the new set finish
        // before anything is rendered.
        shell.laneSelection.select(lane);
        editor.timerCallback();
        drop({set});
        ASSERT_TRUE(comesToPlay(set, lane));
        editor.timerCallback();
        awaitIdle();
    };
    const auto toms = buildPath("Resources/Qub Files/Toms/Starter Toms.qub");
    takeTo(core::Lane::Toms, toms);
    // All strokes of the track, whatever their drum, so the index is that of the note.
    const auto added = track.onsets()[soft];
    // Eight of nine, which shows that the soft stroke was not detected and that the hit added next
    // is the user's own.
    ASSERT_EQ(std::ranges::count(model.laneHits(core::Lane::Toms), false, &LaneHit::removed), 8);
    ASSERT_TRUE(model.addHit(added));
    const auto before = render();
    ASSERT_FALSE(before.empty());

    takeTo(core::Lane::Snare, buildPath("Resources/Qub Files/Snare Drums/Starter Snare.qub"));
    takeTo(core::Lane::Toms, toms);
    const auto after = render();
    // The set's last tail may end the export elsewhere; the take's strokes lie well before it.
    ASSERT_GE(std::min(after.size(), before.size()), track.mix.size());
    // 8820 frames or 200 ms from the added stroke on. It is compared by itself first, since it is
    // the one hit that detection could not bring back.
    const auto strokeOf = [&](const Signal& out) { return std::span(out).subspan(added, rate / 5); };
    EXPECT_LT(errorDb(strokeOf(after), strokeOf(before)), -60.0) << "the added stroke";
    const auto takeOf = [&](const Signal& out) { return std::span(out).first(track.mix.size()); };
    EXPECT_LT(errorDb(takeOf(after), takeOf(before)), -60.0);
}

// The polarity decided for a tom take's set comes back with the take from another drum's lane: the strokes about to be
// heard, which may lean the other way, do not vote it away, nor does the load forget it when it fits the splits back
// where they were. The export after the round trip is the one before.
TEST_F(HitEditor, TheTomsPolarityComesBackWithTheirTakeAndSet)
{
    const std::array pitches{drums::highTomHz, drums::midTomHz, drums::floorTomHz};
    std::vector<drums::Note> notes;
    for (int i = 0; i < 9; ++i)
        notes.push_back({0.25 + 0.45 * i,
                         {.drum = drums::Drum::Tom,
                          .force = 0.8f,
                          .seed = static_cast<std::uint32_t>(i + 1),
                          .pitchHz = pitches[static_cast<std::size_t>(i % 3)]}});
    // All nine strokes keep their full level here, so each of them can take part in the decision
    // on polarity.
    const auto track = drums::renderTrack(notes, rate, 0.25 + 0.45 * 9 + 0.5);
    load(writeRecording(scratchPath("toms.wav"), track.mix, rate, 1));
    const auto takeTo = [&](int lane, const std::string& set) {
        shell.laneSelection.select(lane);
        editor.timerCallback();
        drop({set});
        ASSERT_TRUE(comesToPlay(set, lane));
        editor.timerCallback();
        awaitIdle();
    };
    const auto toms = buildPath("Resources/Qub Files/Toms/Starter Toms.qub");
    takeTo(core::Lane::Toms, toms);

    auto& shared = processor->context();
    // Two places hold the polarity: the lane's processing chain has the live decision, and the
    // retained state has what is kept for the take. The test changes the first and waits for the
    // second to follow.
    auto& polarity = shared.engine.lane(core::Lane::Toms).chain.polarity;
    const auto& kept = shared.retainedState.lanePhases.lanes[core::Lane::Toms];
    // The strokes themselves have to settle on not inverted first. Publishing the opposite below
    // is then a real change, and a later vote from scratch would show up as a return to false.
    ASSERT_TRUE(pumpUntil([&] {
        processor->timerCallback();
        return polarity.decision() == false;
    }));
    // As a close vote over strokes beyond the first ones may decide, and the take is measured so.
    {
        // One lock spans all three calls, so no other holder of it sees the new polarity together
        // with alignments measured under the old one.
        const juce::ScopedLock state(shared.stateLock);
        polarity.publish(true);
        shared.map.forgetAlignments(core::Lane::Toms);
        processor->loadout().mapLink.rebuild();
    }
    // The decision must have reached the retained state before the take leaves the lane, as that
    // is the copy it can come back from.
    ASSERT_TRUE(pumpUntil([&] {
        processor->timerCallback();
        return kept.known && kept.inverted;
    }));
    const auto before = render();
    ASSERT_FALSE(before.empty());

    takeTo(core::Lane::Snare, buildPath("Resources/Qub Files/Snare Drums/Starter Snare.qub"));
    takeTo(core::Lane::Toms, toms);
    // Had the strokes voted again after the return, this would be false, as it was at first.
    EXPECT_EQ(polarity.decision(), true);
    const auto after = render();
    ASSERT_GE(std::min(after.size(), before.size()), track.mix.size());
    const auto takeOf = [&](const Signal& out) { return std::span(out).first(track.mix.size()); };
    EXPECT_LT(errorDb(takeOf(after), takeOf(before)), -60.0);
}

TEST_F(HitEditor, EditsComeBackWithTheSavedState)
{
    open(snareTrack(rate));
    const auto [hits, edited, saved] = editAndSave();

    undoAll();
    // Guards the checks after the restore: if undoing had changed nothing, they would pass without
    // the state being read at all.
    ASSERT_NE(model.laneHits(core::Lane::Snare), hits);
    processor->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_TRUE(comesToPlay(tone));
    editor.timerCallback();
    // Whole hits are compared, including those that are flagged as removed.
    EXPECT_EQ(model.laneHits(core::Lane::Snare), hits);
    EXPECT_LT(errorDb(render(), edited), -60.0);
}

// Hosts may restore on a thread of their own while the editor is drawn and followed.
TEST_F(HitEditor, AHostRestoreOnAnotherThreadWaitsForWhatTheViewReads)
{
    open(snareTrack(rate, 40));
    // The state saved next holds these edits. They are undone afterwards, so the restores on the
    // other thread really change what the view is reading.
    editHits();
    const auto hits = model.laneHits(core::Lane::Snare);
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    undoAll();

    auto& view = shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView;
    editor.setBounds(0, 0, 1200, 800);
    // Atomic because the host thread clears it while this thread polls it as its loop condition.
    std::atomic<bool> restoring = true;
    // The thread captures the fixture and the locals by reference, so it must be joined before
    // they go. No ASSERT may stand between here and the join, since returning with a joinable
    // thread ends the program.
    std::thread host([&] {
        for (int restore = 0; restore < 12; ++restore)
            processor->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        restoring = false;
    });
    // The model is flushed on each pass, and on every sixteenth the view is also ticked, drawn and
    // pumped. Cheap reads thus run densely against the restores, with a full paint in between. The
    // tick gets its time in seconds at 60 frames a second, so frame 96 is 1.6 s.
    for (int frame = 0; restoring; ++frame) {
        model.flushChanges();
        if (frame % 16 == 0) {
            view.vizTick(frame / 60.0);
            (void)editor.createComponentSnapshot(editor.getLocalBounds());
            pumpPending();
        }
    }
    host.join();

    // Checked after the join, when no restore can overlap with it; the last of the twelve decides
    // what the model holds.
    ASSERT_TRUE(comesToPlay(tone));
    editor.timerCallback();
    EXPECT_EQ(model.laneHits(core::Lane::Snare), hits);
}

TEST_F(HitEditor, AnExportThatRunsPlaysTheHitsTheLaneAndTheModeThatItBeganWith)
{
    open(snareTrack(rate));
    // Rendered before the long export starts, as the measure of what that export has to contain.
    const auto first = render();
    const auto added = onsets[3] + rate / 4;
    const auto& hits = model.laneHits(core::Lane::Snare);
    auto& modeSwitch = control(editor, "Input mode");
    {
        // The export stays at its first block meanwhile.
        const auto state = editor.context().lockState();
        // Both locks last until the end of the block and are let go before `awaitIdle`, which
        // could not finish otherwise. What is tried inside therefore happens with the export begun
        // but not yet past its first block.
        const juce::ScopedLock blocks(processor->context().audioLock());
        press("Export");
        choosers.answer({scratch("during.wav")});
        // A new hit is refused while the export runs. The same call is accepted at the end of the
        // test, so the refusal is due to the export and not to the position.
        EXPECT_FALSE(model.addHit(added));
        // Twice the level of a full stroke, enough to drop hits if it took hold.
        model.setDetection(DetectionControl::Threshold, 2.0f * hits[0].velocity);
        shell.laneSelection.select(core::Lane::Kick);
        editor.timerCallback();
        EXPECT_FALSE(modeSwitch.isEnabled());
        EXPECT_FALSE(control(editor, "Undo").isEnabled());
    }
    awaitIdle();
    const auto during = core::readAudioFile(scratchPath("during.wav"));
    ASSERT_TRUE(during);
    // Sample for sample what was rendered before, so neither the attempted hit, the threshold nor
    // the lane change got into the file.
    EXPECT_TRUE(during->toFloat() == first);

    editor.timerCallback();
    EXPECT_TRUE(modeSwitch.isEnabled());
    // Six hits also mean that the threshold tried during the export dropped none of them.
    EXPECT_EQ(std::ranges::count(model.laneHits(core::Lane::Kick), false, &LaneHit::removed), 6)
        << "the take goes over to the lane picked meanwhile, with the hits it had";
    EXPECT_TRUE(model.addHit(added)) << "edits are taken again once the export has ended";
}

TEST_F(HitEditor, AHigherThresholdDropsTheGhostNotesInOneStep)
{
    openWithGhostNotes();
    ASSERT_EQ(playingHits(), 8);

    const auto& hits = model.laneHits(core::Lane::Snare);
    // Halfway between a full stroke and a ghost note. If their levels were 1.0 and 0.45, the line
    // would lie at 0.725, over each ghost note and under each full stroke.
    model.setDetection(DetectionControl::Threshold, 0.5f * (hits[0].velocity + hits[1].velocity));
    EXPECT_EQ(playingHits(), 4);
    const auto result = render();
    // Stroke 2 is a full one and stroke 3 a ghost note.
    EXPECT_GT(toneAt(result, onsets[2]), 0.1);
    EXPECT_LT(toneAt(result, onsets[3]), 0.01);

    shell.undoHost.undoOrRedo(false);
    EXPECT_EQ(playingHits(), 8);
    // One undo empties the history, so dropping four hits was a single step and opening the
    // recording added none.
    EXPECT_FALSE(shell.undoHost.history.canUndo());
}

TEST_F(HitEditor, APitchedKicksDecayGivesNoHitsOfItsOwnAtAnyThreshold)
{
    std::vector<std::int64_t> strokes;
    // Computed in whole frames: 11025, 33075 and so on up to 209475, a stroke each half second.
    // The file lasts 5.5 s and leaves the last decay room.
    for (int i = 0; i < 10; ++i)
        strokes.push_back(rate / 4 + i * rate / 2);
    // The lane is chosen before the recording is loaded, so the take lands on the kick. `open` is
    // not used, and `onsets` stays empty.
    shell.laneSelection.select(core::Lane::Kick);
    load(writeRecording(scratchPath("kick.wav"), trackOf(pitchedKick(rate), strokes, 5 * rate + rate / 2), rate, 1));
    drop({tone});
    ASSERT_TRUE(comesToPlay(tone, core::Lane::Kick));
    const auto kicks = [&] { return std::ranges::count(model.laneHits(core::Lane::Kick), false, &LaneHit::removed); };
    ASSERT_EQ(kicks(), 10);

    // From a gain of 0.01 up to about 0.5. Ten must hold at both ends: a low line must not pick up
    // the decay as further hits, and a high one must not lose a stroke.
    for (const float thresholdDb : {-40.0f, -30.0f, -20.0f, -14.0f, -12.0f, -10.5f, -9.8f, -8.0f, -6.0f}) {
        model.setDetection(DetectionControl::Threshold, juce::Decibels::decibelsToGain(thresholdDb));
        EXPECT_EQ(kicks(), 10) << thresholdDb << " dB";
    }
}

TEST_F(HitEditor, EveryEditAfterAThresholdChangeIsAnUndoStepOfItsOwn)
{
    openWithGhostNotes();
    ASSERT_EQ(playingHits(), 8);

    const auto& hits = model.laneHits(core::Lane::Snare);
    const float threshold = 0.5f * (hits[0].velocity + hits[1].velocity);
    model.setDetection(DetectionControl::Threshold, threshold);
    ASSERT_EQ(playingHits(), 4);

    // The ghost notes have left the list, so the indices now run over the four full strokes.
    // Removing one and adding one gives four playing hits again.
    model.setSelection(keyOf(1));
    model.removeSelectedHits();
    model.dragHit(keyOf(2), rate / 20, std::nullopt);
    model.addHit(onsets[6] + rate / 5);
    // This edit and the nudge after it carry different last arguments, 1 and 2, and each is
    // counted as a step below.
    model.changeHitVelocity(keyOf(0), 0.3f, 1);
    model.nudgeHit(keyOf(3), 100, 0.0f, 2);
    ASSERT_EQ(playingHits(), 4);

    const auto undo = [this] { return shell.undoHost.undoOrRedo(false); };
    // Five edits and five undos; selecting a hit is no step. The threshold must still stand after
    // them and falls with the sixth undo.
    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(undo()) << step;
    EXPECT_EQ(playingHits(), 4);
    EXPECT_NEAR(model.detectionValue(DetectionControl::Threshold), threshold, 1e-4f);
    ASSERT_TRUE(undo());
    EXPECT_EQ(playingHits(), 8);
    EXPECT_FALSE(shell.undoHost.history.canUndo());
}

TEST_F(HitEditor, KeepSimilarKeepsTheSnaresAmongKickBleed)
{
    openAmongKickBleed();
    ASSERT_EQ(playingHits(), 12);

    SimilarScan scan;
    SimilarInfo info;
    // Hit 2 has an even index, so the reference is one of the snares.
    keepSimilarTo(scan, keyOf(2), info);

    EXPECT_EQ(info.analysedCount, 12u);
    // The odd hits are the kicks, and they alone must have gone.
    for (int index = 0; const auto& hit : model.laneHits(core::Lane::Snare))
        EXPECT_EQ(hit.removed, index++ % 2 == 1) << hit.position;
    EXPECT_FALSE(scan.start(model, keyOf(1))) << "a removed hit is no reference";

    // The hits change between the start of a scan and its next step. The scan must then stop, give
    // no hits and say why, as the keys it collected belong to hits that are no longer as they
    // were.
    ASSERT_TRUE(scan.start(model, keyOf(2)));
    undoAll();
    EXPECT_FALSE(scan.step(model));
    EXPECT_TRUE(scan.finish().empty());
    EXPECT_EQ(scan.refusal(), logic::similarrefusal::Reason::HitsChanged);
    EXPECT_EQ(playingHits(), 12);
}

TEST_F(HitEditor, RemoveSimilarOnAGhostNoteRemovesTheGhostNotesAndKeepsTheBackbeats)
{
    // Sixteen backbeats and six ghost notes make the 22 hits checked below.
    constexpr std::array ghostsAfter{1, 4, 7, 10, 13, 14};
    openWithGhostsAfterBackbeats(ghostsAfter);
    ASSERT_EQ(playingHits(), 22);
    std::vector<bool> isGhost;
    // Lays out the expected kinds in the order of the hits: beats 0 and 1, a ghost note, beats 2,
    // 3 and 4, a ghost note, and so on. Hit 3 is thus beat 2, and hit 10 the ghost note after beat
    // 7.
    for (int beat = 0; beat < 16; ++beat) {
        isGhost.push_back(false);
        if (std::ranges::find(ghostsAfter, beat) != ghostsAfter.end())
            isGhost.push_back(true);
    }

    // The two passes take opposite ways to the same outcome, so both are compared with the same
    // list.
    for (const bool keep : {false, true}) {
        // Removing what is like a ghost note, or keeping what is like a backbeat, leaves the backbeats alone.
        const std::size_t reference = keep ? 3 : 10;
        ASSERT_EQ(isGhost.at(reference), !keep);
        SimilarScan scan;
        SimilarInfo info;
        similarTo(scan, keyOf(reference), info, keep);
        EXPECT_EQ(info.analysedCount, 22u);
        const auto& hits = model.laneHits(core::Lane::Snare);
        ASSERT_EQ(hits.size(), isGhost.size());
        for (std::size_t i = 0; i < hits.size(); ++i)
            EXPECT_EQ(hits[i].removed, isGhost[i]) << (keep ? "keep" : "remove") << " similar, hit " << i;
        // A single undo has to bring all hits back, or the second pass would start from a lane
        // with hits missing.
        ASSERT_TRUE(shell.undoHost.undoOrRedo(false));
        ASSERT_EQ(playingHits(), 22);
    }
}

// The shipped demo take: ghost notes alone between backbeats, where a window from further back hears a full stroke.
TEST_F(HitEditor, RemoveSimilarOnAGhostNoteOfTheDemoTrackKeepsItsBackbeats)
{
    load(juce::File(buildPath("Resources/Demo Tracks/Snare Track.wav")));
    playSet(tone);
    // About 0.018 as a gain. It comes before the wait, so that the hits it lets in are described
    // as well.
    model.setDetection(DetectionControl::Threshold, juce::Decibels::decibelsToGain(-35.0f));
    ASSERT_TRUE(pumpUntil([&] {
        map::HitSpectrum features;
        return std::ranges::all_of(model.laneHits(core::Lane::Snare), [&](const LaneHit& hit) {
            return model.backend().requestHitFeatures(hit.key, features) == map::HitSpectrumStatus::Ready;
        });
    }));
    // Looks the hit up in the map by its position, so `onsets`, which is not set for this file, is
    // not needed. A removed hit is still found there, and the checks after the scan depend on
    // that.
    const auto levelOf = [&](std::size_t hit) {
        return processor->context().map.store.trackMap.findHitAt(core::Lane::Snare, keyOf(hit).position)->velocity;
    };
    // Before the closing roll, the take alternates backbeats with ghost notes some 16 dB below them.
    constexpr std::size_t rollStart = 14;
    ASSERT_GT(model.laneHits(core::Lane::Snare).size(), rollStart);
    // Makes sure that the reference of the scan is one of the ghost notes.
    ASSERT_LT(levelOf(1), 0.1f);

    SimilarScan scan;
    SimilarInfo info;
    similarTo(scan, keyOf(1), info, false);
    // The expectation is worked out from the level alone: below 0.2, about -14 dB, a hit has to be
    // gone, and from there up it has to stay. Hits from the roll onwards are not judged.
    for (std::size_t i = 0; i < rollStart; ++i)
        EXPECT_EQ(model.laneHits(core::Lane::Snare)[i].removed, levelOf(i) < 0.2f)
            << "hit " << i << " at level " << levelOf(i);
}

// As a fresh home opens the demo take: the starter snare and the default threshold, over which two ghost notes alone
// rise, too few to stand apart as a group of their own among the loud strokes.
TEST_F(HitEditor, RemoveSimilarOnOneOfTheDemoTracksFewGhostNotesAtTheDefaultThresholdKeepsItsBackbeats)
{
    const juce::File demo(buildPath("Resources/Demo Tracks/Snare Track.wav"));
    const auto take = core::readAudioFile(demo.getFullPathName().toStdString());
    ASSERT_TRUE(take);
    for (const int takeRate : {44100, 48000}) {
        SCOPED_TRACE(takeRate);
        const auto resampled = dsp::resampleBuffer(take->toFloat(), take->sampleRate, takeRate);
        // At the take's own rate the file itself is loaded, without a trip through the resampler
        // and a second file.
        load(takeRate == take->sampleRate ? demo : writeRecording(scratchPath("demo.wav"), resampled, takeRate, 1));
        playSet(buildPath("Resources/Qub Files/Snare Drums/Starter Snare.qub"));
        ASSERT_TRUE(pumpUntil([&] {
            map::HitSpectrum features;
            return std::ranges::all_of(model.laneHits(core::Lane::Snare), [&](const LaneHit& hit) {
                return model.backend().requestHitFeatures(hit.key, features) == map::HitSpectrumStatus::Ready;
            });
        }));

        // Backbeats, two ghost notes some 14 to 16 dB below the backbeats around them, then the closing roll.
        enum class Kind { Backbeat, Ghost, Roll };
        std::vector<Kind> kinds;
        const auto& map = processor->context().map.store.trackMap;
        for (const auto& hit : model.laneHits(core::Lane::Snare)) {
            const auto level = map.findHitAt(core::Lane::Snare, hit.key.position)->velocity;
            // The roll begins 8.5 s into the take. 17 * rate / 2 expresses that at either rate:
            // frame 374850 at 44100 Hz and 408000 at 48000 Hz.
            const bool inRoll = hit.key.position > 17 * map.rate / 2;
            // Position is asked before level, so a quiet stroke inside the roll counts as roll and
            // not as a ghost note.
            kinds.push_back(inRoll ? Kind::Roll : level < 0.2f ? Kind::Ghost : Kind::Backbeat);
        }
        // The test is about groups this small; with more ghost notes it would no longer cover the
        // case.
        ASSERT_EQ(std::ranges::count(kinds, Kind::Ghost), 2);
        ASSERT_GE(std::ranges::count(kinds, Kind::Backbeat), 6);

        // Each of the two ghost notes serves as the reference once.
        for (std::size_t ghost = 0; ghost < kinds.size(); ++ghost) {
            if (kinds[ghost] != Kind::Ghost)
                continue;
            SimilarScan scan;
            SimilarInfo info;
            similarTo(scan, keyOf(ghost), info, false);
            const auto& hits = model.laneHits(core::Lane::Snare);
            // The strokes of the roll are expected to go along with the ghost notes, and the
            // backbeats alone stay. `kinds` can be indexed like the hits because removed hits keep
            // their place.
            for (std::size_t i = 0; i < hits.size(); ++i)
                EXPECT_EQ(hits[i].removed, kinds[i] != Kind::Backbeat) << "like hit " << ghost << ", hit " << i;
            // The next reference has to start from the full lane again.
            ASSERT_TRUE(shell.undoHost.undoOrRedo(false));
        }
    }
}

TEST_F(HitEditor, KeepSimilarIsNotRedoneOnHitsAnalysedAfresh)
{
    openAmongKickBleed();
    ASSERT_EQ(playingHits(), 12);
    juce::MemoryBlock before;
    // Saved while no hit has been removed, so putting it back also leads to twelve playing hits.
    processor->getStateInformation(before);

    SimilarScan scan;
    SimilarInfo info;
    keepSimilarTo(scan, keyOf(2), info);
    ASSERT_EQ(playingHits(), 6);
    // Leaves a redo step whose hits date from the analysis before the restore.
    ASSERT_TRUE(shell.undoHost.undoOrRedo(false));
    ASSERT_EQ(playingHits(), 12);

    // The host puts its saved state back, and the hits are analysed again.
    processor->setStateInformation(before.getData(), static_cast<int>(before.getSize()));
    // The restore has to settle before the redo is tried, or the redo could still meet the earlier
    // hits.
    ASSERT_TRUE(pumpUntil([&] { return !processor->context().map.store.trackMap.edits.size() && playingHits() == 12; }));
    // Whether it reports a step is left open. The hits and the stored edits show that it changed
    // nothing.
    shell.undoHost.undoOrRedo(true);
    editor.timerCallback();
    EXPECT_EQ(playingHits(), 12);
    EXPECT_TRUE(processor->context().map.store.trackMap.edits.empty());
}

TEST_F(HitEditor, KeepSimilarRedoneAfterTheHitsMovedLaneFollowsThem)
{
    openAmongKickBleed();
    SimilarScan scan;
    SimilarInfo info;
    keepSimilarTo(scan, keyOf(2), info);
    ASSERT_EQ(playingHits(), 6);
    // The removal now waits as a redo step while its hits are still on the snare lane.
    ASSERT_TRUE(shell.undoHost.undoOrRedo(false));

    // The recording now plays the kick: its hits move over with it.
    shell.laneSelection.select(core::Lane::Kick);
    editor.timerCallback();
    const auto& kicks = model.laneHits(core::Lane::Kick);
    ASSERT_EQ(std::ranges::count(kicks, false, &LaneHit::removed), 12);

    // Here the redo has to succeed, in contrast to the one after a restored state: changing lanes
    // moves the same hits and does not analyse them afresh.
    ASSERT_TRUE(shell.undoHost.undoOrRedo(true));
    editor.timerCallback();
    ASSERT_EQ(model.laneHits(core::Lane::Kick).size(), 12u);
    for (int index = 0; const auto& hit : model.laneHits(core::Lane::Kick))
        EXPECT_EQ(hit.removed, index++ % 2 == 1) << hit.position;
}

TEST_F(HitEditor, TheSetEditorCountsTheHitsThatStillPlay)
{
    openWithGhostNotes();
    model.setSelection(keyOf(1));
    model.removeSelectedHits();
    ASSERT_EQ(playingHits(), 7);

    const auto& counts = shell.openQubEditor().viewModel().sessionHits.counts;
    // The counts are kept apart in the set editor, so their sum is taken: eight strokes less the
    // removed one.
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0u), 7u);
}

TEST_F(HitEditor, TheEnvelopeTheTrimAndTheStackAreHeardAndUndone)
{
    open(snareTrack(rate, 3));
    const auto first = render();
    const double level = toneAt(first, onsets[1]);

    model.setEnvelope({0.0f, 20.0f, 10.0f}, false);
    // The untreated tone is still above 0.05 some 70 ms into the sample, so the silence found next
    // is the envelope's doing.
    EXPECT_GT(toneAt(first, onsets[1] + 3000), 0.05);
    EXPECT_LT(toneAt(render(), onsets[1] + 3000), 0.005);
    undoAll();

    model.setPanelField(PanelField::Trim, 0, -6.0f);
    // -6 dB is a factor of 0.501.
    EXPECT_NEAR(toneAt(render(), onsets[1]) / level, 0.5, 0.02);
    undoAll();

    model.backend().addStackedSample(core::Lane::Snare);
    // Twelve semitones down halve the frequency, so the tone should turn up at toneHz / 2 and be
    // gone from its own place.
    model.setStackValue(0, StackPitch{.pitchOverride = true, .pitch = -12.0f, .speed = -12.0f});
    const auto lowered = render();
    // Measured 500 frames later than usual, that is from 700 to 956 frames after the stroke.
    EXPECT_GT(toneAt(lowered, onsets[1] + 500, toneHz / 2), 0.5 * level);
    EXPECT_LT(toneAt(lowered, onsets[1] + 500), 0.01);
    undoAll();
    // The history is emptied after each of the three edits, so a remainder of any of them would
    // show here.
    EXPECT_LT(errorDb(render(), first), -60.0);
}

TEST_F(HitEditor, AStackedSetsVelocityWindowAndZonesAreStoredClampedAndUndone)
{
    open(snareTrack(rate, 3));
    model.backend().addStackedSample(core::Lane::Snare);
    // The slot appears with a delay, and the lookup below throws while there is none.
    ASSERT_TRUE(pumpUntil([&] { return !model.backend().stackSlots(core::Lane::Snare).empty(); }));
    // Read anew on each call, so every check sees what is stored at that moment.
    const auto slot = [&] { return model.backend().stackSlots(core::Lane::Snare).at(0); };
    ASSERT_EQ(slot().velocityHigh, 127);

    model.setStackValue(0, StackVelocity{.low = 90, .high = 200});
    // An upper bound of 200 is brought down to 127, the highest MIDI velocity.
    EXPECT_EQ(std::pair(slot().velocityLow, slot().velocityHigh), std::pair(90, 127));
    model.setStackValue(0, StackVelocity{.low = 90, .high = 40});
    // Bounds in the wrong order do not trade places: the lower one is pulled down to the upper, so
    // 90 and 40 become 40 and 40.
    EXPECT_EQ(std::pair(slot().velocityLow, slot().velocityHigh), std::pair(40, 40));

    model.setStackValue(0, StackZones{.zones = 0x35});
    // 0x35 is 11 0101 in binary. The lowest four bits are stored, 0101 or 0x05, and the two above
    // them are dropped.
    EXPECT_EQ(slot().routing, 0x05);

    // One step for each of the three values set. The slot itself is an earlier step and stays,
    // which is why it can still be read.
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(shell.undoHost.undoOrRedo(false));
    EXPECT_EQ(std::tuple(slot().velocityLow, slot().velocityHigh, slot().routing), std::tuple(0, 127, 0));
}

TEST_F(HitEditor, ReDetectionKeepsMovesVelocitiesAndRemovals)
{
    open(snareTrack(rate));
    editHits();
    model.setSelection(keyOf(4));
    // Adds a changed velocity to the removal, the move and the addition, so that each kind of edit
    // has to outlast the new detection.
    model.changeHitVelocity(keyOf(4), 0.3f, 1);
    const auto hits = model.laneHits(core::Lane::Snare);
    const auto edited = render();

    model.redetect();
    // Detecting again must not throw the history away.
    ASSERT_TRUE(shell.undoHost.history.canUndo());
    editor.timerCallback();
    EXPECT_EQ(model.laneHits(core::Lane::Snare), hits);
    EXPECT_LT(errorDb(render(), edited), -60.0);
}

// As the standalone program opens with its last state, and the user opens the recording again.
TEST_F(HitEditor, EditsReopenInANewInstance)
{
    open(snareTrack(rate));
    const auto [hits, edited, saved] = editAndSave();

    const auto reopened = makeStandaloneInstance();
    // The state goes in before this instance has an editor, as when a program starts on its last
    // session.
    reopened->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    // Declared after the processor it refers to and therefore destroyed before it. It owns the
    // choosers; the cast below is valid because exactly that type is passed in here.
    Brontal6AudioProcessorEditor other{*reopened, std::make_unique<ScriptedChoosers>()};
    auto& otherChoosers = static_cast<ScriptedChoosers&>(other.context().choosers);
    auto& otherModel = other.context().shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView.model;
    // Loading and exporting run in the background, as does the set, so all of them have to be done
    // and the right set has to be in place.
    const auto settled = [&] {
        const auto file = reopened->standalone().standaloneFileStatus();
        return !file.busy && !file.exporting && reopened->loadout().sets.path(core::Lane::Snare) == tone &&
               !reopened->loadout().sets.requests.isAnyInFlight();
    };
    // The tick before the click brings the buttons up to date with the processor. The two ticks
    // afterwards carry the result the other way, first into the processor's state and then into
    // the editor.
    const auto pressInOther = [&](const std::string& button, const juce::File& file) {
        other.timerCallback();
        click(control<juce::Button>(other, button));
        otherChoosers.answer({file});
        ASSERT_TRUE(pumpUntil(settled));
        reopened->timerCallback();
        other.timerCallback();
    };
    ASSERT_TRUE(pumpUntil(settled));
    other.timerCallback();
    EXPECT_TRUE(otherModel.laneHits(core::Lane::Snare).empty()) << "no hits are drawn over no audio";

    // Detection waits for the recording as the hits do: a threshold raised over them meanwhile is kept, and the hits
    // and edits that wait are left as they were saved. Lowered again, it gives the saved hits back on the recording.
    const auto& waiting = reopened->context().map.store.trackMap;
    // A copy, since `waiting` refers to the live map and would follow any change.
    const auto edits = waiting.edits;
    const float threshold = otherModel.detectionValue(DetectionControl::Threshold);
    // Half as high again as the loudest saved hit, so each of the saved hits would be lost if
    // detection ran now.
    otherModel.setDetection(DetectionControl::Threshold, 1.5f * std::ranges::max(hits, {}, &LaneHit::velocity).velocity);
    otherModel.redetect();
    other.timerCallback();
    EXPECT_GT(otherModel.detectionValue(DetectionControl::Threshold), threshold);
    EXPECT_EQ(waiting.edits, edits);
    otherModel.setDetection(DetectionControl::Threshold, threshold);

    pressInOther("Load audio file", scratch("take.wav"));
    // The hits come back together with the recording, although the threshold was raised and
    // lowered while they waited.
    EXPECT_EQ(otherModel.laneHits(core::Lane::Snare), hits);
    pressInOther("Export", scratch("reopened.wav"));
    const auto wav = core::readAudioFile(scratch("reopened.wav").getFullPathName().toStdString());
    ASSERT_TRUE(wav);
    EXPECT_LT(errorDb(wav->toFloat(), edited), -60.0);
}

/// The snare take played again with one stroke on a tom: a take of the same length, most of whose blocks sign as the
/// snare take's do.
drums::Track anotherTakeOfTheSnaresPart(int sampleRate)
{
    auto notes = drums::pulse({.drum = drums::Drum::Snare}, 6, 0.5);
    notes[3].stroke.drum = drums::Drum::Tom;
    // The length is worked out from the frames of the snare take, so both takes have the same
    // number of them. The other take can then not be told apart by its length.
    return drums::renderTrack(notes, sampleRate, static_cast<double>(snareTrack(sampleRate).mix.size()) / sampleRate);
}

TEST_F(HitEditor, ARestoredStatesEditsStayOffAnotherRecording)
{
    open(snareTrack(rate));
    const auto edited = editAndSave();

    const std::pair<const char*, drums::Track> others[] = {
        {"of another length",
         drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, 4, 0.7, 0.4), rate, 3.0)},
        {"of the same length", anotherTakeOfTheSnaresPart(rate)},
    };
    ASSERT_EQ(others[1].second.mix.size(), snareTrack(rate).mix.size());
    for (const auto& [what, other] : others) {
        // A new instance for each recording, so the second case does not start from what the first
        // one left behind.
        const auto reopened = makeStandaloneInstance();
        reopened->setStateInformation(edited.saved.getData(), static_cast<int>(edited.saved.getSize()));
        auto& workflow = reopened->standalone();
        const auto idle = [&] { return !workflow.standaloneFileStatus().busy; };
        // An empty string means that the load was accepted; its outcome is awaited separately.
        ASSERT_EQ(workflow.standaloneLoadFile(writeRecording(scratchPath("other.wav"), other.mix, rate, 1)), "");
        ASSERT_TRUE(pumpUntil(idle));
        EXPECT_TRUE(reopened->context().map.store.trackMap.edits.empty()) << what;

        // Even the take that the edits belong to does not get them back now. Loading another
        // recording over the restored state gave them up, unlike edits made in a running session,
        // which return with their take.
        ASSERT_EQ(workflow.standaloneLoadFile(scratch("take.wav")), "");
        ASSERT_TRUE(pumpUntil(idle));
        EXPECT_TRUE(reopened->context().map.store.trackMap.edits.empty()) << what << ": left behind with the state";
    }
}

// Options, then "Load a saved state", while another take of the same length is open: the saved hits are of the take
// that they were made on, and are neither drawn, played nor exported over this one; the state of this take brings
// its own back.
TEST_F(HitEditor, AStateLoadedOverAnotherTakeOfItsLengthLeavesThatTakesHits)
{
    open(snareTrack(rate));
    const auto edited = editAndSave();
    load(writeRecording(scratchPath("again.wav"), anotherTakeOfTheSnaresPart(rate).mix, rate, 1));
    // A threshold of this take's own. It makes visible whether the foreign state brings its
    // threshold along, which a shared value would hide.
    model.setDetection(DetectionControl::Threshold, juce::Decibels::decibelsToGain(-37.0f));
    editor.timerCallback();
    const auto ownHits = model.laneHits(core::Lane::Snare);
    ASSERT_FALSE(ownHits.empty());
    const float ownThreshold = model.detectionValue(DetectionControl::Threshold);
    const auto own = render();
    juce::MemoryBlock ownState;
    // The state of the open take, saved for the second half of the test.
    processor->getStateInformation(ownState);

    // This state was saved on the snare take while the other take is open, so neither its hits nor
    // its threshold may be taken over.
    processor->setStateInformation(edited.saved.getData(), static_cast<int>(edited.saved.getSize()));
    editor.timerCallback();
    EXPECT_EQ(model.laneHits(core::Lane::Snare), ownHits);
    EXPECT_EQ(model.detectionValue(DetectionControl::Threshold), ownThreshold);
    const auto exported = render();
    EXPECT_LT(errorDb(exported, own), -60.0) << "what is exported is what is drawn";

    // An edit first, so that the restore below has something to set right.
    model.setSelection(ownHits.front().key);
    model.removeSelectedHits();
    ASSERT_NE(model.laneHits(core::Lane::Snare), ownHits) << "the open take takes edits";
    processor->setStateInformation(ownState.getData(), static_cast<int>(ownState.getSize()));
    editor.timerCallback();
    EXPECT_EQ(model.laneHits(core::Lane::Snare), ownHits);
    EXPECT_LT(errorDb(render(), own), -60.0);
}

// A threshold moved on one recording holds for that recording alone: the next one, which has ghost notes 26 dB under
// its backbeats, opens with the line following its drum and plays the backbeats alone, as a first take does.
TEST_F(HitEditor, AThresholdMovedOnOneRecordingComesBackWithItAndLeavesTheNextToFollowItsDrum)
{
    open(snareTrack(rate));
    const auto firstTake = scratch("take.wav");
    model.setDetection(DetectionControl::Threshold, juce::Decibels::decibelsToGain(-50.0f));
    const float moved = model.detectionValue(DetectionControl::Threshold);
    // If the moved value were the default, the checks below could not tell the two recordings
    // apart.
    ASSERT_NE(moved, dsp::defaultThreshold);

    auto notes = drums::pulse({.drum = drums::Drum::Snare}, 8, 0.4);
    // 0.05 is about -26 dB.
    for (std::size_t ghost = 1; ghost < notes.size(); ghost += 2)
        notes[ghost].gain = 0.05f;
    load(writeRecording(scratchPath("ghosts.wav"), drums::renderTrack(notes, rate).mix, rate, 1));
    editor.timerCallback();
    EXPECT_EQ(model.detectionValue(DetectionControl::Threshold), dsp::defaultThreshold);
    EXPECT_EQ(playingHits(), 4) << "the backbeats without their ghost notes";

    // Back and forth once more: the first take gets its moved line again, and the second returns
    // to the default, not to the line it follows.
    load(firstTake);
    editor.timerCallback();
    EXPECT_EQ(model.detectionValue(DetectionControl::Threshold), moved);
    load(scratch("ghosts.wav"));
    editor.timerCallback();
    EXPECT_EQ(model.detectionValue(DetectionControl::Threshold), dsp::defaultThreshold);
}

TEST_F(HitEditor, TheCardsBlendAndPitchAreHeard)
{
    const auto track = snareTrack(rate, 3);
    open(track);
    const auto first = render();
    const double level = toneAt(first, onsets[1]);

    // At half the blend the tone should sound at half its level, give or take 5 %.
    moveCardSlider("Blend", 50.0);
    const auto blended = render();
    EXPECT_NEAR(toneAt(blended, onsets[1]) / level, 0.5, 0.05);
    moveCardSlider("Blend", 0.0);
    // With no blend the lane plays the recording itself, so the export is compared with the
    // track's own mix. The margin is 1 % of the full tone.
    EXPECT_NEAR(toneAt(render(), onsets[1]), toneAt(track.mix, onsets[1]), 0.01 * level);
    // Back to the value it started from; the pitch is then tested on the full tone.
    moveCardSlider("Blend", 100.0);

    moveCardSlider("Pitch", -12.0);
    const auto lowered = render();
    EXPECT_GT(toneAt(lowered, onsets[1] + 500, toneHz / 2), 0.5 * level);
    EXPECT_LT(toneAt(lowered, onsets[1] + 500), 0.01);
    // The slider is moved back instead of undone, so the last comparison shows that the settings
    // leave nothing behind.
    moveCardSlider("Pitch", 0.0);
    EXPECT_LT(errorDb(render(), first), -60.0);
}

// The room sample plays beside the direct one, so its trim scales what it adds to the lane.
TEST_F(HitEditor, TheRoomTrimsAreHeard)
{
    open(snareTrack(rate, 3), drums::writeSet(scratchPath("Room.qub"), {.withRoom = true}));
    const auto both = render();
    // Index 1 addresses the room, here and in the trim below. Muting it yields the direct sample
    // alone.
    model.setPanelField(PanelField::Mute, 1, 1.0f);
    auto directOnly = render();
    undoAll();
    // -6.0206 dB is a factor of 0.5 to within rounding, which the subtraction below relies on.
    model.setPanelField(PanelField::Trim, 1, -6.0206f);
    const auto trimmed = render();
    ASSERT_EQ(trimmed.size(), both.size());
    // Without the room's tail the export ends sooner; past its end it is silent.
    ASSERT_LE(directOnly.size(), both.size());
    // Padded with silence so that the signals can be subtracted frame by frame.
    directOnly.resize(both.size(), 0.0f);

    Signal room(both.size()), trimmedRoom(both.size());
    for (std::size_t i = 0; i < both.size(); ++i) {
        // Taking the direct sound away leaves the room's share, and half of the full share should
        // equal the trimmed one. With 0.30 for both and 0.20 for the direct sound, half the share
        // is 0.05; a trimmed sum of 0.25 leaves 0.05 as well.
        room[i] = 0.5f * (both[i] - directOnly[i]);
        trimmedRoom[i] = trimmed[i] - directOnly[i];
    }
    // A silent room would make the comparison below meaningless.
    EXPECT_GT(peak(room), 0.01f);
    EXPECT_LT(errorDb(trimmedRoom, room), -40.0);
    undoAll();
    EXPECT_LT(errorDb(render(), both), -60.0);
}

/// A lane whose every other hit is of a second kind, and an edit that should send only those hits elsewhere.
struct AlternateHitsCase {
    // Names the recording and the set on disk and also the test, so it may hold letters, digits
    // and underscores alone, as GoogleTest requires of test names.
    const char* name;
    core::Lane lane;
    drums::Stroke stroke;
    std::function<void(drums::Stroke&)> makeOther; ///< Turns a hit into one of the second kind.
    // A function, so the articulations are made when the test runs and not when the cases are
    // registered.
    std::function<std::vector<drums::Articulation>()> articulations;
    std::function<void(EditViewModel&)> edit;
    const char* kept;  ///< What the hits of the first kind are.
    const char* moved; ///< What the edit does to the others.
};

class AlternateHits : public HitEditor, public testing::WithParamInterface<AlternateHitsCase> {};

TEST_P(AlternateHits, TheEditIsHeardOnTheOtherHitsAlone)
{
    const auto& param = GetParam();
    // The lane comes first, as the recording loads onto the lane that is selected.
    shell.laneSelection.select(param.lane);
    editor.timerCallback();
    // Far apart, so that a hit is not heard under the next.
    auto notes = drums::pulse(param.stroke, 6, 2.0);
    // Hits 1, 3 and 5 become the second kind, which the even and odd checks at the end depend on.
    for (std::size_t other = 1; other < notes.size(); other += 2)
        param.makeOther(notes[other].stroke);
    const auto track = drums::renderTrack(notes, rate);
    load(writeRecording(scratchPath(std::string(param.name) + ".wav"), track.mix, rate, 1));
    // One take, so that no round robin tells the hits apart.
    const auto set = drums::writeSet(scratchPath(std::string(param.name) + ".qub"),
                                     {.drum = param.stroke.drum, .takes = 1, .articulations = param.articulations()});
    drop({set});
    ASSERT_TRUE(comesToPlay(set, param.lane));
    editor.timerCallback();
    ASSERT_EQ(model.currentLane(), param.lane);
    const auto first = render();

    param.edit(model);
    const auto edited = render();
    const auto hitOnsets = track.onsets(param.stroke.drum);
    // How far the edit changed one hit. Hits are 2 s or 88200 frames apart, so a window of 8000
    // frames holds a single one.
    const auto near = [&](std::size_t hit) {
        const auto at = static_cast<std::size_t>(hitOnsets[hit]);
        return errorDb(std::span(edited).subspan(at, 8000), std::span(first).subspan(at, 8000));
    };
    // The two bounds leave a wide gap: a hit that stays may differ by a thousandth at most, while
    // one sent elsewhere must differ by more than a tenth.
    for (std::size_t hit = 0; hit < hitOnsets.size(); ++hit)
        if (hit % 2 == 0)
            EXPECT_LT(near(hit), -60.0) << param.kept << " stays " << hit;
        else
            EXPECT_GT(near(hit), -20.0) << param.moved << " " << hit;

    undoAll();
    EXPECT_LT(errorDb(render(), first), -60.0);
}

INSTANTIATE_TEST_SUITE_P(
    HitEditor, AlternateHits,
    testing::Values(
        // The routes send each tom hit, by its pitch, to one of the set's toms.
        AlternateHitsCase{.name = "toms",
                          .lane = core::Lane::Toms,
                          .stroke = {.drum = drums::Drum::Tom, .pitchHz = drums::highTomHz},
                          .makeOther = [](drums::Stroke& stroke) { stroke.pitchHz = drums::floorTomHz; },
                          .articulations = drums::tomArticulations,
                          .edit =
                              [](EditViewModel& model) {
                                  // All four pitch zones are given the same slot, so the zone a
                                  // hit falls into no longer decides which tom it plays.
                                  for (int zone = 0; zone < 4; ++zone)
                                      model.setPanelField(PanelField::TomSlot, zone, 1.0f);
                              },
                          .kept = "a high tom",
                          .moved = "a floor tom now plays the high one"},
        // The ladder sends each hi-hat hit, by how open it sounds, to one of the set's articulations.
        AlternateHitsCase{.name = "hats",
                          .lane = core::Lane::Hat,
                          .stroke = {.drum = drums::Drum::HiHat},
                          .makeOther = [](drums::Stroke& stroke) { stroke.openness = 1.0f; },
                          .articulations = drums::hiHatArticulations,
                          .edit =
                              [](EditViewModel& model) {
                                  const auto rungs = model.ladderRungs(core::Lane::Hat);
                                  // With a single rung there would be no other for the open hits
                                  // to go to. A failure here leaves the lambda, and the test goes
                                  // on to its own checks.
                                  ASSERT_GE(rungs.size(), 2u);
                                  model.toggleLadderRung(rungs.back());
                              },
                          .kept = "a closed hit",
                          .moved = "an open hit plays another rung"}),
    [](const testing::TestParamInfo<AlternateHitsCase>& info) { return std::string(info.param.name); });

TEST_F(HitEditor, KitModeEditsItsOwnMapAndAreHeard)
{
    open(snareTrack(rate));
    setMode(params::InputMode::Kit);
    // Switching to Kit mode starts work on the open recording, and the lane's set is looked at
    // once that is over.
    awaitIdle();
    // Kit mode plays sets of its own, which the library may have given a starter snare. A drop would land on the lane
    // under the pointer, so the tone takes the user's road straight to the snare lane.
    if (loadout.sets.path(core::Lane::Snare) != tone) {
        editor.context().laneLoading.load({core::Lane::Snare, tone});
        ASSERT_TRUE(comesToPlay(tone));
        editor.timerCallback();
    }
    ASSERT_EQ(model.mode(), ViewMode::Kit);
    const auto first = render();
    ASSERT_EQ(playingHits(), 6);
    // Kit mode has a map of its own. The drum lanes' edits are counted before and after, and the
    // removal must not show up among them.
    const auto drumMapEdits = processor->context().map.store.trackMap.edits.size();

    model.setSelection(keyOf(1));
    model.removeSelectedHits();
    const auto edited = render();
    EXPECT_GT(toneAt(first, onsets[1]), 0.1);
    EXPECT_LT(toneAt(edited, onsets[1]), 0.01);
    // A hit that was not edited has to sound as before.
    EXPECT_LT(errorDb(std::span(edited).subspan(onsets[3], 8000), std::span(first).subspan(onsets[3], 8000)), -60.0);
    EXPECT_EQ(processor->context().map.store.trackMap.edits.size(), drumMapEdits);

    undoAll();
    EXPECT_LT(errorDb(render(), first), -60.0);
}

// Kit mode's edits belong to the recording as the drum lanes' do: a removal and a move come back when the recording is
// loaded again after another, and when the program starts again on its saved session and reopens it.
TEST_F(HitEditor, KitModeEditsComeBackWithTheirRecording)
{
    open(snareTrack(rate));
    setMode(params::InputMode::Kit);
    awaitIdle();
    if (loadout.sets.path(core::Lane::Snare) != tone) {
        editor.context().laneLoading.load({core::Lane::Snare, tone});
        ASSERT_TRUE(comesToPlay(tone));
        editor.timerCallback();
    }
    ASSERT_EQ(playingHits(), 6);
    model.setSelection(keyOf(1));
    model.removeSelectedHits();
    model.dragHit(keyOf(2), rate / 10, std::nullopt);
    const auto edited = render();
    // Makes sure that both edits are in the reference export before it is used to judge the two
    // returns.
    ASSERT_LT(toneAt(edited, onsets[1]), 0.01);
    ASSERT_GT(toneAt(edited, onsets[2] + rate / 10), 0.1);
    // Saved while the take is open; the second half starts a new instance from it.
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);

    const auto other = drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, 4, 0.7, 0.4), rate, 3.0);
    load(writeRecording(scratchPath("other.wav"), other.mix, rate, 1));
    EXPECT_TRUE(processor->context().map.store.kitMap.edits.empty()) << "the other recording has none";
    load(scratch("take.wav"));
    editor.timerCallback();
    // Six hits less the removed one. The moved hit still plays.
    EXPECT_EQ(playingHits(), 5);
    EXPECT_LT(errorDb(render(), edited), -60.0) << "loaded again after another";

    const auto restarted = makeStandaloneInstance();
    restarted->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    auto& workflow = restarted->standalone();
    Brontal6AudioProcessorEditor restartedEditor{*restarted, std::make_unique<ScriptedChoosers>()};
    auto& restartedModel =
        restartedEditor.context().shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView.model;
    // This instance's timer is not run by anyone else here, so each round calls it before asking
    // whether the work is done.
    ASSERT_TRUE(pumpUntil([&] {
        restarted->timerCallback();
        return !workflow.standaloneFileStatus().busy && !restarted->loadout().sets.requests.isAnyInFlight();
    }));
    restartedEditor.timerCallback();
    ASSERT_EQ(restartedModel.mode(), ViewMode::Kit);
    EXPECT_TRUE(restartedModel.laneHits(core::Lane::Snare).empty()) << "no hits are drawn over no audio";
    ASSERT_EQ(workflow.standaloneLoadFile(scratch("take.wav")), "");
    // Besides the file, the export has to be ready and the snare's set in place, as the next step
    // renders with both.
    ASSERT_TRUE(pumpUntil([&] {
        restarted->timerCallback();
        const auto file = workflow.standaloneFileStatus();
        return !file.busy && file.exportReady && restarted->loadout().sets.path(core::Lane::Snare) == tone &&
               !restarted->loadout().sets.requests.isAnyInFlight();
    }));
    const auto reopened = exportRecording(workflow, scratch("restarted.wav"));
    ASSERT_EQ(reopened.failure, "");
    EXPECT_LT(errorDb(reopened.interleaved, edited), -60.0) << "the program started again";
}

// A saved state loaded on the open recording brings the kit's hits back without the sounds of the split that rank the
// sample lists: the recording is split again, its sounds are there to rank the lists, and the edits stay on top.
TEST_F(HitEditor, KitModeRanksTheListsAgainAfterAStateIsLoadedOnItsRecording)
{
    open(snareTrack(rate));
    setMode(params::InputMode::Kit);
    awaitIdle();
    lib::LaneSpectra recorded(processor->context().map.store);
    // A hash of 0 means that no sound is known for the lane. It must be known here, or finding it
    // again at the end would prove nothing.
    ASSERT_NE(recorded.summary(core::Lane::Snare, map::MapKind::Kit).hash, 0u);
    model.setSelection(keyOf(1));
    model.removeSelectedHits();
    const auto edited = playingHits();
    ASSERT_EQ(edited, 5);
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);

    // The state is put back over the very recording it was saved on, with nothing else loaded in
    // between.
    processor->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    // Both timers are run in each round, the processor's before the editor's, until the new split
    // is finished and an export is possible.
    ASSERT_TRUE(pumpUntil([&] {
        processor->timerCallback();
        editor.timerCallback();
        return !status().busy && status().exportReady;
    }));
    EXPECT_NE(recorded.summary(core::Lane::Snare, map::MapKind::Kit).hash, 0u) << "the snare's sound is known again";
    // The removal has to survive the split that has just run, so five hits play and not six.
    EXPECT_EQ(playingHits(), edited);
}

TEST_F(HitEditor, DrawsEachReplacementOnItsHitOnceItIsDecoded)
{
    open(snareTrack(rate));
    auto& backend = model.backend();
    ASSERT_TRUE(pumpUntil([&] { return backend.replacementHits(core::Lane::Snare).size() == onsets.size(); }));
    // 0.003 * rate is a margin of 3 ms, about 132 frames.
    for (std::size_t hit = 0; const auto& replacement : backend.replacementHits(core::Lane::Snare))
        EXPECT_NEAR(static_cast<double>(replacement.position), static_cast<double>(onsets[hit++]), 0.003 * rate);

    // Null until the sample has been decoded.
    ASSERT_TRUE(pumpUntil([&] { return backend.samplePeaks(core::Lane::Snare, 1) != nullptr; }));
    const auto peaks = backend.samplePeaks(core::Lane::Snare, 1);
    EXPECT_NEAR(peak(peaks->magnitudes), 0.8f, 0.02f);
    // One peak for each 16 magnitudes, rounded up so that a remainder gets a block too: 33
    // magnitudes give (33 + 15) / 16 = 3.
    EXPECT_EQ(peaks->blockPeaks.size(), (peaks->magnitudes.size() + 15) / 16);
    // The lane plays a single audio file, so there is no sample number 2, and asking for it gives
    // null.
    EXPECT_EQ(backend.samplePeaks(core::Lane::Snare, 2), nullptr);
}

} // namespace
} // namespace bt6::test
