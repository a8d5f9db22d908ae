/*
 * Takes the standalone program through loading, dropping a sound, playing and exporting by way of
 * the editor, and judges the result by the exported file: its bytes, its length or the tone in it.
 * A test as a rule loads a synthetic recording, drops a sound, waits in comesToPlay and exports;
 * load and exportTo end in awaitIdle, so each step finds the last one done. Tests that change
 * something during an export take the state lock, then the audio lock, start the export and make
 * the change before letting go. The last two tests check the MIDI probe and its hook on their own.
 */
#include "drums/Sets.h"
#include "import/AudioFileReader.h"
#include "library/folders/LibraryFolders.h"
#include "platform/ShippedData.h"
#include "processor/midi/MidiProbe.h"
#include "support/Results.h"
#include "support/ToneToms.h"
#include "ui/editor/StandaloneRig.h"
#include "ui/qubedit/QubEditDeps.h"
#include "ui/widgets/choices/B6SegmentGroup.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace bt6::test {
namespace {

std::string bytesOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    // The size goes along with the pointer, because audio data holds zero bytes that would end a C
    // string.
    return {static_cast<const char*>(bytes.getData()), bytes.getSize()};
}

class Standalone : public StandaloneRig {
protected:
    // Counts the hits of the single-track map. A kit's hits are in kitMap, which the kit tests
    // read directly.
    std::size_t hitCount() const { return processor->context().map.store.trackMap.hitCount(); }

    // Checks the file's format, then listens for the tone in a short window on either side of each
    // onset. It is a void function because a failed ASSERT_TRUE returns from it; the calling test
    // goes on.
    static void expectToneOnEveryHit(const juce::File& file, const drums::Track& track, int channels)
    {
        const auto wav = core::readAudioFile(file.getFullPathName().toStdString());
        ASSERT_TRUE(wav);
        EXPECT_EQ(std::tuple(wav->bitsPerSample, wav->sampleRate, wav->channels),
                  std::tuple(24, int(track.sampleRate), channels));

        Signal left;
        const auto interleaved = wav->toFloat();
        // Takes the first channel out of the interleaved frames: with two channels it reads
        // samples 0, 2, 4 and so on.
        for (std::size_t i = 0; i < interleaved.size(); i += channels)
            left.push_back(interleaved[i]);
        // subspan must stay inside its span, so zeros are added to leave room for the window after
        // an onset close to the end of the file.
        left.resize(left.size() + 4096);

        const auto toneAt = [&](std::int64_t start) {
            return amplitudeAt(std::span(left).subspan(start, 256), toneHz, track.sampleRate);
        };
        for (const auto onset : track.onsets()) {
            // For an onset at 10000 this listens from 10200 to 10455, and the next line from 9544
            // to 9799. The 200 samples left out on either side keep the attack itself out of both
            // windows, and the first onset must be at least 456.
            EXPECT_GT(toneAt(onset + 200), 0.1) << onset;
            EXPECT_LT(toneAt(onset - 456), 0.01) << onset;
        }
    }
};

// Runs once in mono at 44.1 kHz and once in stereo at 48 kHz, as the exported file has to take
// over both the rate and the channel count. The second export starts from whatever the first left
// behind in the processor, so equal bytes show that nothing carries over.
TEST_F(Standalone, ExportsTheDroppedSoundOnEveryHitInTheSourcesFormat)
{
    const auto tone = writeTone("tone.wav");
    for (const auto& [rate, channels] : {std::pair(44100, 1), std::pair(48000, 2)}) {
        const auto track = snareTrack(rate);
        load(writeRecording(scratchPath("take.wav"), track.mix, rate, channels));
        EXPECT_EQ(hitCount(), track.notes.size());
        drop({tone});
        ASSERT_TRUE(comesToPlay(tone));

        // An export onto an existing file brings up a question that exportTo does not answer, so
        // each round puts the rate in its file names.
        const auto first = scratch("first " + std::to_string(rate) + ".wav");
        const auto second = scratch("second " + std::to_string(rate) + ".wav");
        exportTo(first);
        exportTo(second);
        EXPECT_EQ(notice(), "");
        expectToneOnEveryHit(first, track, channels);
        EXPECT_TRUE(bytesOf(first) == bytesOf(second));
    }
}

TEST_F(Standalone, ExportsTheStarterTrackWithAStarterSetTheSameEveryTime)
{
    // The search goes through the subfolders too. When nothing is found, getFirst gives an empty
    // File, and the wait for the set below then fails.
    const auto set =
        lib::defaultQubFolder().findChildFiles(juce::File::findFiles, true, "Starter Snare.qub").getFirst();
    load(juce::File(paths::shippedDataFolder() + "/Demo Tracks/Snare Track.wav"));
    // Another sound first: the empty lane may already have been given the starter set.
    const auto tone = writeTone("tone.wav");
    drop({tone});
    ASSERT_TRUE(comesToPlay(tone));
    exportTo(scratch("other.wav"));
    drop({set.getFullPathName()});
    ASSERT_TRUE(comesToPlay(set.getFullPathName().toStdString()));

    // The chooser is left unanswered here, just to read the name that it proposes: the source's
    // name with " (Brontal)" added. exportTo then presses the button anew.
    press("Export");
    EXPECT_EQ(choosers.request->start.getFileName(), "Snare Track (Brontal).wav");
    exportTo(scratch("first.wav"));
    exportTo(scratch("second.wav"));
    EXPECT_TRUE(bytesOf(scratch("first.wav")) == bytesOf(scratch("second.wav")));
    // other.wav was rendered with the tone, so a difference shows that the starter set is what is
    // heard in the later files.
    EXPECT_FALSE(bytesOf(scratch("first.wav")) == bytesOf(scratch("other.wav")));
}

