/*
 * Checks a peak store and the strip that paints it against recordings built in memory. The store
 * tests ask which block first differs, what height a column gets and where silence ends. The strip
 * tests render to an offscreen image, compare alpha values and read the strip's render counters,
 * because a wrong cache can still give a right picture. Peaks go into the wave before a strip
 * draws them, and one strip is reused across draws wherever its kept pixels are under test.
 */
#include "ui/edit/waves/WaveStrip.h"

#include <gtest/gtest.h>

#include <numbers>

namespace bt6::ui::edit {
namespace {

struct Recording {
    /// A hit every 40 blocks that dies away, with silence before the next.
    void grow(int blockCount)
    {
        for (int added = 0; added < blockCount; ++added) {
            // The age comes from the blocks already held, so growing by 90 and then by 7 gives the
            // same content as growing by 97. Block 40 has age 0 and level 1 again, and blocks 25
            // to 39 are silent.
            const auto age = static_cast<float>(blocks.size() % 40);
            blocks.push_back({.level = age < 25.0f ? std::pow(0.8f, age) : 0.0f});
            // Sixteen fine values go with one block, so block n owns fine values 16n to 16n + 15.
            fine.insert(fine.end(), 16, map::quantizeUnit(blocks.back().level));
        }
    }
    PeakData data() const { return {blocks, fine}; }

