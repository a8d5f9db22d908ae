#include "dsp/math/Levels.h"
#include "import/AudioFileReader.h"
#include "support/EngineRig.h"
#include "support/Results.h"
#include "support/TrackerRuns.h"

#include <gtest/gtest.h>

namespace bt6::engine {
namespace {

constexpr int blockSizes[]{64, 256, 1024, 4096};

/// A take of a recorded tom of Debian's hydrogen-drumkits, mono at 44.1 kHz.
std::vector<float> recordedTom(const char* name)
{
    const auto take = test::valueOf(
        core::readAudioFile(std::string("/usr/share/hydrogen/data/drumkits/ColomboAcousticDrumkit/") + name + ".flac"));
    const auto interleaved = take.toFloat();
    std::vector<float> mono(interleaved.size() / static_cast<std::size_t>(take.channels));
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        mono[i / static_cast<std::size_t>(take.channels)] += interleaved[i] / static_cast<float>(take.channels);
    return mono;
}

/// Four strokes of the high tom, half a second apart, each a flam when `graced`. The tracker picks each grace note,
/// 32 ms ahead, then the stroke again at its own attack within the retrigger time, and the lane takes the grace note's
/// hit back.
test::Signal flams(bool graced = true)
{
    const auto tom = recordedTom("tom-hi-1");
    constexpr int strokes = 4, apart = 22528, graceFrames = 1411;
    test::Signal track = test::noise(44100 + strokes * apart, 1, 1e-4f);
    const float loud = 0.4f / dsp::peakAbs(tom), soft = 0.1f / dsp::peakAbs(tom);
    for (int i = 0; i < strokes; ++i) {
        const auto at = 21211 + i * apart;
        if (graced)
            test::mixInto(track, tom, at - graceFrames, soft);
        test::mixInto(track, tom, at, loud);
    }
    return track;
}

/// Two takes to a cell, which alternate from stroke to stroke.
engine::InstrumentPtr twoTakes(drums::Drum drum, int bands = 2)
{
    return drums::makeInstrument(drums::SetRecipe{.drum = drum, .bands = bands, .takes = 2});
}

/// A tom lane as it first plays, before its track map holds anything: the lane's own tracker decides.
struct TomLane : test::EngineRig {
    explicit TomLane(int blockSize) : EngineRig(44100, blockSize)
    {
        lane = core::Lane::Toms;
        engine->exchangeLaneInstrument(lane, twoTakes(drums::Drum::Tom));
        set("toms.det.floor", -1.0f);
        set("toms.det.retrigger", test::laneRetriggerMs);
    }
};

TEST(TakeBack, ASynthLeadSoundsOnlyWithItsHitAtEveryBlockSize)
{
    // Each grace note's hit is taken back 12 ms before its sample was due. A lead shorter than that goes with it; a
    // longer one has sounded by then, so the hit has begun and plays whole, as one whose sample had started.
    const auto track = flams();
    for (const auto& [offsetMs, hits] : {std::pair{-5.0f, 4u}, {-30.0f, 8u}}) {
        SCOPED_TRACE(offsetMs);
        std::vector<std::pair<test::Signal, std::size_t>> synth;
        for (const int blockSize : blockSizes) {
            TomLane rig(blockSize);
            rig.set("toms.synth.on", 1.0f);
            rig.set("toms.synth.solo", 1.0f);
            rig.set("toms.synth.offset", offsetMs);
            auto output = rig.render(track);
            synth.emplace_back(std::move(output), rig.played.size());
        }
        for (std::size_t i = 0; i < synth.size(); ++i) {
            EXPECT_EQ(synth[i].second, hits) << "block " << blockSizes[i];
            EXPECT_LT(test::errorDb(synth[i].first, synth[0].first), -100.0) << "block " << blockSizes[i];
        }
    }
}

TEST(TakeBack, LeavesTheChoiceOfSamplesAsItFoundIt)
{
    // Each stroke plays the take that it plays without the grace notes; another take is over 10 dB further off.
    const auto plain = flams(false), graced = flams();
    for (const int blockSize : {256, 4096}) {
        TomLane alone(blockSize), flammed(blockSize);
        const auto expected = alone.render(plain), actual = flammed.render(graced);
        ASSERT_EQ(flammed.played.size(), alone.played.size());
        for (std::size_t i = 0; i < alone.played.size(); ++i)
            EXPECT_LT(test::errorDb(test::part(actual, flammed.played[i].frame, 4000),
                                    test::part(expected, alone.played[i].frame, 4000)),
                      -17.0)
                << "block " << blockSize << ", stroke " << i;
    }

    // A stack slot of another set chooses for a grace note measured in a block before the one that takes it back, and
    // never for one measured in that block; the take-back undoes its choice.
    const auto stackSet = twoTakes(drums::Drum::Snare, 1);
    std::vector<test::Signal> stacked;
    for (const int blockSize : blockSizes) {
        TomLane rig(blockSize);
        rig.engine->exchangeSlotInstrument(rig.lane, 0, stackSet);
        rig.set("toms.stack1.level", 50.0f);
        stacked.push_back(rig.render(graced));
        EXPECT_LT(test::errorDb(stacked.back(), stacked.front()), -100.0) << "block " << blockSize;
    }
}

} // namespace
} // namespace bt6::engine
