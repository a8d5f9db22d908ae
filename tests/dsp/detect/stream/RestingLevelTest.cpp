#include "dsp/detect/stream/RestingLevel.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace bt6::dsp {
namespace {

constexpr float rate = 44100.0f;
constexpr std::size_t blockFrames = 512;

/// Half a second of the offset alone, then a kick-like stroke every half second for six seconds: a low tone decaying
/// over 60 ms, whose tail comes to rest on the offset well before the next stroke.
test::Signal strokesOn(float offset)
{
    const auto start = static_cast<std::size_t>(0.5 * rate);
    test::Signal take(start + static_cast<std::size_t>(6.0 * rate), offset);
    for (auto stroke = start; stroke < take.size(); stroke += static_cast<std::size_t>(0.5 * rate))
        for (std::size_t i = 0; stroke + i < take.size(); ++i) {
            const double seconds = static_cast<double>(i) / rate;
            take[stroke + i] +=
                static_cast<float>(0.6 * std::exp(-seconds / 0.06) * std::sin(2.0 * std::numbers::pi * 55.0 * seconds));
        }
    return take;
}

// An offset measured where the take opens on it alone is the offset itself; the strokes' tails, whose own means
// stray from it, do not sway it later, so what the detectors hear rests where the take without it does.
TEST(RestingLevel, ALevelMeasuredWhereTheTakeRestsIsNotSwayedByItsStrokesTails)
{
    for (const float offset : {0.05f, -0.01f}) {
        auto take = strokesOn(offset);
        RestingLevel level;
        level.prepare(rate);
        float furthest = 0.0f;
        for (std::size_t at = 0; at < take.size(); at += blockFrames) {
            const auto block = std::span(take).subspan(at, std::min(blockFrames, take.size() - at));
            level.process(block, at == 0);
            furthest = std::max(furthest, std::abs(level.level() - offset));
        }
        EXPECT_LT(furthest, 1e-6f) << offset;
    }
}

// Two recordings spliced without silence between, each resting on its own offset under its own converter's noise, the
// second's noise the louder: the level follows each take's own offset within five seconds, so that what the detectors
// hear of the second rests where that take without its offset does. Spread alone tells no new level from a tail.
TEST(RestingLevel, ASpliceOntoAnotherOffsetIsFollowedWhateverEitherTakesNoise)
{
    struct Take {
        float offset, noise;
    };
    const std::pair<Take, Take> splices[]{
        {{0.02f, 1e-5f}, {-0.01f, 1e-4f}},
        {{0.05f, 0.0f}, {0.01f, 3e-5f}},
        {{-0.01f, 1e-4f}, {0.02f, 1e-5f}},
    };
    std::uint32_t seed = 1;
    for (const auto& [first, second] : splices) {
        auto take = strokesOn(first.offset);
        const auto splice = take.size();
        const auto later = strokesOn(second.offset);
        take.insert(take.end(), later.begin(), later.end());
        for (const auto& [from, noisy] : {std::pair{std::size_t{0}, first}, std::pair{splice, second}}) {
            const auto hiss = test::noise(splice, seed++, noisy.noise * std::sqrt(3.0f));
            for (std::size_t i = 0; i < hiss.size(); ++i)
                take[from + i] += hiss[i];
        }
        RestingLevel level;
        level.prepare(rate);
        float furthest = 0.0f;
        for (std::size_t at = 0; at < take.size(); at += blockFrames) {
            const auto block = std::span(take).subspan(at, std::min(blockFrames, take.size() - at));
            level.process(block, at == 0);
            if (at >= splice + static_cast<std::size_t>(5.0 * rate))
                furthest = std::max(furthest, std::abs(level.level() - second.offset));
        }
        EXPECT_LT(furthest, 2e-3f) << first.offset << " to " << second.offset;
    }
}

} // namespace
} // namespace bt6::dsp