// Makes three files: one before the set arrives, one during which it arrives and one after. The
// first two must be equal and the third must differ.
TEST_F(Standalone, ASetThatArrivesDuringAnExportGoesInWhenItEnds)
{
    const auto set =
        lib::defaultQubFolder().findChildFiles(juce::File::findFiles, true, "Starter Snare.qub").getFirst();
    load(writeRecording(scratchPath("take.wav"), snareTrack(44100).mix, 44100, 1));
    const auto tone = writeTone("tone.wav");
    drop({tone});
    ASSERT_TRUE(comesToPlay(tone));
    exportTo(scratch("before.wav"));

    {
        // Holding the block lock keeps the export at its first block while the set is built and handed over. The
        // state lock comes first, in the order that the processor takes the two.
        const auto state = editor.context().lockState();
        const juce::ScopedLock blocks(processor->context().audioLock());
        press("Export");
        choosers.answer({scratch("during.wav")});
        drop({set.getFullPathName()});
        // The message loop runs here while this thread still holds both locks. The wait ends once
        // the loader has the set but keeps it back for the export's sake.
        ASSERT_TRUE(pumpUntil([&] { return loadout.loader.isHoldingForExport(); }));
        // While the set is held back the lane still names the tone as its sound, so nothing
        // reports a set that is not yet heard.
        EXPECT_EQ(loadout.sets.path(core::Lane::Snare), tone);
        // A direct load behaves differently from a drop: it is refused at once with a text, and
        // nothing is kept for later.
        EXPECT_EQ(loadout.loader.loadQubNow(core::Lane::Snare, set.getFullPathName().toStdString()).error,
                  "An export is running. Wait for it to finish, then load.");
    }
    // This has to come after the scope above has released the locks, since the export cannot get
    // past its first block while they are held.
    awaitIdle();
    EXPECT_TRUE(bytesOf(scratch("during.wav")) == bytesOf(scratch("before.wav")));
    // Nothing is dropped again: the set that was held back goes in by itself once the export is
    // over.
    ASSERT_TRUE(comesToPlay(set.getFullPathName().toStdString()));
    exportTo(scratch("after.wav"));
    EXPECT_FALSE(bytesOf(scratch("after.wav")) == bytesOf(scratch("before.wav")));
}

// Each move is made while an export stands at its first block. That file must equal before.wav,
// and an export made afterwards must differ from it, so the change is neither heard too early nor
// lost.
TEST_F(Standalone, AControlMovedDuringAnExportLeavesTheFileAsItWasSetAndIsHeardAfterIt)
{
    load(writeRecording(scratchPath("take.wav"), snareTrack(44100).mix, 44100, 1));
    const auto tone = writeTone("tone.wav");
    drop({tone});
    ASSERT_TRUE(comesToPlay(tone));
    exportTo(scratch("before.wav"));

    auto& parameters = processor->context().parameters;
    // Builds the parameter's id from the lane and the suffix and sets it with notification, so
    // that the listeners learn of it as they would from a moved control.
    const auto setLane = [&](int lane, std::string_view suffix, float value) {
        params::setValueNotifying(parameters, params::laneParamId(lane, suffix), value);
    };
    // The initial value is the one that before.wav was rendered with. Every round puts it back, so
    // one reference file serves all four moves: the level, for example, goes from 0 to -20 and
    // back to 0.
    const struct {
        int lane;
        std::string_view suffix;
        float value, initial;
    } moves[] = {{core::Lane::Snare, "mute", 1.0f, 0.0f},
                 {core::Lane::Snare, "verb.on", 1.0f, 0.0f},
                 {core::Lane::Snare, "level", -20.0f, 0.0f},
                 {core::Lane::Snare, "blend", 40.0f, 100.0f}};
    for (const auto& move : moves) {
        const auto name = std::string(move.suffix);
        SCOPED_TRACE(name);
        {
            // The export stays at its first block until the change has been made and followed.
            const auto state = editor.context().lockState();
            const juce::ScopedLock blocks(processor->context().audioLock());
            press("Export");
            choosers.answer({scratch("during " + name + ".wav")});
            // Still under both locks, so the new value is in place before the export can render a
            // second block.
            setLane(move.lane, move.suffix, move.value);
        }
        // The locks are free now and the export may be running. Three ticks of the processor, with
        // the waiting messages handled after each, give the change every ordinary chance to reach
        // the engine and so the file.
        for (int tick = 0; tick < 3; ++tick) {
            processor->timerCallback();
            pumpPending();
        }
        awaitIdle();
        EXPECT_TRUE(bytesOf(scratch("during " + name + ".wav")) == bytesOf(scratch("before.wav")))
            << "the file holds what was set when the export began, from its first frame to its last";
        exportTo(scratch("after " + name + ".wav"));
        EXPECT_FALSE(bytesOf(scratch("after " + name + ".wav")) == bytesOf(scratch("before.wav")))
            << "the change is kept";
        // Undoes the move before the next round. Without it the next "during" file would be
        // rendered with two changes and could not equal before.wav.
        setLane(move.lane, move.suffix, move.initial);
        awaitIdle();
    }
    EXPECT_EQ(notice(), "");
}

