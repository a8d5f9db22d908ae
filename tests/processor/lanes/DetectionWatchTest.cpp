/*
 * Changes parameters under a hand-driven clock and counts the analyses that the watch requests for
 * the snare. The test supplies both the analyser's state and the callback that counts, so it
 * decides when a run is possible.
 */
#include "processor/Brontal6AudioProcessor.h"
#include "processor/Loadout.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace bt6::test {

TEST(DetectionWatch, AKnobIsAnalysedOnceItRestsAndASwitchAtOnce)
{
    using enum DetectionWatch::Analyser;
    ManualClock clock;
    const auto processor = std::make_unique<Brontal6AudioProcessor>(Extensions{}, clock);
    auto& watch = processor->loadout().detectionWatch;
    auto analyser = Ready;
    int runs = 0;
    watch.analyser = [&] { return analyser; };
    watch.analyseAgain = [&](int lane) { runs += lane == core::Lane::Snare; };
    // The clock moves before the value is set, so a change is 0 ms old at its first poll.
    const auto runsAfter = [&](double ms, const char* id = "", float value = 0.0f) {
        clock.advanceMs(ms);
        params::setValueNotifying(processor->context().parameters, id, value);
        watch.pollDetectionChanges();
        return std::exchange(runs, 0);
    };
    runsAfter(0);

    for (const float thresholdDb : {-30.0f, -31.0f, -32.0f})
        EXPECT_EQ(runsAfter(200, "snare.gate.thresh", thresholdDb), 0);
    // Changes 200 ms apart kept restarting the wait; it ends 300 ms after the last one.
    EXPECT_EQ(runsAfter(299), 0);
    EXPECT_EQ(runsAfter(1), 1);
    EXPECT_EQ(runsAfter(1000, "snare.eq.on", 1.0f), 0) << "that EQ comes after the detection";

    analyser = Busy;
    EXPECT_EQ(runsAfter(0, "snare.gate.on", 1.0f), 0);
    analyser = Ready;
    EXPECT_EQ(runsAfter(0), 1);

    // Unlike a change met while busy, this one is dropped, not kept for later.
    analyser = Absent;
    runsAfter(0, "snare.gate.on", 0.0f);
    analyser = Ready;
    EXPECT_EQ(runsAfter(1000), 0);
}

} // namespace bt6::test
