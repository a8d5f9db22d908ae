#include "dsp/detect/stream/AnalysisStream.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bt6::dsp {
namespace {

// Blocks of sound and of +0 of changing lengths, told silent or not, give the analysis signal that the whole track
// gives in one block, where no silence is taken as such: each block's +0 is in place however much sounded before.
TEST(AnalysisStream, GivesInBlocksOfSilenceWhatTheWholeTrackGivesAtOnce)
{
    // Each block's length, and whether it sounds; the silence lasts long enough for the downmix to come to rest.
    const std::pair<int, bool> blocks[] = {{512, true},  {77, false},  {512, false}, {128, false}, {512, false},
                                           {512, false}, {512, false}, {300, true},  {128, false}, {512, false},
                                           {512, false}, {512, false}, {512, false}, {64, false},  {200, true}};
    const auto sound = test::noise(8000, 5);
    test::Signal track;
    for (std::size_t at = 0; const auto& [frames, sounds] : blocks) {
        for (int i = 0; i < frames; ++i, ++at)
            track.push_back(sounds ? sound[at] : 0.0f);
    }
    for (const int decimation : {1, 2}) {
        const float rate = 44100.0f * static_cast<float>(decimation);
        AnalysisStream whole;
        whole.prepare(rate, decimation, std::ssize(track));
        const auto atOnce = whole.process(track, track);
        const std::vector<float> expected(atOnce.begin(), atOnce.end());
        for (const bool told : {false, true}) {
            AnalysisStream stream;
            stream.prepare(rate, decimation, 512);
            std::vector<float> heard;
            for (std::size_t at = 0; const auto& [frames, sounds] : blocks) {
                const auto part = std::span<const float>(track).subspan(at, static_cast<std::size_t>(frames));
                const auto out = stream.process(part, part, told && !sounds);
                heard.insert(heard.end(), out.begin(), out.end());
                at += part.size();
            }
            EXPECT_EQ(heard, expected) << decimation << ", told " << told;
        }
        EXPECT_GT(std::ranges::count(expected, 0.0f), 1000) << "the downmix comes to rest";
    }
}

} // namespace
} // namespace bt6::dsp
