#include "engine/scan/WindowJudge.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bt6::test {
namespace {

constexpr int rate = 44100;
constexpr int spacing = rate / 2;
constexpr int strokes = 10;

/// Kick strokes 0.5 s apart whose peaks fall from `loudestDb` by 1.5 dB each.
Signal takeAt(float loudestDb)
{
    const auto stroke = shortStroke(drums::Drum::Kick, rate, 0.3);
    Signal take(static_cast<std::size_t>(spacing * (strokes + 2)));
    for (int i = 0; i < strokes; ++i)
        mixInto(take, stroke, spacing * (i + 1), std::pow(10.0f, (loudestDb - 1.5f * i) / 20.0f) / peak(stroke));
    return take;
}

/// The strokes that the lane model's gate accepts when the model proposes each of them with certainty.
std::vector<bool> acceptedByModelGate(const Signal& take, float threshold = dsp::defaultThreshold)
{
    const engine::DetectorConfig config{.sampleRate = rate, .blockSize = static_cast<int>(take.size())};
    engine::DetectHistory history;
    history.prepare(config);
    history.append({.grid = {1}, .signal = take});
    const dsp::OnsetTrackerSettings tracker{.sampleRate = rate, .threshold = threshold};

    engine::WindowJudge judge;
    std::vector<bool> accepted;
    for (int i = 0; i < strokes; ++i) {
        judge.add({.position = spacing * (i + 1), .probability = 0.99f, .threshold = 0.5f});
        for (const auto& onset :
             judge.judge(history, {.frames = static_cast<int>(take.size())}, engine::HitSource::LaneModel, {}, tracker))
            accepted.push_back(onset.accepted);
    }
    return accepted;
}

TEST(WindowJudge, TheLaneModelsDefaultFloorFollowsTheLaneAndAThresholdTheUserSetStaysAbsolute)
{
    const auto hot = acceptedByModelGate(takeAt(-1.0f));
    ASSERT_EQ(hot, std::vector<bool>(strokes, true));
    for (const float downDb : {-12.0f, -24.0f}) {
        SCOPED_TRACE(downDb);
        EXPECT_EQ(acceptedByModelGate(takeAt(-1.0f + downDb)), hot);
    }

    // -14.9 dB, just under the default: of a take whose strokes fall from -13 dB, the two louder ones pass.
    const float threshold = 0.18f;
    EXPECT_EQ(acceptedByModelGate(takeAt(-1.0f), threshold), hot);
    EXPECT_EQ(acceptedByModelGate(takeAt(-13.0f), threshold),
              (std::vector<bool>{true, true, false, false, false, false, false, false, false, false}));
}

} // namespace
} // namespace bt6::test
