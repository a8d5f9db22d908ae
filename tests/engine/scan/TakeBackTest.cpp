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

/// A tom lane as it first plays, before its track map holds anything: the lane's own tracker decides.
struct TomLane : test::EngineRig {
    explicit TomLane(int blockSize) : EngineRig(44100, blockSize)
    {
        lane = core::Lane::Toms;
        engine->exchangeLaneInstrument(lane, drums::makeInstrument(drums::SetRecipe{.drum = drums::Drum::Tom}));
        set("toms.det.floor", -1.0f);
        set("toms.det.retrigger", test::laneRetriggerMs);
    }
};

/// Four flams on the high tom, half a second apart. The tracker picks each grace note, 32 ms ahead, then the stroke
/// again at its own attack within the retrigger time, and the lane takes the grace note's hit back.
test::Signal flams()
{
    const auto tom = recordedTom("tom-hi-1");
    constexpr int strokes = 4, apart = 22528, graceFrames = 1411;
    test::Signal track = test::noise(44100 + strokes * apart, 1, 1e-4f);
    const float loud = 0.4f / dsp::peakAbs(tom), soft = 0.1f / dsp::peakAbs(tom);
    for (int i = 0; i < strokes; ++i) {
        const auto at = 21211 + i * apart;
        test::mixInto(track, tom, at - graceFrames, soft);
        test::mixInto(track, tom, at, loud);
    }
    return track;
}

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

} // namespace
} // namespace bt6::engine
