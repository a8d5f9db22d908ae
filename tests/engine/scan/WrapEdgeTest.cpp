#include "engine/scan/WrapEdge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <vector>

namespace bt6::test {
namespace {

constexpr double hostRate = 96000.0;
constexpr int decimation = 2;
constexpr double analysisRate = hostRate / decimation;
constexpr int wrapIndex = 1000;
constexpr std::int64_t windowEnd = 500000;

enum class Edge { Ring, Touch };

/// An analysis window that a loop's wrap at `wrapIndex` cuts into: the loop's quiet end, then a low drum's ring at its
/// crest, or a stroke's first touch. The analysis's filter spreads the wrap's step over `spread` samples, as a
/// decimator's does.
std::vector<float> windowAtWrap(Edge edge, int spread)
{
    std::vector<float> raw(dsp::captureLength, 0.0f);
    for (int index = wrapIndex; index < dsp::captureLength; ++index) {
        const double t = (index - wrapIndex) / analysisRate;
        const double body =
            std::sin(2.0 * std::numbers::pi * 55.0 * t + (edge == Edge::Ring ? std::numbers::pi / 2 : 0.0));
        const double click =
            edge == Edge::Touch ? std::exp(-t / 0.002) * std::sin(2.0 * std::numbers::pi * 700.0 * t) : 0.0;
        raw[static_cast<std::size_t>(index)] = static_cast<float>(0.5 * std::exp(-t / 0.2) * body + 0.5 * click);
    }
    std::vector<float> heard(raw.size(), 0.0f);
    for (std::size_t index = 0; index < raw.size(); ++index) {
        double sum = 0.0;
        int count = 0;
        for (int k = -spread; k <= spread; ++k)
            if (const auto at = static_cast<std::int64_t>(index) + k; at >= 0 && at < std::ssize(raw)) {
                sum += raw[static_cast<std::size_t>(at)];
                ++count;
            }
        heard[index] = static_cast<float>(sum / count);
    }
    return heard;
}

// A ring that a wrap lands in goes on as smoothly as it rang, a stroke's first touch climbs steeply; where the
// analysis spreads the wrap's step over several samples, that spread is no touch's climb.
TEST(WrapEdge, TellsARingAtAWrapFromAFirstTouchWhereverTheAnalysisSpreadsTheStep)
{
    const engine::AnalysisGrid grid{decimation, 0};
    struct Case {
        Edge edge;
        int spread; ///< analysis samples on either side of the wrap
        bool ring;
    };
    for (const Case c : {Case{Edge::Ring, 0, true}, Case{Edge::Touch, 0, false}, Case{Edge::Ring, 8, true},
                         Case{Edge::Touch, 8, false}}) {
        SCOPED_TRACE(testing::Message() << (c.edge == Edge::Ring ? "ring" : "touch") << ", spread " << c.spread);
        const auto window = windowAtWrap(c.edge, c.spread);
        dsp::CaptureRecord onset;
        onset.window = window;
        onset.onsetIndex = wrapIndex;
        const auto wrap = grid.positionInWindow(windowEnd, wrapIndex);
        EXPECT_EQ(engine::ringsOnAtWrap(onset, grid, windowEnd, wrap, hostRate, c.spread * decimation), c.ring);
    }
}

/// An analysis window that a loop's wrap at `wrapIndex` cuts into, the loop's end at `endLevel` of a snare's noisy ring
/// that goes on after the wrap at full level.
std::vector<float> wiresAtWrap(float endLevel)
{
    std::vector<float> window(dsp::captureLength, 0.0f);
    std::uint32_t noise = 12345u;
    for (int index = 0; index < dsp::captureLength; ++index) {
        noise = noise * 1664525u + 1013904223u;
        const auto white = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        const float level = index < wrapIndex ? endLevel : 0.4f;
        window[static_cast<std::size_t>(index)] = level * white;
    }
    return window;
}

// A sound that the wrap brings in steps up from the loop's quieter end; a stroke whose touch the loop's end brought
// goes on across the wrap at its level, and a stroke struck well after the wrap is none of the wrap's.
TEST(WrapEdge, TellsASoundThatTheWrapBringsInFromOneGoingOnAcrossIt)
{
    const engine::AnalysisGrid grid{decimation, 0};
    const auto wrap = grid.positionInWindow(windowEnd, wrapIndex);
    struct Case {
        float endLevel;
        int onsetIndex;
        int trail; ///< input frames
        bool comesIn;
    };
    for (const Case c : {Case{0.0f, wrapIndex, 0, true}, Case{0.05f, wrapIndex + 2, 0, true},
                         Case{0.05f, wrapIndex + 2, 16, true}, Case{0.4f, wrapIndex - 4, 0, false},
                         Case{0.4f, wrapIndex - 4, 16, false}, Case{0.0f, wrapIndex + 200, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "loop's end at " << c.endLevel << ", onset at " << c.onsetIndex << ", trail "
                                        << c.trail);
        const auto window = wiresAtWrap(c.endLevel);
        dsp::CaptureRecord onset;
        onset.window = window;
        onset.onsetIndex = c.onsetIndex;
        EXPECT_EQ(engine::comesInAtWrap(onset, grid, windowEnd, wrap, hostRate, c.trail), c.comesIn);
    }
}

} // namespace
} // namespace bt6::test