    std::vector<map::FeatureColumn> blocks;
    std::vector<std::uint16_t> fine;
};

juce::Image pictureOf(WaveStrip& strip, const StripView& view, double start, float scale = 1.0f)
{
    juce::Image image(juce::Image::ARGB, juce::roundToInt(view.width * scale), juce::roundToInt(view.height * scale),
                      true);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    // The image starts transparent on every call, so pixels left from an earlier picture can only
    // come from the strip itself.
    strip.draw(g, strip.prepareStrip(g, view, start));
    return image;
}

int largestDifference(const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            largest = std::max(largest, std::abs(a.getPixelAt(x, y).getAlpha() - b.getPixelAt(x, y).getAlpha()));
    return largest;
}

TEST(LaneWave, FindsWhereNewPeaksDifferAndIgnoresEqualOnes)
{
    Recording recording;
    recording.grow(100);
    LaneWave wave;
    wave.setPeaks(recording.data());
    const auto generation = wave.generation();

    wave.updatePeaks(recording.data(), 10);
    EXPECT_EQ(wave.generation(), generation);

    recording.grow(5);
    // The checks run from the last block to the first, so that each new difference lies before the
    // ones already there and has to take over the answer.
    EXPECT_EQ(wave.firstChangedBlock(recording.data()), 100u);
    // Index 1123 is the fourth fine value of block 70. Its coarse block stays equal, so the fine
    // values must be compared too.
    recording.fine[16 * 70 + 3] ^= 1;
    EXPECT_EQ(wave.firstChangedBlock(recording.data()), 70u);
    recording.blocks[42].rms = 0.5f;
    EXPECT_EQ(wave.firstChangedBlock(recording.data()), 42u);
    EXPECT_FALSE(wave.firstChangedBlock({recording.blocks, {}}));
    EXPECT_FALSE(wave.firstChangedBlock({recording.blocks, recording.fine, 512}));

    wave.updatePeaks(recording.data(), 42);
    EXPECT_EQ(wave.firstBlockChangedSince(generation), 42u);
    wave.updatePeaks({recording.blocks, recording.fine, 512}, 42);
    EXPECT_FALSE(wave.firstBlockChangedSince(generation));
}

TEST(LaneWave, CloseZoomsShowTheCurveBetweenTheSamplesAndFallBackOverGaps)
{
    // A quarter of the sample rate, sampled 45 degrees off its crests.
    std::vector<float> samples(400);
    // Every sample has magnitude 0.8 × sin 45° = 0.566, so a peak of 0.8 exists only on the curve
    // between samples.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(0.8 * std::sin((static_cast<double>(i) + 0.5) * std::numbers::pi / 2.0));
    samples[300] = std::numeric_limits<float>::quiet_NaN();

    const std::vector<map::FeatureColumn> blocks(4, {.level = 0.25f});
    LaneWave wave;
    wave.setPeaks({blocks});
    wave.setSampleWindow(0, samples);

    EXPECT_NEAR(std::ranges::max(wave.columnPeaks({100, 0.25, 100})), 0.8f, 0.01f);
    EXPECT_NEAR(std::ranges::max(wave.columnPeaks({100, 4.0, 20})), 0.8f * std::sqrt(0.5f), 1e-4f);
    EXPECT_EQ(wave.columnPeaks({298, 4.0, 1}).front(), 0.25f);
    // Sample 290 is a number itself, yet the unusable sample 300 is near enough to send this
    // column back to the block level.
    EXPECT_EQ(wave.columnPeaks({290, 1.0, 1}).front(), 0.25f);
    EXPECT_EQ(wave.columnPeaks({500, 1.0, 1}).front(), 0.25f);
}

TEST(LaneWave, KnownSilenceIsALineAndUnknownTimeIsEmpty)
{
    const std::vector<map::FeatureColumn> blocks{{}, {}, {}, {.level = 1.0f / 0.95f}};
    LaneWave wave;
    wave.setPeaks({blocks});

    const auto envelope = wave.columnEnvelope({-256, 256.0, 7}, 100.0f);
    // Entry i + 1 belongs to column i: columns 1 to 3 are silent blocks, column 4 is the loud one,
    // and 0, 5 and 6 lie outside the recording.
    const std::vector<float> edges{0, 0, 1, 1, 1, 100, 0, 0};
    EXPECT_EQ(envelope.edgeLeft, edges);
    EXPECT_EQ(std::pair(envelope.firstData, envelope.endData), std::pair(1, 5));
    EXPECT_TRUE(wave.isSilent(0, 768));
    EXPECT_FALSE(wave.isSilent(0, 769));
}

TEST(WaveStrip, AGrowingRecordingIsPatchedIntoThePictureOfAWholeOne)
{
    for (const float scale : {1.0f, 1.5f}) {
        const StripView view{.width = 400, .height = 80, .spp = 300.0};
        Recording recording;
        recording.grow(90);
        LaneWave growing;
        growing.setPeaks(recording.data());
        WaveStrip patched(growing);
        auto picture = pictureOf(patched, view, 0.0, scale);
        for (int step = 0; step < 30; ++step) {
            recording.grow(7);
            // The count is read before the update, so the last two old blocks are offered again
            // with the seven new ones.
            growing.updatePeaks(recording.data(), growing.blockCount() - 2);
            picture = pictureOf(patched, view, 0.0, scale);
        }

        WaveStrip whole(growing);
        EXPECT_LE(largestDifference(picture, pictureOf(whole, view, 0.0, scale)), 2) << scale;
        EXPECT_EQ(std::pair(patched.fullRenders, patched.partialRenders), std::pair(1ul, 30ul));
    }
}

TEST(WaveStrip, ScrollingWithinTheMarginRendersNothing)
{
    Recording recording;
    recording.grow(4000);
    LaneWave wave;
    wave.setPeaks(recording.data());
    const StripView view{.width = 400, .height = 80, .spp = 256.0};

    WaveStrip scrolled(wave), fresh(wave);
    pictureOf(scrolled, view, 1000 * 256.0);
    // At one block per column this is a scroll of 150 columns, which the first render still
    // covers. The later scroll of 201 columns needs a second one.
    EXPECT_LE(largestDifference(pictureOf(scrolled, view, 1150 * 256.0), pictureOf(fresh, view, 1150 * 256.0)), 2);
    EXPECT_EQ(scrolled.fullRenders, 1u);
    pictureOf(scrolled, view, 1201 * 256.0);
    EXPECT_EQ(scrolled.fullRenders, 2u);
}

} // namespace
} // namespace bt6::ui::edit
