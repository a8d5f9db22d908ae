/*
 * Checks how a hit becomes a sample at a place in the output: SamplePicker chooses the sample,
 * HitScheduler decides where it starts or whether it is dropped, and EventTiming works out a
 * timing correction. All three depend on what came before, through a PickerState, the pending hits
 * or the errors gathered so far. The tests therefore start from fresh or reset state wherever an
 * earlier step would alter the result. Hits reach the scheduler in the order they are heard.
 */
#include "engine/chain/DetectorConfig.h"
#include "engine/hits/HitScheduler.h"
#include "engine/scan/EventTiming.h"

#include <gtest/gtest.h>

#include <set>

namespace bt6::engine {
namespace {

/// Rows of 0.3, 0.6 and 0.9, whose samples are numbered 10 * row + take.
LayerTable threeRows(int takes)
{
    std::vector<LayerTable::Record> records;
    for (int row = 1; row <= 3; ++row)
        for (int take = 1; take <= takes; ++take)
            records.push_back({row, take, 1, 10 * row + take});
    return {3, std::array{0.3f, 0.6f, 0.9f}, records};
}

TEST(SamplePicker, ChoosesTheRowByCurveInputRangeAndWindow)
{
    // The settings and velocity of one hit and the sample expected for it, where 0 means that none
    // is played.
    struct Case {
        DetectSettings settings;
        float velocity;
        int sample;
    };
    // With plain settings the nearest row wins, so 0.45 parts the first two. A curve of 2 squares
    // the velocity: 0.66 becomes 0.436 and stays in row 1, 0.68 becomes 0.462 and reaches row 2. A
    // window from 0.5 to 0.7 leaves just the 0.6 row for any velocity, one that holds no row falls
    // back on the nearest, and one of no width plays nothing.
    const std::vector<Case> cases{
        {{}, 0.44f, 11},
        {{}, 0.46f, 21},
        {{}, 1.4f, 31},
        {{.velocityCurve = 2.0f}, 0.66f, 11},
        {{.velocityCurve = 2.0f}, 0.68f, 21},
        {{.dynInputLo = 0.6f, .dynInputHi = 0.61f}, 0.55f, 11},
        {{.dynInputLo = 0.6f, .dynInputHi = 0.61f}, 0.595f, 21},
        {{.dynWindowLo = 0.5f, .dynWindowHi = 0.7f}, 0.0f, 21},
        {{.dynWindowLo = 0.5f, .dynWindowHi = 0.7f}, 1.0f, 21},
        {{.dynWindowLo = 0.95f, .dynWindowHi = 1.0f}, 0.1f, 31},
        {{.dynWindowLo = 0.5f, .dynWindowHi = 0.5f}, 0.5f, 0},
        {{.dynWindowLo = 0.0f, .dynWindowHi = 1.0f}, 0.8f, 31},
    };
    for (const auto& [settings, velocity, sample] : cases) {
        PickerState state;
        EXPECT_EQ(SamplePicker::pickForHit(threeRows(1), settings, state, velocity, 1).sampleId, sample)
            << &settings - &cases[0].settings << ' ' << velocity;
    }
    PickerState state;
    // All the table's records carry a 1 in their third field, so a request for 2 finds no sample.
    EXPECT_EQ(SamplePicker::pickForHit(threeRows(1), {}, state, 0.5f, 2).sampleId, 0);

    // A set whose softest group was emptied, as a sort may leave it, still plays its soft hits.
    const std::vector<LayerTable::Record> louderTwo{{2, 1, 1, 21}, {3, 1, 1, 31}};
    const LayerTable softestEmpty{3, std::array{0.3f, 0.6f, 0.9f}, louderTwo};
    EXPECT_EQ(SamplePicker::pickForHit(softestEmpty, {}, state, 0.05f, 1).sampleId, 21);
}

TEST(SamplePicker, FastHitsAlternateBetweenTheHalvesOfACellAndSlowOnesNeverRepeat)
{
    const auto table = threeRows(5);
    // 80 ms at 48000 is 3840 frames: hits 3000 frames apart count as fast, those 4000 apart as
    // slow.
    const DetectSettings settings{.handTimingMs = 80.0f, .sampleRate = 48000};
    auto state = seededPicker(1, 0);
    const auto pickAfter = [&](int frames) {
        state.addElapsed(frames);
        return SamplePicker::pickForHit(table, settings, state, 0.3f, 1).sampleId;
    };

    std::set<int> left, right, slow;
    // The first hit falls to the upper takes, 14 and 15, and the hands then take turns, so even
    // hits go to one set and odd ones to the other.
    for (int i = 0; i < 40; ++i)
        (i % 2 == 0 ? right : left).insert(pickAfter(3000));
    EXPECT_EQ(left, (std::set{11, 12, 13}));
    EXPECT_EQ(right, (std::set{14, 15}));

    for (int i = 0, last = 0; i < 60; ++i) {
        const int sample = pickAfter(4000);
        // The exchange stores this sample and yields the one before it. The initial 0 is no
        // sample's number, so the first comparison cannot fail by chance.
        EXPECT_NE(sample, std::exchange(last, sample));
        slow.insert(sample);
    }
    EXPECT_EQ(slow.size(), 5u);
}

std::vector<int> offsetsOf(std::span<const HitRecord> hits)
{
    std::vector<int> offsets;
    for (const auto& hit : hits)
        offsets.push_back(hit.blockOffset);
    return offsets;
}

// The scheduler is moved on to where the hit is heard before it is given the hit, so it can tell
// which earlier starts are still pending.
void submit(HitScheduler& scheduler, std::int64_t hitPos, std::int64_t alignedPos, std::int64_t playPos)
{
    scheduler.advance(hitPos);
    scheduler.submit({.hitPos = hitPos, .alignedPos = alignedPos, .playPos = playPos});
}

TEST(HitScheduler, KeepsStartsStrictlyInOrderAndDropsWhatDoesNotFit)
{
    HitScheduler scheduler;
    for (int hit = 0; hit < 10; ++hit)
        submit(scheduler, 10 * hit, 10 * hit, 500);
    // Ten hits ask for 500. Each start moves to one frame after the last, up to 508, and the tenth
    // is dropped.
    EXPECT_EQ(offsetsOf(scheduler.collectDue(1000)), (std::vector{500, 501, 502, 503, 504, 505, 506, 507, 508}));
}

TEST(HitScheduler, ANewerHitReplacesAPendingOneAndACancelledOneTakesItsLead)
{
    HitScheduler scheduler;
    scheduler.synthLead = 300;
    submit(scheduler, 10, 50, 700);
    submit(scheduler, 20, 60, 200);
    submit(scheduler, 100, 100, 800);
    submit(scheduler, 150, 150, 900);
    // Removes the hit that was to start at 800, and with it the lead it would have had at 500.
    scheduler.cancelHit(100, -1, 150);

    EXPECT_EQ(offsetsOf(scheduler.collectDue(1000)), (std::vector{200, 900}));
    ASSERT_EQ(scheduler.emittedLeads().size(), 2u);
    // A lead of 300 before the start at 200 would fall at -100, so it begins at the hit's
    // alignedPos of 60. The start at 900 has room for the whole lead, from 600.
    EXPECT_EQ(scheduler.emittedLeads()[0].blockOffset, 60);
    EXPECT_EQ(scheduler.emittedLeads()[1].blockOffset, 600);
}

/// A hit taken back when a later position is heard goes only where it has not started by then, whatever the blocks.
TEST(HitScheduler, ATakeBackSparesWhatStartedBeforeItWasHeardAtEveryBlockSize)
{
    constexpr std::int64_t heardAt = 200;
    for (const auto& [playPos, expected] : {std::pair{150, 1}, std::pair{250, 0}})
        for (const int frames : {64, 100, 512}) {
            HitScheduler scheduler;
            submit(scheduler, 100, 100, playPos);
            int played = 0;
            bool takenBack = false;
            for (std::int64_t start = 0; start < 512; start += frames) {
                scheduler.beginBlock(start);
                // With blocks of 512 nothing has been collected when the take-back comes, yet the
                // start at 150 must still count as played. With blocks of 64 it has already gone
                // out by then.
                if (start <= heardAt && heardAt < start + frames) {
                    scheduler.advance(heardAt);
                    takenBack = scheduler.cancelHit(100, -1, heardAt);
                }
                played += static_cast<int>(scheduler.collectDue(frames).size());
            }
            EXPECT_EQ(played, expected) << "start " << playPos << ", blocks of " << frames;
            EXPECT_EQ(takenBack, expected == 0) << "start " << playPos << ", blocks of " << frames;
        }
}

TEST(EventTiming, MovesInStepsToTheMedianOfErrorsThatAgree)
{
    EventTiming timing(48000.0);
    // Errors this far apart do not agree, so no correction follows, although their median is also
    // 0.
    for (const double error : {0.0, 500.0, -500.0})
        timing.addError(1, error);
    EXPECT_EQ(timing.nextCorrection(1), 0.0);

    // Without this the three errors above would still weigh on the median.
    timing.reset();
    for (const double error : {60.0, 61.0, 60.5, 90.0})
        timing.addError(static_cast<int>(error), error);
    // The median of all four errors is 60.75, halfway between 60.5 and 61. Each call moves at most
    // 24 towards it, so the third step is only 12.75 and the fourth stays put.
    for (const double expected : {24.0, 48.0, 60.75, 60.75})
        EXPECT_EQ(timing.nextCorrection(1), expected);
}

} // namespace
} // namespace bt6::engine
