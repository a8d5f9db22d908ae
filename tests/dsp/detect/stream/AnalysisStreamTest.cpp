#include "dsp/detect/stream/AnalysisStream.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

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

// A take recorded through a converter with an offset, followed by one without, as a comp of two sessions; and a take
// whose region opens on a 30 Hz kick's tail at its crest, in a host's small blocks, which passes for an offset over
// the first block. Where the input then rests at zero, the analysis signal comes out as it went in.
TEST(AnalysisStream, ComesBackToZeroWhereTheInputRestsThereAfterAnOffset)
{
    constexpr int rate = 44100;
    const auto noise = test::noise(6 * rate, 3, 1e-4f);
    auto spliced = noise;
    std::for_each(spliced.begin(), spliced.begin() + 3 * rate, [](float& sample) { sample += 0.01f; });
    // The take without the offset is recorded over a noisier floor than the one with it.
    auto noisierAfter = test::noise(6 * rate, 4, 1.5e-4f);
    std::for_each(noisierAfter.begin(), noisierAfter.begin() + 3 * rate,
                  [](float& sample) { sample = 0.01f + sample / 30.0f; });
    constexpr int smallBlock = 64;
    // The region begins with a block of its own.
    test::Signal cutIn(100 * smallBlock, 0.0f);
    for (std::size_t i = 0; i < noise.size(); ++i)
        cutIn.push_back(noise[i] + 0.4f * std::exp(-static_cast<float>(i) / (0.2f * rate)) *
                                       std::sin(1.48f + 2.0f * std::numbers::pi_v<float> * 30.0f * i / rate));
    const struct {
        const char* take;
        const test::Signal& input;
        int blockFrames;
    } cases[]{{"an offset take, then one without", spliced, 512},
              {"an offset take over a quiet floor, then one without over a noisier one", noisierAfter, 512},
              {"a region cut in on a kick's tail", cutIn, smallBlock}};
    for (const auto& [take, input, blockFrames] : cases) {
        AnalysisStream stream;
        stream.prepare(static_cast<float>(rate), 1, blockFrames);
        std::vector<float> heard;
        for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(blockFrames)) {
            const auto part = std::span(input).subspan(at, std::min<std::size_t>(blockFrames, input.size() - at));
            const auto out = stream.process(part, part);
            heard.insert(heard.end(), out.begin(), out.end());
        }
        ASSERT_EQ(heard.size(), input.size()) << take;
        float furthest = 0.0f;
        for (std::size_t i = input.size() - rate; i < input.size(); ++i)
            furthest = std::max(furthest, std::abs(heard[i] - input[i]));
        // What is left lies within a few spreads of the noise floor, a tenth of the smaller offset.
        EXPECT_LT(furthest, 1e-3f) << take << ": the last second lies that far off the input";
    }
}

} // namespace
} // namespace bt6::dsp