// The number of heads tells which version of the file is playing: the set is written with three
// sounds, then saved again with two under the same path while an export runs.
TEST_F(Standalone, ASetSavedDuringAnExportPlaysInEveryLaneAndSlotThatHoldItWhenTheExportEnds)
{
    const auto set =
        drums::writeSet(scratchPath("Shared.qub"), drums::makeSetOf({noise(3000, 1), noise(3000, 2), noise(3000, 3)}));
    load(writeRecording(scratchPath("take.wav"), snareTrack(44100).mix, 44100, 1));
    // An automatic set load into either lane would replace the shared set and change the head
    // counts, so it is kept off both.
    keepScoutOff(core::Lane::Snare);
    keepScoutOff(core::Lane::Kick);
    {
        const auto lock = editor.context().lockState();
        for (const int lane : {core::Lane::Snare, core::Lane::Kick})
            ASSERT_EQ(loadout.loader.loadQubNow(lane, set).error, "");
        // The same file goes into a stack slot as well. That makes three holders, two lanes and
        // one slot, which are loaded by two different objects.
        ASSERT_EQ(loadout.stacks.loadIntoStackSlot(core::Lane::Kick, 0, set), "");
    }
    const auto& engine = processor->context().engine;
    const auto headCounts = [&] {
        // A lane or slot without an instrument counts as 0 heads, so a set that never arrived
        // shows up as a wrong number and not as a null access.
        const auto heads = [](const auto& instrument) { return instrument ? instrument->heads.headCount() : 0u; };
        return std::tuple(heads(engine.laneInstrument(core::Lane::Snare)),
                          heads(engine.laneInstrument(core::Lane::Kick)),
                          heads(engine.slotInstrument(core::Lane::Kick, 0)));
    };
    ASSERT_EQ(headCounts(), std::tuple(3u, 3u, 3u));

    {
        const auto state = editor.context().lockState();
        const juce::ScopedLock blocks(processor->context().audioLock());
        press("Export");
        choosers.answer({scratch("during.wav")});
        // Overwrites the file on disk while the export stands at its first block with the
        // three-sound version already in the engine.
        drums::writeSet(set, drums::makeSetOf({noise(3000, 1), noise(3000, 2)}));
        // Announces the save as the set's editor does. Both paths are the same, which stands for a
        // save in place and not for one under a new name.
        shell.makeQubEditDeps(core::Lane::Snare, true)
            .saveFollower->followWritten(ui::qubedit::SetWritten{.previousPath = set, .path = set});
        // The loader keeps the lanes' sets and the stacks keep the slots', so both have to be
        // holding before the counts say anything about all three places.
        ASSERT_TRUE(pumpUntil([&] {
            return loadout.loader.isHoldingForExport() && loadout.stacks.isHoldingForExport();
        })) << "the saved set waits for the export";
        EXPECT_EQ(headCounts(), std::tuple(3u, 3u, 3u)) << "the export renders the sets that it began with";
    }
    awaitIdle();
    // The held sets may go in a little after the export has ended, so the counts are polled. The
    // check that follows prints the actual counts if the wait ran out.
    EXPECT_TRUE(pumpUntil([&] { return headCounts() == std::tuple(2u, 2u, 2u); }));
    EXPECT_EQ(headCounts(), std::tuple(2u, 2u, 2u)) << "every lane and slot that held the set plays the saved file";
    EXPECT_EQ(notice(), "");
}

// Cancels a load and then an export. Both must leave things as they were: the earlier recording
// with its hits, the file at the destination, and the play position.
TEST_F(Standalone, CancellingKeepsThePreviousFileAndTheDestination)
{
    load(writeRecording(scratchPath("short.wav"), snareTrack(44100).mix, 44100, 1));
    // 120 strokes make a recording of 0.5 * 120 - 0.19 = 59.81 seconds, long enough for a job to
    // be still running when the cancel comes.
    const auto longTake = writeRecording(scratchPath("long.wav"), snareTrack(44100, 120).mix, 44100, 2);

    // Calls the workflow directly, because load would wait until the job had ended and leave
    // nothing to cancel.
    workflow.standaloneLoadFile(longTake);
    press("Cancel");
    awaitIdle();
    EXPECT_EQ(status().fileName, "short.wav");
    EXPECT_EQ(hitCount(), 6u);

    load(longTake);
    const auto destination = scratch("out.wav");
    // A short text stands for the user's earlier file. If the cancelled export had touched the
    // destination, these bytes would be gone.
    destination.replaceWithText("precious");
    std::optional<ExportOutcome> outcome;
    // A position other than zero, so that a transport put back to the start could be told from one
    // put back to where it was.
    workflow.seek(1234);
    workflow.standaloneExport(destination, [&](auto ended, auto) { outcome = ended; });
    // While the export runs, a load is refused through the returned text and the running job goes
    // on.
    EXPECT_EQ(workflow.standaloneLoadFile(longTake), "An export is running. Wait for it to finish, then load.");
    workflow.cancelStandaloneJobs();
    awaitIdle();

    EXPECT_EQ(outcome, ExportOutcome::Cancelled);
    EXPECT_EQ(bytesOf(destination), "precious");
    EXPECT_EQ(processor->filePlayer().status().position, 1234);
    EXPECT_FALSE(processor->isSuspended());
}

