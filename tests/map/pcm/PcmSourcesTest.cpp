/*
 * Checks the sources that the map reads its audio through: a plain buffer, one that applies the
 * channel strip's pre-chain, and one that assembles audio from a pull callback. Each is read at
 * arbitrary positions and compared with samples known beforehand, so a result that depends on the
 * order of the reads fails. Where a source can fail, the test also checks that it then stays
 * silent.
 */
#include "map/pcm/PreChainSource.h"
#include "map/pcm/StretchSource.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace bt6::map {
namespace {

using finish::PullStatus;
using test::Signal;

Signal read(PcmSource& source, int channel, std::int64_t start, std::size_t count)
{
    Signal samples(count, 9.0f);
    source.read(channel, start, samples);
    return samples;
}

Signal slice(const Signal& signal, std::int64_t start, std::int64_t count)
{
    // The range must lie inside the signal; unlike the sources, this does not pad with silence.
    return {signal.begin() + start, signal.begin() + start + count};
}

TEST(PcmSource, IsSilentOutsideItsFramesAndChannels)
{
    const Signal samples{1, 2, 3};
    BufferPcmSource source(samples);
    // Frames -2 and -1 come before the buffer and frame 3 after it, so the three samples land at
    // indices 2 to 4.
    EXPECT_EQ(read(source, 0, -2, 6), (Signal{0, 0, 1, 2, 3, 0}));
    EXPECT_EQ(read(source, 0, -10, 4), Signal(4));
    EXPECT_EQ(read(source, 0, 3, 2), Signal(2));
    EXPECT_EQ(read(source, 1, 0, 3), Signal(3));
}

TEST(PreChainSource, SoundsLikeTheStripInWhateverOrderItIsRead)
{
    constexpr std::int64_t length = 700'001;
    dsp::ChannelStripSettings settings;
    settings.gate.on = settings.preEq.on = settings.preShaper.on = true;
    settings.preEq.bands[0].gainDb = 12.0f;
    settings.preShaper.attack = 60.0f;
    const std::array dry{test::noise(length, 1), test::noise(length, 2)};

    auto wet = dry;
    dsp::ChannelStrip strip;
    strip.setSampleRate(48000.0);
    strip.configure(settings);
    strip.processPreChain(wet[0], wet[1]);
    // Guards the comparison below: settings that left the audio almost unchanged would let a
    // source that does nothing pass.
    ASSERT_GT(test::errorDb(wet[0], dry[0]), -30.0);

    // Once with room for the whole take and once with one frame too few; the sound must be the
    // same.
    for (const std::int64_t framesToKeep : {length, length - 1}) {
        BufferPcmSource inner(dry[0], dry[1]);
        PreChainSource source(inner, settings, 48000.0, 1000, framesToKeep);
        // The tail comes first, then the start, then jumps both ways, so the strip's running state
        // cannot simply carry on from one read to the next.
        const std::pair<std::int64_t, std::int64_t> reads[] = {{length - 500, 500}, {0, 1000},    {600'000, 70'000},
                                                               {261'000, 3000},     {131'999, 2}, {5, 600'000}};
        // The samples must match exactly. Comparing inside EXPECT_TRUE keeps a failure from
        // printing up to 600000 values.
        for (const auto& [start, count] : reads)
            for (const int channel : {0, 1})
                EXPECT_TRUE(read(source, channel, start, count) == slice(wet[channel], start, count)) << start;
    }
}

TEST(StretchSource, AssemblesShortPullsAndStaysSilentAfterAFailure)
{
    // Floats, not frames: 2000 make 1000 stereo frames. The callback holds this by reference, so
    // changing it below changes later pulls.
    std::size_t floatsPerPull = 2000;
    // Ignores how many frames are asked for. Each frame holds its absolute position, negated on
    // the right.
    const finish::AudioPull pull = [&](std::int64_t start, std::int64_t, std::vector<float>& frames, auto) {
        for (std::size_t i = 0; i < floatsPerPull; ++i)
            frames.push_back(static_cast<float>(start + i / 2) * (i % 2 == 0 ? 1.0f : -1.0f));
        return PullStatus::Delivered;
    };
    finish::StretchSource source(pull, {100, 200'000}, nullptr);
    // The range starts at 100, so position 65535 is frame 65635. Position 199899 is frame 199999,
    // the last before the end at 200000, and the one after it is silent.
    EXPECT_EQ(read(source, 1, 65535, 2), (Signal{-65635, -65636}));
    EXPECT_EQ(read(source, 0, 199'899, 2), (Signal{199'999, 0}));
    EXPECT_FALSE(source.failed());

    // Three floats are a frame and a half, which fails the source although the pull reports
    // Delivered.
    floatsPerPull = 3;
    EXPECT_EQ(read(source, 0, 0, 2), Signal(2));
    floatsPerPull = 2000;
    // This position gave 199999 before; after the failure it is silent even though pulls work
    // again.
    EXPECT_EQ(read(source, 0, 199'899, 1), Signal(1));
    EXPECT_TRUE(source.failed());
}

} // namespace
} // namespace bt6::map
