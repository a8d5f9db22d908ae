/*
 * Runs one rendered kick track through a fresh FrontEnd for each pairing of lane and instrument,
 * and counts the hops flagged LevelTestsArmed. The track stays the same, so a different count
 * comes from the settings and not from the sound. The flag has to be on every hop or on none,
 * which also rules out a state that changes partway.
 */
#include "drums/Track.h"
#include "engine/scan/FrontEnd.h"
#include "format/model/DrumType.h"
#include "support/TrackerRuns.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bt6::engine {
namespace {

TEST(FrontEnd, ALaneRunsTheLevelTestsOnlyWhileItPlaysAKick)
{
    // The drum of the lane's instrument decides, not the lane: the track map of a kick's lane runs them alike.
    struct Case {
        core::Lane lane;
        lib::DrumType instrument;
        bool armed;
    };
    constexpr Case cases[]{{core::Lane::Kick, lib::DrumType::Kick, true},
                           {core::Lane::Kick, lib::DrumType::Unknown, false},
                           {core::Lane::Snare, lib::DrumType::Snare, false},
                           {core::Lane::Toms, lib::DrumType::Tom, false},
                           {core::Lane::Snare, lib::DrumType::Kick, true}};
    const auto track = drums::renderTrack(drums::pulse({.drum = drums::Drum::Kick}, 4, 0.25), 44100.0, 1.2).mix;
    for (const auto& [lane, instrument, armed] : cases) {
        const DetectorConfig config{.blockSize = 512};
        FrontEnd frontEnd;
        frontEnd.prepare(config, lane);
        const bool known = instrument != lib::DrumType::Unknown;
        // A known instrument goes in as the bare number of its DrumType, so this relies on the
        // trigger settings numbering drums as that enum does.
        frontEnd.setPreChainMode(false, config.lookahead,
                                 known ? static_cast<int>(instrument) : dsp::EnvelopeTriggerSettings::otherDrum);
        std::size_t hops = 0;
        std::size_t armedHops = 0;
        test::forEachBlock(track, 512, [&](std::int64_t start, std::span<const float> block) {
            for (const auto& hop : frontEnd.run({block, block}, start, start).analysis.hops) {
                ++hops;
                armedHops += (hop.flags & dsp::HopRecord::LevelTestsArmed) != 0;
            }
        });
        // Without this an empty run would pass the unarmed cases, which expect 0.
        ASSERT_GT(hops, 100u);
        EXPECT_EQ(armedHops, armed ? hops : 0u) << "lane " << static_cast<int>(lane) << ", instrument "
                                                << lib::drumTypeName(instrument);
    }
}

} // namespace
} // namespace bt6::engine