// JUCE's own dialog asks nothing; a desktop's has asked about the name as typed, not the one with the extension added.
TEST_F(Standalone, AsksBeforeAnExportReplacesAFileUnlessTheDialogHasAsked)
{
    load(writeRecording(scratchPath("take.wav"), snareTrack(44100).mix, 44100, 1));
    const auto earlier = scratch("out.wav");
    // The earlier content is a known text, so any other content means that an export has taken its
    // place.
    const auto exported = [&] { return bytesOf(earlier) != "an earlier export"; };

    // A typed "out" becomes out.wav, so both spellings lead to the same file. In the third case
    // the desktop's dialog has looked for "out" and found nothing to ask about, so the program has
    // to ask.
    for (const auto& [desktopDialog, typed] :
         {std::pair(false, "out.wav"), std::pair(false, "out"), std::pair(true, "out")}) {
        // Put back in every round, because the round before ended by replacing it.
        earlier.replaceWithText("an earlier export");
        choosers.asksLikeTheDesktop = desktopDialog;
        // exportTo comes back with the question still open: the export has not begun, so there is
        // nothing for awaitIdle to wait for.
        exportTo(scratch(typed));
        EXPECT_EQ(notice(), "Replace that file?: out.wav already exists in this folder.") << typed;
        press("CANCEL");
        awaitIdle();
        EXPECT_FALSE(exported()) << typed;

        exportTo(scratch(typed));
        press("REPLACE");
        awaitIdle();
        EXPECT_TRUE(exported()) << typed;
    }

    // The remaining combination: the dialog has asked about the very name that is written, and a
    // second question would be one too many.
    earlier.replaceWithText("an earlier export");
    choosers.asksLikeTheDesktop = true;
    exportTo(earlier);
    EXPECT_EQ(notice(), "");
    EXPECT_TRUE(exported());
}

TEST_F(Standalone, WordsWhatItRefuses)
{
    scratch("song.m4a").replaceWithText("not audio");
    load(scratch("song.m4a"));
    EXPECT_EQ(notice(), "Cannot load that file: Brontal cannot read song.m4a: not an audio file.");
    // A missing file is refused by the returned text straight away, without a job or a dialog.
    EXPECT_EQ(workflow.standaloneLoadFile(scratch("lost.wav")).toStdString(),
              "That file is gone: " + scratchPath("lost.wav"));

    // Two limits meet here. 201'326'592 stereo frames just pass and one more does not, although
    // going from 96 kHz to 44.1 kHz would shorten it, so the length at the source counts. The last
    // one has fewer samples at the source, but 8 kHz to 192 kHz makes 24 times as many, 2.4
    // billion, so the length after conversion counts too.
    EXPECT_FALSE(isTooLongToLoad(201'326'592, 2, 44100.0, 44100.0));
    EXPECT_TRUE(isTooLongToLoad(201'326'593, 2, 96000.0, 44100.0));
    EXPECT_TRUE(isTooLongToLoad(100'000'000, 1, 8000.0, 192000.0));

    // A device that starts during an export is heeded afterwards, and the file then follows its rate.
    std::optional<juce::String> refusal;
    // Keeps the text that the export ends with. No value means that the callback has not come yet,
    // an empty text that the export succeeded, and anything else is the reason it did not.
    const auto noteText = [&](auto, auto text) { refusal = text; };
    load(writeRecording(scratchPath("take.wav"), snareTrack(44100).mix, 44100, 1));
    // The export is written under a name 10 bytes longer first.
    for (const auto& [length, refusedForLength] : {std::pair(245, false), std::pair(246, true)}) {
        // ".wav" takes 4 of the bytes. With the 10 bytes added during the write, a name of 245
        // comes to 255, the longest that common file systems take, and one of 246 comes to 256.
        const auto destination = scratch(std::string(static_cast<std::size_t>(length) - 4, 'x') + ".wav");
        std::optional<juce::String> refused;
        workflow.standaloneExport(destination, [&](auto, auto said) { refused = said; });
        awaitIdle();
        EXPECT_EQ(refused, refusedForLength ? "Could not write to " + destination.getFullPathName() +
                                                  " (its name is longer than 245 bytes)."
                                            : juce::String())
            << length;
    }
    workflow.standaloneExport(scratch("out.wav"), noteText);
    juce::String second;
    // The refusal comes before the call returns, so its text can be checked without running the
    // message loop.
    workflow.standaloneExport(scratch("other.wav"), [&](auto, auto text) { second = text; });
    EXPECT_EQ(second, "An export is already running.");
    // The device starts at 48 kHz while the first export is still under way. That export must end
    // without an error all the same.
    processor->prepareToPlay(48000.0, 256);
    awaitIdle();
    EXPECT_EQ(refusal, "");
    // Cleared so that the empty text of the first export cannot pass for the result of the second.
    refusal.reset();
    workflow.standaloneExport(scratch("out.wav"), noteText);
    awaitIdle();
    EXPECT_EQ(refusal, "");
}

