/*
 * Tests the player step by step on one thread, then with files installed while a second thread
 * renders. The samples count up from 1, so each value tells its place in the file: frame n holds n
 * + 1.
 */
#include "processor/standalone/StandaloneFilePlayer.h"

#include <gmock/gmock.h>

#include <numeric>
#include <thread>

namespace bt6::test {

using Status = StandaloneFilePlayer::Status;
using testing::ElementsAre;

namespace {

/// One channel: 1, 2, 3...
StandaloneFilePlayer::Audio countingFile(int frames)
{
    auto file = std::make_shared<juce::AudioBuffer<float>>(1, frames);
    std::iota(file->getWritePointer(0), file->getWritePointer(0) + frames, 1.0f);
    return file;
}

} // namespace

TEST(StandaloneFilePlayer, PlaysIntoEveryChannelAndStopsAtTheEnd)
{
    StandaloneFilePlayer player;
    juce::AudioBuffer<float> block(2, 4);
    const auto right = [&] { return std::vector(block.getReadPointer(1), block.getReadPointer(1) + 4); };
    EXPECT_EQ(player.render(block), Status{});

    player.install(countingFile(7));
    player.seek(1);
    EXPECT_EQ(player.render(block), (Status{true, false, 1}));
    EXPECT_THAT(right(), ElementsAre(0, 0, 0, 0));

    player.rewindAtEnd();
    // The status returned is that of the block's start: position 1, whose four frames hold 2 to 5.
    // The next block finds only 6 and 7 left and must fill up with zeros.
    EXPECT_EQ(player.render(block), (Status{true, true, 1}));
    EXPECT_THAT(right(), ElementsAre(2, 3, 4, 5));
    player.render(block);
    EXPECT_THAT(right(), ElementsAre(6, 7, 0, 0));
    EXPECT_EQ(player.status(), (Status{true, false, 7, true}));

    player.rewindAtEnd();
    EXPECT_EQ(player.status(), (Status{true, true, 0}));
}

TEST(StandaloneFilePlayer, FilesMayBeReplacedWhileItPlays)
{
    StandaloneFilePlayer player;
    std::jthread audio([&](std::stop_token stop) {
        juce::AudioBuffer<float> block(2, 64);
        while (!stop.stop_requested())
            if (const auto status = player.render(block); status.playing && block.getSample(1, 0) != 0.0f) {
                // Every file counts alike, so this holds whichever one the block came from,
                // provided that the position belongs to the audio rendered.
                EXPECT_EQ(block.getSample(1, 0), static_cast<float>(status.position + 1));
            }
    });

    std::weak_ptr<const juce::AudioBuffer<float>> replaced;
    for (int round = 0; round < 2000; ++round) {
        // Held weakly, so that watching the replaced file doesn't keep it alive.
        replaced = player.audio();
        player.install(countingFile(100 + round));
        player.rewindAtEnd();
        player.pruneRetired();
    }
    // Assigning an empty thread asks the old one to stop and joins it, so no render can still hold
    // a file when the last prune runs.
    audio = {};
    player.pruneRetired();
    EXPECT_TRUE(replaced.expired());
}

} // namespace bt6::test
