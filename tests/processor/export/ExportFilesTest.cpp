/*
 * Checks an export from the first render to the finished file. A rendered tone goes into a working
 * WAV, which is then converted to the source's rate, width and channel count and put at the
 * destination. Since the tone is known, the result can be compared with a computed sine, and
 * failed or cancelled runs are judged by what they leave on disk. Separate tests cover the
 * workspace folders, which are claimed by a process id, and the texts shown for sizes, names and
 * state tags.
 */
#include "core/Paths.h"
#include "processor/export/ExportTexts.h"
#include "processor/export/FinalFile.h"
#include "processor/export/StateTags.h"
#include "processor/export/WorkingFile.h"
#include "processor/export/WorkingFolder.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace bt6::standalone {
namespace {

class ExportFiles : public testing::Test {
protected:
    /// Renders a "processor" that delays one second of a tone by 100 frames, on the left side only.
    WorkingRenderResult render()
    {
        const WorkingRenderSpec spec{48000, 5, 48000.0, 64, 30.0, 1e-6f, [] { return 100; }};
        // Starts below zero so that the first 100 frames are silent, matching the latency the spec
        // reports. The count runs on from block to block.
        std::ptrdiff_t position = -100;
        const auto renderBlock = [&](juce::AudioBuffer<float>& block, int frames) {
            for (int i = 0; i < frames; ++i, ++position)
                block.setSample(0, i, position >= 0 && position < 48000 ? tone[position] : 0.0f);
        };
        return renderWorkingFile(working, spec, renderBlock, cancel, {});
    }

    const test::Signal tone = test::sine(48000, 1000.0, 48000.0);
    const juce::File working{test::scratchPath("work/export.f32.wav")};
    // Kept in another folder than the working file, so that a count of the files here sees only
    // what the final write leaves.
    const juce::File destination{test::scratchPath("out/Take.wav")};
    const ExportSpec mono44k{24, 44100.0, 1, 48000.0, true};
    std::atomic<bool> cancel = false;
};

TEST_F(ExportFiles, TheResultIsInTimeAtTheSourcesRateAndEndsAfterASilentSecond)
{
    const auto rendered = render();
    // 48000 frames of tone and a silent second of 48000 more; the 100 frames of latency don't move
    // the tone in the file.
    EXPECT_NEAR(rendered.framesWritten, 96000, 128);
    destination.replaceWithText("old");
    ASSERT_EQ(writeFinalFile(destination, working, 48000, mono44k).message, "");

    const std::unique_ptr<juce::AudioFormatReader> reader(
        juce::WavAudioFormat().createReaderFor(destination.createInputStream().release(), true));
    // Only the first 48000 working frames are converted, so the silent second is left out: 48000 *
    // 44100 / 48000 = 44100.
    EXPECT_EQ(std::tuple(reader->sampleRate, reader->numChannels, reader->bitsPerSample, reader->lengthInSamples),
              std::tuple(44100.0, 1u, 24u, 44100));

    juce::AudioBuffer<float> audio(1, 43000);
    // Reading from frame 441 skips 10 ms, which is ten whole cycles at 1000 Hz, so the expected
    // sine can start at phase zero. It has half the amplitude because the mono mix averages the
    // tone with a silent right side.
    reader->read(&audio, 0, 43000, 441, true, false);
    EXPECT_LT(test::errorDb({audio.getReadPointer(0), 43000}, test::sine(43000, 1000.0, 44100.0, 0.5f)), -80.0);
}

TEST_F(ExportFiles, ConvertsUpAsWellAsDownAndRefusesRatesTooFarApartEitherWay)
{
    render();
    const ExportSpec mono384k{24, 384000.0, 1, 48000.0, true};
    ASSERT_EQ(writeFinalFile(destination, working, 48000, mono384k).message, "");
    const std::unique_ptr<juce::AudioFormatReader> reader(
        juce::WavAudioFormat().createReaderFor(destination.createInputStream().release(), true));
    EXPECT_EQ(reader->lengthInSamples, 384000);
    juce::AudioBuffer<float> audio(1, 300000);
    // Frame 3840 is again 10 ms in, at 384000 Hz.
    reader->read(&audio, 0, 300000, 3840, true, false);
    EXPECT_LT(test::errorDb({audio.getReadPointer(0), 300000}, test::sine(300000, 1000.0, 384000.0, 0.5f)), -80.0);

    constexpr double farthest = 4194046.0;
    // The two rates lie one step past the limit, the first above the session's rate and the second
    // below it.
    for (const double sourceRate : {48000.0 * (farthest + 1.0), 48000.0 / (farthest + 1.0)}) {
        const auto refused = writeFinalFile(destination, working, 48000, {24, sourceRate, 1, 48000.0, true});
        EXPECT_EQ(refused.message, "That file's sample rate is too far from the session's to convert.") << sourceRate;
        EXPECT_FALSE(tempFileFor(destination).exists());
    }
}

TEST_F(ExportFiles, ADownsamplingBlockAsksForNoMoreThanOneInputBuffer)
{
    constexpr std::int64_t frames = 4194046 + 48000;
    // The render helper isn't used here, so the test makes both folders itself.
    ASSERT_TRUE(working.getParentDirectory().createDirectory() && destination.getParentDirectory().createDirectory());
    {
        // The writer must be gone before the conversion starts, because a WAV writer completes its
        // header when it is destroyed.
        auto writer = makeWavWriter(working.createOutputStream(), 48000.0, 2, 32);
        ASSERT_NE(writer, nullptr);
        const juce::AudioBuffer<float> silence(2, 65536);
        for (std::int64_t done = 0; done < frames; done += 65536)
            ASSERT_TRUE(writer->writeFromAudioSampleBuffer(silence, 0,
                                                           static_cast<int>(std::min<std::int64_t>(65536, frames - done))));
    }
    std::vector<std::int64_t> done{0};
    const ConvertOptions options{[&](std::int64_t frame, std::int64_t) { done.push_back(frame); }, {}, 1 << 20};
    const auto written = writeFinalFile(destination, working, frames, {24, 480.0, 1, 48000.0, true}, options);
    ASSERT_TRUE(written.ok) << written.message;
    EXPECT_EQ(written.framesWritten, 42420);
    // The leading 0 is the test's own; the conversion reports twice. The first block gives 4194046
    // / 100 = 41940 whole frames, and all 4242046 inputs give 42420.
    EXPECT_EQ(done, (std::vector<std::int64_t>{0, 41940, 42420})); // 4194046 inputs a block at 100 to 1
}

TEST_F(ExportFiles, CancellingOrFailingLeavesTheDestinationAndNothingElse)
{
    const auto frames = render().framesWritten;
    destination.replaceWithText("old");
    int blocks = 0;
    // The third time it is asked, the callback answers yes, so the conversion stops after it has
    // begun.
    EXPECT_TRUE(writeFinalFile(destination, working, frames, mono44k, {{}, [&] { return ++blocks > 2; }}).cancelled);
    // Asking for one frame more than the working file holds makes the read come up short.
    EXPECT_EQ(writeFinalFile(destination, working, frames + 1, mono44k).message,
              "The export's working file could not be read back.");
    EXPECT_EQ(destination.loadFileAsString(), "old");

    const auto folder = destination.getParentDirectory();
    // A folder stands where the file should go, so the conversion can run but the last step,
    // putting the result in place, fails.
    EXPECT_EQ(writeFinalFile(folder, working, frames, mono44k).message,
              "Could not put the finished file at " + folder.getFullPathName() + ".");
    EXPECT_FALSE(tempFileFor(folder).exists());
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1);