TEST_F(Standalone, TrustsNoHeaderAndNamesWhatItCannotOpen)
{
    // An automatic set load that lands between the two exports, or during one, would part them.
    keepScoutOff(core::Lane::Snare);
    const auto take = [](const std::string& name) {
        return writeRecording(scratchPath(name), snareTrack(44100).mix, 44100, 1);
    };
    const std::string longName(300, 'n');
    scratch("folder.wav").createDirectory();
    // withField overwrites four bytes at an offset counted from the chunk's id. In "fmt " offset
    // 12 is the sample rate, 8 holds the format and the channel count, and 20 the frame size and
    // the bits per sample. So 3 | 1 << 16 is format 3, float, with one channel, and 8 | 64 << 16
    // is 8 bytes a frame at 64 bits. In "data" offset 4 is the size. The last name is 304 bytes
    // long.
    const std::pair<juce::File, std::string> refused[]{
        {withField(take("fast.wav"), "fmt ", 12, 1'000'000'000),
         "Brontal cannot read fast.wav (1000000000 Hz; only 8 kHz to 384 kHz is imported)."},
        {withField(take("slow.wav"), "fmt ", 12, 1),
         "Brontal cannot read slow.wav (1 Hz; only 8 kHz to 384 kHz is imported)."},
        {withField(withField(take("f64.wav"), "fmt ", 8, 3 | 1 << 16), "fmt ", 20, 8 | 64 << 16),
         "Brontal cannot read f64.wav (64-bit float samples; only 8- to 32-bit samples are imported)."},
        {withField(take("adpcm.wav"), "fmt ", 8, 2 | 1 << 16),
         "Brontal cannot read adpcm.wav (samples in WAV format 2; only PCM and float samples are imported)."},
        {withField(take("silent.wav"), "data", 4, 0), "silent.wav has no audio in it."},
        {scratch("folder.wav"), "folder.wav is a folder, not an audio file."},
        {scratch(longName + ".wav"),
         "That file's name is too long to open (over 255 bytes): " + scratchPath(longName + ".wav")},
    };
    // No file was loaded before these, so filePresent has to stay false through all of them.
    for (const auto& [file, text] : refused) {
        load(file);
        EXPECT_EQ(notice(), "Cannot load that file: " + text);
        EXPECT_FALSE(status().filePresent);
    }

    // A header that claims 700 MB of data in a file of a few seconds loads and exports as the intact file does.
    const auto recording = snareTrack(44100);
    load(take("intact.wav"));
    exportTo(scratch("intact out.wav"));
    load(withField(take("claims more.wav"), "data", 4, 700'000'000));
    editor.timerCallback();
    // The length comes from the frames that are really there: the recording lasts 2.81 seconds,
    // which reads as 2.8.
    EXPECT_EQ(notice(), "Part of that file is missing: claims more.wav is shorter than its header says. It holds " +
                            juce::String(double(recording.mix.size()) / 44100.0, 1) +
                            " s of audio, and that is what was loaded.");
    EXPECT_EQ(hitCount(), recording.notes.size());
    exportTo(scratch("out.wav"));
    EXPECT_EQ(valueOf(core::readAudioFile(scratchPath("out.wav"))).frames,
              valueOf(core::readAudioFile(scratchPath("intact out.wav"))).frames);

    // A FLAC file cut short, which JUCE's reader would fill out with silence, says so in the same words.
    const auto flac = scratch("cut.flac");
    {
        // The writer owns the stream, and its end at the close of this scope finishes the file.
        // Only then can the file be measured and cut.
        const std::unique_ptr<juce::AudioFormatWriter> writer(
            juce::FlacAudioFormat().createWriterFor(new juce::FileOutputStream(flac), 44100, 1, 24, {}, 5));
        const float* channels[]{recording.mix.data(), nullptr};
        ASSERT_TRUE(writer->writeFromFloatArrays(channels, 1, static_cast<int>(recording.mix.size())));
    }
    std::filesystem::resize_file(flac.getFullPathName().toStdString(), static_cast<std::uintmax_t>(flac.getSize() / 2));
    const auto held = valueOf(core::openAudioFile(flac.getFullPathName().toStdString())).frames;
    // Makes sure that the cut was deep enough to cost audio; otherwise there would be nothing to
    // report.
    ASSERT_LT(held, static_cast<std::int64_t>(recording.mix.size()));
    load(flac);
    editor.timerCallback();
    // A file cut short is loaded as far as it goes: the notice informs and does not refuse.
    EXPECT_TRUE(status().filePresent);
    EXPECT_EQ(notice(), "Part of that file is missing: cut.flac is shorter than its header says. It holds " +
                            juce::String(double(held) / 44100.0, 1) + " s of audio, and that is what was loaded.");
}

TEST_F(Standalone, ALoadBeginsTheUndoHistoryAnew)
{
    // Clicks the segment as a user does, so that the change enters the undo history. The mode's
    // number serves as the segment's index, so the two orders have to agree.
    const auto pickMode = [this](params::InputMode mode) {
        pumpPending();
        auto& modes = control<ui::widgets::B6SegmentGroup>(editor, "Input mode");
        click(modes, modes.segmentBounds(static_cast<int>(mode)).getCentre());
        processor->timerCallback();
    };
    const auto undoable = [this] {
        pumpPending();
        return std::pair(control<juce::Button>(editor, "Undo").isEnabled(),
                         control<juce::Button>(editor, "Redo").isEnabled());
    };
    // Starts from Live, so that picking Drum is a real change and leaves a step to undo.
    setMode(params::InputMode::Live);
    pickMode(params::InputMode::Drum);
    ASSERT_EQ(undoable(), std::pair(true, false));

    load(writeRecording(scratchPath("take.wav"), snareTrack(44100).mix, 44100, 1));
    editor.timerCallback();
    EXPECT_EQ(undoable(), std::pair(false, false));
    // The argument chooses the direction: false undoes, true redoes. With an empty history the
    // call reports false and changes nothing.
    EXPECT_FALSE(shell.undoHost.undoOrRedo(false));
    // The load drops the steps but keeps the mode that they led to.
    EXPECT_EQ(processor->context().inputMode(), params::InputMode::Drum);

    // What the user does on the new track is undone and redone as ever.
    pickMode(params::InputMode::Live);
    ASSERT_TRUE(shell.undoHost.undoOrRedo(false));
    EXPECT_EQ(processor->context().inputMode(), params::InputMode::Drum);
    EXPECT_EQ(undoable(), std::pair(false, true));
    ASSERT_TRUE(shell.undoHost.undoOrRedo(true));
    EXPECT_EQ(processor->context().inputMode(), params::InputMode::Live);
}

// The same button is pressed on the same recording twice, first with no audio block behind it and
// then right after one, so the block alone decides between the notice and playing.
TEST_F(Standalone, PlaySaysSoWhenNoAudioDeviceRuns)
{
    load(writeRecording(scratchPath("take.wav"), snareTrack(44100).mix, 44100, 1));
    press("Play");
    EXPECT_EQ(notice(), "There is no audio device: Brontal plays the file through an audio device, and none is "
                        "running. Choose an output in Options, Audio/MIDI Settings, then press Play again.");
    EXPECT_FALSE(status().playing);
    press("OK");

    pressPlayWhileADeviceRuns();
    EXPECT_TRUE(status().playing);
}

// Covers two ways to analyse again: a changed gate, which starts a new pass, and a re-detection
// asked for over the whole timeline.
TEST_F(Standalone, AnalysesAgainWhenTheGateChangesAndFinishesRedetectedHits)
{
    auto& context = processor->context();
    auto& store = context.map.store;
    load(writeRecording(scratchPath("take.wav"), snareTrack(44100).mix, 44100, 1));
    processor->timerCallback();

    const int firstPass = store.trackMap.passOption;
    params::setValueNotifying(context.parameters, "snare.gate.on", 1.0f);
    ASSERT_TRUE(pumpUntil([&] { return store.trackMap.passOption > firstPass; }));
    // The lane has to be complete at the moment that the new pass shows, with no gap left to fill.
    EXPECT_TRUE(store.trackCoverage.isLaneComplete(core::Lane::Snare));

    context.map.redetectLane(core::Lane::Snare, {0, store.trackMap.timelineLength}, {});
    ASSERT_TRUE(pumpUntil([&] { return context.map.finishing.counters(core::Lane::Snare).windowsApplied > 0; }));
    // Still the six strokes of snareTrack: the hits found again take the place of the old ones and
    // are not added to them.
    EXPECT_EQ(hitCount(), 6u);
    EXPECT_FALSE(store.refiner.hasUncapturedHits(core::Lane::Snare, map::wholeTimeline));
}

TEST_F(Standalone, SplitsAKitOnceForItsExportAndForANewThreshold)
{
    const auto notes = drums::rockBeat(1, 100.0);
    const auto kit = drums::renderTrack(notes, 44100, 3.0);
    const auto tone = writeTone("tone.wav");
    setMode(params::InputMode::Kit);
    // A dropped sound goes to the selected lane, so the snare is selected first.
    shell.laneSelection.select(core::Lane::Snare);
    drop({tone});
    ASSERT_TRUE(comesToPlay(tone));
    load(writeRecording(scratchPath("kit.wav"), kit.mix, 44100, 1));
    // load has waited for the split as well, so the kit must be ready now. On failure the kit
    // report says what was wrong.
    ASSERT_TRUE(status().exportReady) << int(status().kitReport.problem) << status().kitReport.detail;

    const auto& kitMap = processor->context().map.store.kitMap;
    EXPECT_EQ(kitMap.hitsIn(core::Lane::Kick).size(), kit.onsets(drums::Drum::Kick).size());

    exportTo(scratch("out.wav"));
    const auto output = core::readAudioFile(scratchPath("out.wav"))->toFloat();
    for (const auto onset : kit.onsets(drums::Drum::Snare)) {
        // Listens from 400 to 655 samples after the onset, and below from 700 to 445 before it.
        // The distances are wider and the lower limit is looser than in expectToneOnEveryHit, as
        // other drums sound around the snare here.
        EXPECT_GT(amplitudeAt(std::span(output).subspan(onset + 400, 256), toneHz, 44100.0), 0.1) << onset;
        EXPECT_LT(amplitudeAt(std::span(output).subspan(onset - 700, 256), toneHz, 44100.0), 0.03) << onset;
    }

    // The pass's findings are filtered again; the lane is not sent back to be analysed.
    const auto& coverage = processor->context().map.store.kitCoverage;
    ASSERT_EQ(coverage.stateAt(core::Lane::Kick, 1000), map::CoverageState::Analysed);
    params::setValueNotifying(processor->context().parameters, "kick.kit.threshold", -24.0f);
    processor->timerCallback();
    // Read straight after the tick, with no message loop in between, so a lane sent back for
    // analysis could not have become Analysed again unnoticed.
    EXPECT_EQ(coverage.stateAt(core::Lane::Kick, 1000), map::CoverageState::Analysed);
}

TEST_F(Standalone, AKitThresholdMovedDuringAnExportLeavesTheFileAsItWasSetAndIsHeardAfterIt)
{
    const auto kit = drums::renderTrack(drums::rockBeat(1, 100.0), 44100, 3.0);
    const auto tone = writeTone("tone.wav");
    setMode(params::InputMode::Kit);
    shell.laneSelection.select(core::Lane::Snare);
    drop({tone});
    ASSERT_TRUE(comesToPlay(tone));
    load(writeRecording(scratchPath("kit.wav"), kit.mix, 44100, 1));
    exportTo(scratch("before.wav"));
    {
        const auto state = editor.context().lockState();
        const juce::ScopedLock blocks(processor->context().audioLock());
        press("Export");
        choosers.answer({scratch("during.wav")});
        params::setValueNotifying(processor->context().parameters, "snare.kit.threshold", -3.0f);
        // Ticks the processor while the export stands at its first block, so that it meets the new
        // threshold in the middle of the job.
        processor->timerCallback();
    }
    awaitIdle();
    EXPECT_TRUE(bytesOf(scratch("during.wav")) == bytesOf(scratch("before.wav")));
    // A tick after the job's end lets the processor take up the threshold before the next export
    // starts.
    processor->timerCallback();
    exportTo(scratch("after.wav"));
    EXPECT_FALSE(bytesOf(scratch("after.wav")) == bytesOf(scratch("before.wav"))) << "the threshold is kept";
}

TEST_F(Standalone, ATomStruckAgainAtThePitchItStillRingsAtIsInTheMapOfTheLoadedTake)
{
    shell.laneSelection.select(core::Lane::Toms);
    const auto& fill = floorTomStruckAgainFill;
    load(writeRecording(scratchPath("fill.wav"), tomFill(fill, 2.8, 1), 44100, 1));
    const auto& trackMap = processor->context().map.store.trackMap;
    const auto hits = trackMap.hitsIn(core::Lane::Toms);
    // An assertion, since the loop below uses the index of a stroke to read the hit that belongs
    // to it.
    ASSERT_EQ(hits.size(), fill.size());
    // Strokes are given in seconds and hits in samples, so a stroke at 1.0 s is expected at 44100.
    // The 2 ms allowed come to 88.2 samples.
    for (std::size_t i = 0; i < fill.size(); ++i)
        EXPECT_NEAR(static_cast<double>(hits[i].windowStart(trackMap.factor)), fill[i].seconds * 44100.0, 0.002 * 44100)
            << "stroke " << i;
}

/// How far after the transient the sound near it first reaches a fifth of its peak, in samples.
std::vector<std::int64_t> startsAfter(const Signal& output, std::span<const std::int64_t> onsets, int rate)
{
    std::vector<std::int64_t> lateness;
    for (const auto onset : onsets) {
        // Looks from 20 ms before the onset to 20 ms after it: at 48 kHz that is 960 samples to
        // either side. An onset near the start is held at sample 0.
        const auto from = std::max<std::int64_t>(0, onset - rate / 50);
        const auto span = std::span(output).subspan(from, rate / 25);
        const float top = peak(span);
        // The level is relative to the peak nearby, so soft and loud hits are measured alike. In a
        // silent window the first sample already counts, which gives 20 ms early, far outside the
        // limits used below.
        const auto first = std::ranges::find_if(span, [top](float x) { return std::abs(x) >= 0.2f * top; });
        lateness.push_back(from + (first - span.begin()) - onset);
    }
    return lateness;
}

TEST_F(Standalone, ReplacementsStartOnTheirTransientsInBothAlignments)
{
    struct Case {
        const char* set;
        int lane;
        const char* alignment;
        int rate;
        int channels;
        // pitchedKick is fastest at its start, at 160 Hz. A cycle there lasts 6.25 ms and a
        // quarter of it 1.56 ms, hence the 1.5 of the kick's cases.
        double phaseLimitMs; ///< a quarter of the drum's shortest cycle
    };
    const auto snare = drums::render({.drum = drums::Drum::Snare}, 48000.0);
    for (const auto& [set, lane, alignment, rate, channels, phaseLimitMs] :
         {Case{"Starter Kick.qub", core::Lane::Kick, "kick.align.mode", 44100, 1, 1.5},
          Case{"Starter Kick.qub", core::Lane::Kick, "kick.align.mode", 48000, 2, 1.5},
          Case{"Starter Snare.qub", core::Lane::Snare, "snare.align.mode", 48000, 2, 1.3}}) {
        const auto path =
            lib::defaultQubFolder().findChildFiles(juce::File::findFiles, true, set).getFirst().getFullPathName();
        std::vector<std::int64_t> onsets;
        // Half a second apart, plus an uneven 0, 37, 74, 10, 47 and so on samples, so that the
        // onsets do not sit on a regular grid. The last lies 5.75 seconds and 3 samples in, well
        // inside the 6.5 seconds of the track.
        for (int i = 0; i < 12; ++i)
            onsets.push_back(rate / 4 + i * rate / 2 + (i * 37) % 101);
        // One branch makes a new signal, so the expression gives a temporary in either case, and
        // the const reference keeps it alive for the rest of the round.
        const auto& hit = lane == core::Lane::Kick ? pitchedKick(rate) : snare;
        shell.laneSelection.select(lane);
        load(writeRecording(scratchPath("take.wav"), trackOf(hit, onsets, 6 * rate + rate / 2), rate, channels));
        drop({path});
        ASSERT_TRUE(comesToPlay(path.toStdString(), lane));

        // Mode 0 may move a start by up to the phase limit, mode 1 by half a millisecond. At 48
        // kHz the kick's limits come to 72 and 24 samples.
        for (const auto& [mode, limitMs] : {std::pair(0.0f, phaseLimitMs), std::pair(1.0f, 0.5)}) {
            params::setValueNotifying(processor->context().parameters, alignment, mode);
            processor->timerCallback();
            // Removes the file of the mode before, so that the export does not stop to ask about
            // replacing it.
            scratch("out.wav").deleteFile();
            exportTo(scratch("out.wav"));
            const auto output = core::readAudioFile(scratchPath("out.wav"))->toFloat();
            std::vector<float> left;
            for (std::size_t i = 0; i < output.size(); i += channels)
                left.push_back(output[i]);
            for (const auto late : startsAfter(left, onsets, rate))
                EXPECT_LE(std::abs(late), limitMs * rate / 1000) << set << " at " << rate << ", mode " << mode;
        }
    }
}

TEST(MidiProbe, PassesOnlyForAChildThatEndsWellInTime)
{
    const auto passes = [](const juce::String& script, int timeoutMs) {
        const juce::File program(scratchPath("probe"));
        // Written without a byte order mark and with plain line feeds, because the system looks
        // for "#!" in the very first bytes and would take a carriage return as part of the shell's
        // name.
        program.replaceWithText("#!/bin/sh\n" + script + "\n", false, false, "\n");
        program.setExecutePermission(true);
        return passesMidiProbe(program, timeoutMs);
    };
    // The script succeeds only if the flag arrives as its first argument. The long time limit here
    // and in the next two cases keeps a slow machine from turning the result into a timeout.
    EXPECT_TRUE(passes("test \"$1\" = --bt6-midi-probe", 60'000));
    EXPECT_FALSE(passes("kill -KILL $$", 60'000));
    EXPECT_FALSE(passes("exit 3", 60'000));
    // exec puts the sleep in the shell's own process, so the child itself is what outlasts the 50
    // ms.
    EXPECT_FALSE(passes("exec sleep 60", 50));
}

TEST(MidiProbe, EveryListingAsksTheHookAndARefusalIsCounted)
{
    // The hook is global. The guard takes it out however the test ends, so that no later test
    // meets it.
    const juce::ScopeGuard unhook{[] { midiProbeHook = nullptr; }};
    // The counter is global as well and may already have counted elsewhere, so the test looks at
    // the difference.
    const int skippedBefore = midiEnumerationsSkipped;
    EXPECT_TRUE(mayListMidiDevices()) << "without a hook, as in a plug-in";
    midiProbeHook = +[] { return false; };
    EXPECT_FALSE(mayListMidiDevices());
    // Asked twice on purpose: the hook is asked anew each time, so both refusals count, and a hook
    // that agrees is heeded at once.
    EXPECT_FALSE(mayListMidiDevices());
    midiProbeHook = +[] { return true; };
    EXPECT_TRUE(mayListMidiDevices());
    EXPECT_EQ(midiEnumerationsSkipped - skippedBefore, 2);
}

} // namespace
} // namespace bt6::test
