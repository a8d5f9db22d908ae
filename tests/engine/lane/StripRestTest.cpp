#include "drums/Track.h"
#include "params/Catalogue.h"
#include "support/AllocationGuard.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

using drums::Drum;

/// Every stage of the strip on, with settings that leave a tail.
void switchTheStripOn(EngineRig& rig)
{
    const int lane = static_cast<int>(rig.lane);
    for (const auto& [suffix, value] :
         std::initializer_list<std::pair<const char*, float>>{{"gate.on", 1.0f},
                                                              {"eq.on", 1.0f},
                                                              {"preshaper.on", 1.0f},
                                                              {"preshaper.sustain", 12.0f},
                                                              {"shaper.on", 1.0f},
                                                              {"shaper.attack", 60.0f},
                                                              {"verb.on", 1.0f}})
        rig.set(params::laneParamId(lane, suffix), value);
}

// A strip that rests through a long silence sounds, when the next stroke comes, as one that worked through it: the
// same to the bit as a strip whose history is watched, which never rests. Block lengths that change in the silence
// must not let one block stand for another, nor may the synth heard alone or the reverb's metered share, which use the
// strip's work buffer too. Resting and waking allocate nothing.
TEST(StripRest, WakesAsIfItHadWorkedThroughTheSilence)
{
    enum class Also { Nothing, SynthAlone, DetailedMeters };
    const auto stroke = shortStroke(Drum::Snare);
    const auto input = trackOf(stroke, {2000, 4 * 44100, 4 * 44100 + 9000}, 5 * 44100);
    for (const bool live : {false, true})
        for (const Also also : {Also::Nothing, Also::SynthAlone, Also::DetailedMeters}) {
            EngineRig resting, watched;
            for (auto* rig : {&resting, &watched}) {
                rig->load(shortStroke(Drum::Snare, rig->rate, 0.1, 7));
                if (live)
                    rig->goLive();
                switchTheStripOn(*rig);
                const int lane = static_cast<int>(rig->lane);
                if (also == Also::SynthAlone) {
                    rig->set(params::laneParamId(lane, "synth.on"), 1.0f);
                    rig->set(params::laneParamId(lane, "synth.solo"), 1.0f);
                }
                rig->engine->lane(lane).effects.meters.detailed = also == Also::DetailedMeters;
            }
            watched.engine->lane(static_cast<int>(watched.lane)).effects.history.attachReader();
            // Blocks of 256 frames, then of 100 from the middle of the silence on.
            const auto renderInTwo = [&](EngineRig& rig) {
                const auto split = std::span(input).first(2 * 44100 / 256 * 256);
                auto heard = rig.render(split);
                for (std::size_t done = split.size(); done < input.size(); done += 100) {
                    std::span<const float> block;
                    {
                        const AllocationGuard guard;
                        block = rig.renderBlock(
                            std::span(input).subspan(done, std::min<std::size_t>(100, input.size() - done)));
                    }
                    heard.insert(heard.end(), block.begin(), block.end());
                }
                return heard;
            };
            const auto heard = renderInTwo(resting);
            EXPECT_GT(std::ranges::count_if(heard, [](float x) { return x != 0.0f; }), 44100 / 10);
            EXPECT_EQ(heard, renderInTwo(watched))
                << (live ? "live" : "with look-ahead") << ", case " << static_cast<int>(also);
        }
}

} // namespace
} // namespace bt6::test