    // The parent folder "gone" doesn't exist, so no file can be opened there.
    const auto unwritable = folder.getChildFile("gone/Take.wav");
    EXPECT_EQ(writeFinalFile(unwritable, working, frames, mono44k).message,
              "Could not write to " + unwritable.getFullPathName() + " (permission denied, or the disk is full).");

    cancel = true;
    EXPECT_TRUE(render().cancelled);
    // The file from the first render is gone too, so a cancelled render leaves no older result to
    // be taken for its own.
    EXPECT_FALSE(working.exists());
}

TEST(WorkingFolder, NeedsRoomAndSweepsOnlyWhatEndedProcessesLeft)
{
    WorkingFolder own;
    // The largest frame count must still come out as too much room, not wrap round to a small or
    // negative size. The same object can then be created with a size that fits.
    EXPECT_EQ(own.create(workspaceBytesFor(std::numeric_limits<std::int64_t>::max())).code, WorkspaceCode::NoSpace);
    ASSERT_TRUE(own.create(workspaceBytesFor(0)).ok());

    const auto root = paths::appDataFolder().getChildFile("Workspace");
    // Plants a folder as another process would leave it, with one process id in its name and
    // another, if wished, in its stamp.
    const auto leave = [&](const juce::String& owner, const juce::String& stamped) {
        const auto stamp = root.getChildFile(owner + "-" + juce::Uuid().toString() + "/owner.stamp");
        stamp.create();
        stamp.replaceWithText("bt6-workspace 1\npid " + stamped + "\ncreated 1\n", false, false, "\n");
        return stamp;
    };
    const auto stale = leave("99999999", "99999999");
    // The name and the stamp disagree here, and in the next one the ids differ only by a leading
    // zero; neither folder may be removed.
    leave("99999999", "456");
    leave("099999999", "99999999");
    leave("1", "1");

    // Five folders are found, the test's own and the four planted. Only the one whose name and
    // stamp agree on an ended process goes. The counts hold only while the workspace has no other
    // folders.
    EXPECT_EQ(sweepStaleWorkFolders(), (SweepCounts{5, 1, 4}));
    EXPECT_FALSE(stale.exists());

    // Taken before the release, to have a path to check afterwards.
    const auto folder = own.folder();
    own.release();
    EXPECT_FALSE(folder.exists());
}

TEST(ExportTexts, WordSizesNamesAndStateTags)
{
    // The unit is chosen before rounding, so 999999 stays in KB and reads 1000.0, and beyond PB
    // the number just grows.
    const std::pair<std::int64_t, const char*> sizes[] = {{-1, "an unknown amount"},
                                                          {999, "999 B"},
                                                          {1500, "1.5 KB"},
                                                          {999999, "1000.0 KB"},
                                                          {1'000'000'000'000'000'000, "1000.0 PB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(formatByteCount(bytes), text);

    // Only the last extension is dropped, and a path that ends in a slash has no name to use.
    EXPECT_EQ(exportFileName("/a/Take 3.final.wav"), "Take 3.final (Brontal).wav");
    EXPECT_EQ(exportFileName("/a/"), "Untitled (Brontal).wav");

    // Both device rates round to 44100, so they don't count as a change; a mode of 3 has no name
    // of its own.
    EXPECT_EQ(stateTagChanges({.deviceRate = 44100.2}, {.inputMode = 3, .deviceRate = 44100.4}, false),
              (std::vector<StateTag>{{"mode", "unknown"}}));
    // With the last argument true, tags are given even though nothing differs.
    EXPECT_EQ(stateTagChanges({}, {}, true).size(), 7u);
}

} // namespace
} // namespace bt6::standalone
