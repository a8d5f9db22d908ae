/*
 * Checks the three steps that prepare takes for an audition: shifting one in time, mixing it with
 * the recording, and trimming its silent end. Samples are interleaved, so sizes are frames times
 * channels.
 */
#include "ui/editor/edit/audition/AuditionTakes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bt6::ui::edit {
namespace {

TEST(AuditionTakes, AShiftSkipsDelaysAndFadesIn)
{
    const auto wave = [](double frame) { return static_cast<float>(std::sin(0.05 * frame)); };
    std::vector<float> input;
    for (int frame = 0; frame < 500; ++frame)
        input.insert(input.end(), {wave(frame), -wave(frame)});

    // Skip and delay count frames at 44100 Hz, and the take runs at 88200. Skipping 10 drops 20 of
    // 500 frames, which leaves 480; a delay of 0.25 is half a frame. Output frame 100 therefore
    // reads input frame 100 + 20 - 0.5 = 119.5.
    const auto shifted = editor::shiftTake(input, 2, 88200, 10, 0.25f, 44100);
    ASSERT_EQ(shifted.size(), 2u * 480);
    // Without the fade this sample would be near sin(0.05 x 19.5), about 0.83.
    EXPECT_NEAR(shifted[0], 0.0f, 1e-3);
    EXPECT_NEAR(shifted[2 * 100], wave(119.5), 1e-3);
    EXPECT_NEAR(shifted[2 * 100 + 1], -wave(119.5), 1e-3);

    // With nothing to shift the take comes back exactly, without a fade.
    EXPECT_EQ(editor::shiftTake(input, 2, 44100, 0, 0.0f, 44100), input);
    EXPECT_TRUE(editor::shiftTake(input, 2, 44100, 500, 0.0f, 44100).empty());
}

TEST(AuditionTakes, TheMixIsAsLongAsWhatIsHeard)
{
    const std::vector recorded(100, 0.4f), replacement(2 * 80, 0.1f);
    const auto mixed = editor::mixAuditionTakes(recorded, replacement, 2, 0.5f, 2.0f, 1);
    ASSERT_EQ(mixed.size(), 200u);
    // Half of 0.4 plus half of 0.1 at gain 2 gives 0.3. Past the replacement's 80 frames only 0.2
    // of the recording is left.
    EXPECT_FLOAT_EQ(mixed[1], 0.3f);
    EXPECT_FLOAT_EQ(mixed[199], 0.2f);
    // Fully on the replacement, the recording is not heard and its extra 20 frames are not kept.
    EXPECT_EQ(editor::mixAuditionTakes(recorded, replacement, 2, 1.0f, 2.0f, 1), std::vector(160, 0.2f));
    EXPECT_EQ(editor::mixAuditionTakes(recorded, replacement, 2, 0.0f, 2.0f, 1), std::vector(200, 0.4f));
}

TEST(AuditionTakes, OnlyALongSilenceIsCut)
{
    // In frames per channel: 30 ms of silence stays whole, a full second is cut to 441 frames (10
    // ms), and a clip with nothing but silence becomes empty.
    for (const auto& [loud, silent, expected] : {std::tuple{4410, 1323, 5733}, {4410, 44100, 4851}, {0, 4410, 0}}) {
        std::vector clip(2 * loud, 0.5f);
        clip.resize(2 * (loud + silent), 1e-5f);
        editor::trimTrailingSilence(clip, 44100);
        EXPECT_EQ(std::ssize(clip), 2 * expected);
        // The silence is 1e-5 and not zero, so an exact zero shows that the end is faded out, even
        // where nothing was cut.
        EXPECT_TRUE(clip.empty() || clip.back() == 0.0f);
    }
}

} // namespace
} // namespace bt6::ui::edit
