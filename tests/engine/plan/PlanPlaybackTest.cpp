/*
 * Plays tracks through the engine under a trigger plan and checks where each stroke sounds: from
 * the plan, from the live hit, or not at all. Most tests build an AnalysedTrack, whose first
 * render finds the hits; they fill its plan from those hits, then install it, reset the transport
 * and render again. The result is judged by the sound, against the sample laid at the wanted
 * onsets, or by the frames and hints of the hits that the rig reports as played. The last test
 * looks up source segments by time, without an engine.
 */
#include "engine/plan/SegmentTimes.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

using map::HitEditKind;
using map::PlanTrigger;

constexpr std::size_t lane = core::Lane::Snare;

/// Three hits, played through once so that the capture feed has told where the lane finds them.
struct AnalysedTrack {
    // The default strokes fall at different places in a block: at 44100 Hz and 256 frames, onsets
    // 11025, 33086 and 55255 lie 17, 62 and 215 frames into theirs. A test that passes its own
    // strokes must keep them inside the two seconds of input.
    explicit AnalysedTrack(int rate = 44100, int blockSize = 256,
                           std::vector<std::int64_t> strokes = {})
        : rig(rate, blockSize), sample(shortStroke(drums::Drum::Snare, rate)),
          onsets(strokes.empty() ? std::vector<std::int64_t>{rate / 4, rate * 3 / 4 + 11, rate * 5 / 4 + 130}
                                 : std::move(strokes)),
          input(trackOf(sample, onsets, 2 * rate))
    {
        // The order matters: the lane needs its instrument before the render, and the render fills
        // the capture feed that the drain empties into hits.
        rig.load(sample);
        rig.render(input);
        rig.engine->captureFeed().jobs.drain([this](const auto& job) { hits.push_back(job); });
        // The plan names the instrument that it was made for by address, so it no longer fits once
        // the lane gets another, even one with the same sample.
        plan.laneInstruments[lane] = rig.engine->laneInstrument(lane).get();
        plan.maxStageDelay = rig.engine->latency();
        plan.maxPreRoll = rate;
        plan.windowConstants = {441, 1323, 2304};
    }

    /// The trigger that plays the sample exactly on a hit.
    PlanTrigger triggerOf(std::size_t hit) const
    {
        // The sample starts at position - preRoll, which this choice makes onset + maxStageDelay:
        // the place where the delayed track has the stroke. A larger preRoll starts it earlier.
        const auto position = hits.at(hit).position;
        return {.position = position,
                .preRoll = static_cast<int>(position - onsets[hit] - plan.maxStageDelay),
                .sample = 1,
                .velocity = hits[hit].level,
                .lane = lane,
                .rawVelocity = hits[hit].level,
                .sourcePosition = position};
    }

    Signal play()
    {
        // The engine gets a copy, so a test may go on changing the plan and play again. Without
        // the reset and the return to 0, a second pass would carry on from the end of the last.
        rig.engine->installMapSnapshot(std::make_shared<map::TriggerPlan>(plan));
        rig.engine->resetTransport();
        rig.transport.position = 0;
        return rig.render(input);
    }

    Signal expected(const std::vector<std::int64_t>& at) const
    {
        // Has the length of the input, so it can be compared with what play returns frame for
        // frame.
        return rig.delayedByLatency(trackOf(sample, at, std::ssize(input)));
    }

    // Members are built in this order, and input is made from sample and onsets, so it must stay
    // behind them.
    EngineRig rig;
    Signal sample;
    std::vector<std::int64_t> onsets;
    Signal input;
    std::vector<engine::CaptureJob> hits;
    map::TriggerPlan plan;
};

TEST(PlanPlayback, ThePlanRulesWhereTheTrackIsAnalysedAndLiveHitsElsewhere)
{
    for (const bool stacked : {false, true}) {
        AnalysedTrack track;
        if (stacked)
            track.rig.engine->exchangeSlotInstrument(lane, 0, track.rig.instrumentOf({track.sample}));
        // The copy keeps its preRoll while its position moves, so it sounds 10000 frames after the
        // first stroke, where the input has none.
        PlanTrigger added = track.triggerOf(0);
        added.position += 10000;
        added.added = true;
        added.editId = 7;
        track.plan.lanes[lane] = {track.triggerOf(0), added};
        // The range takes in the strokes at 11025 and 33086 but not the one at 55255. The second
        // has no trigger and so stays silent; the third plays live.
        track.plan.analysedRanges[lane] = {{0, 44100}};

        const auto wanted = track.expected({track.onsets[0], track.onsets[0] + 10000, track.onsets[2]});
        EXPECT_LT(errorDb(track.play(), wanted), -30.0) << stacked;
    }
}

TEST(PlanPlayback, HitWindowsAndAnotherInstrumentKeepTriggersFromPlaying)
{
    AnalysedTrack track;
    track.plan.lanes[lane] = {track.triggerOf(0), track.triggerOf(1), track.triggerOf(2)};
    track.plan.analysedRanges[lane] = {{0, 88200}};
    // The window covers only the stroke at 33086, so the triggers on either side of it stay
    // silent.
    track.rig.engine->installHitWindows(std::make_shared<core::RangeSet>(core::RangeSet{{22050, 44100}}));
    EXPECT_LT(errorDb(track.play(), track.expected({track.onsets[1]})), -30.0);

    // The new instrument holds the same sample, so silence can come only from its not being the
    // one the plan names. The whole track counts as analysed, so no live hit steps in either.
    const auto previous = track.rig.engine->exchangeLaneInstrument(lane, track.rig.instrumentOf({track.sample}));
    EXPECT_EQ(peak(track.play()), 0.0f);
}

TEST(PlanPlayback, HitsWithoutAnAlignmentAreAlignedLive)
{
    // The cases pair small and large blocks with both rates, since a block of 4096 frames hands
    // the lane far more at once than one of 16.
    for (const auto& [rate, blockSize, stealth] :
         {std::tuple(44100, 256, 0.0f), {44100, 4096, 1.0f}, {96000, 16, 0.0f}, {96000, 4096, 0.0f}}) {
        AnalysedTrack track(rate, blockSize);
        track.rig.set("snare.stealth", stealth);
        track.plan.analysedRanges[lane] = {{0, 2 * rate}};
        for (std::size_t hit = 0; hit < 3; ++hit) {
            track.plan.secondary[lane].push_back(track.triggerOf(hit));
            // The second hit keeps its trigger in secondary but is missing from unchangedHits, and
            // that alone keeps it silent.
            if (hit != 1)
                track.plan.unchangedHits[lane].push_back({track.hits[hit].position, 0});
        }
        track.play();

        ASSERT_EQ(track.rig.played.size(), 2u) << "a hit that is no longer in the map stays silent";
        EXPECT_NEAR(track.rig.played[0].frame, track.onsets[0] + track.plan.maxStageDelay, 1) << rate;
        EXPECT_NEAR(track.rig.played[1].frame, track.onsets[2] + track.plan.maxStageDelay, 1) << rate;
    }
}

TEST(PlanPlayback, APlanForTheOtherPolarityIsRealignedAndPlaysOnce)
{
    AnalysedTrack track;
    track.plan.analysedRanges[lane] = {{0, 88200}};
    track.plan.refineOn = track.plan.polarity[lane] = true;
    for (std::size_t hit = 0; hit < 3; ++hit) {
        auto trigger = track.triggerOf(hit);
        // Played as it stands, this would sound 40 frames early; the comparison with the true
        // onsets passes only if the lane aligns the hit anew.
        trigger.preRoll += 40;
        track.plan.lanes[lane].push_back(trigger);
        track.plan.unchangedHits[lane].push_back({trigger.position, 0});
    }
    EXPECT_LT(errorDb(track.play(), track.expected(track.onsets)), -30.0);
}

TEST(PlanPlayback, EditsApplyToLiveHitsThatTheMapDoesNotHave)
{
    AnalysedTrack track;
    const auto edit = [&](std::size_t hit, HitEditKind kind, std::uint32_t id, std::int64_t value,
                          float amount = 0.0f) {
        // The edits sit 500 frames off the hit they are meant for, and still have to find it.
        const auto position = track.hits[hit].position + 500;
        return map::UnanchoredEdit{position, position, value, id, amount, kind, -1, false, true};
    };
    // Silences the first hit although it lies 1000 frames away, which leaves two to play.
    track.plan.removedPositions[lane] = {track.hits[0].position + 1000};
    // Two velocity edits meet on the second hit, and the one with the higher id wins although it
    // is listed first: 0.2, not 0.7.
    track.plan.unanchoredEdits[lane] = {edit(1, HitEditKind::Velocity, 2, 0, 0.2f),
                                        edit(1, HitEditKind::Velocity, 1, 0, 0.7f),
                                        edit(1, HitEditKind::Move, 3, -1000), edit(2, HitEditKind::Move, 4, 4500),
                                        edit(2, HitEditKind::NoteLength, 5, 99)};
    track.play();

    const auto& played = track.rig.played;
    ASSERT_EQ(played.size(), 2u);
    EXPECT_FLOAT_EQ(played[0].velocity, 0.2f);
    // A move counts from the edit's position, not the hit's: 500 - 1000 puts this one 500 frames
    // early, and 500 + 4500 puts the next 5000 late. The delay of 3528 frames comes on top.
    EXPECT_NEAR(played[0].frame, track.onsets[1] + 3528 - 500, 1);
    EXPECT_NEAR(played[1].frame, track.onsets[2] + 3528 + 5000, 1);
    EXPECT_EQ(played[1].mapHint, 99);
}

TEST(PlanPlayback, TriggersPlayOnEveryPassOfALoopAndOnceAcrossASeam)
{
    EngineRig rig;
    rig.load(noise(100));
    map::TriggerPlan plan;
    for (const std::int64_t position : {1010, 1990, 2600})
        plan.lanes[lane].push_back({.position = position, .sample = 1, .velocity = 1.0f, .rawVelocity = 1.0f});
    rig.engine->installMapSnapshot(std::make_shared<map::TriggerPlan>(plan));
    // Reads what the latest render reported; hits of an earlier one are not in the list.
    const auto frames = [&] {
        std::vector<std::int64_t> result;
        for (const auto& hit : rig.played)
            result.push_back(hit.frame);
        return result;
    };

    // Playback starts at 0, ahead of the loop, and first wraps at frame 2000. Position 1010 then
    // comes round at frames 2010 and 3010 and 1990 at 2990, while 2600 lies past the loop's end
    // and is not reached.
    rig.transport = {.playing = true, .positionValid = true, .loopActive = true, .loopStart = 1000, .loopEnd = 2000};
    rig.render(Signal(3072));
    EXPECT_EQ(frames(), (std::vector<std::int64_t>{1010, 1990, 2010, 2990, 3010}));

    // Back over the first trigger, which has played, then forward over the second, which has not.
    rig.transport = {.playing = true, .positionValid = true};
    rig.engine->resetTransport();
    rig.render(Signal(2560), [&](std::int64_t frame) {
        // At frame 1024 the position drops to 1000, so 1010 passes a second time and must not play
        // again. By frame 1792 it has reached 1768 and jumps to 2100: the trigger at 1990 is
        // skipped over and plays at once, and 2600 follows 500 frames later, at 2292.
        const auto target = frame == 1024 ? 1000 : frame == 1792 ? 2100 : rig.transport.position;
        // The seam needs the position before the jump as well as the target, so it is armed before
        // the transport moves.
        rig.engine->transport().armSeam(rig.transport.position, target, 1);
        rig.transport.position = target;
    });
    EXPECT_EQ(frames(), (std::vector<std::int64_t>{1010, 1792, 2292}));
}

// A plan made while the host plays may still be measuring strokes that it has captured, as on the pass of a loop after
// the one that heard them, and holds no trigger of them meanwhile. The lane lines up the plan's copy of a stroke
// whose window it has heard since the loop's start; one just after the start, whose window reaches back over the wrap,
// plays from its live hit. Each plays once on every pass.
TEST(PlanPlayback, AStrokeThatThePlanStillMeasuresPlaysOnEveryPassOfALoop)
{
    // The loop is 120 whole blocks, so each wrap falls on a block's edge.
    constexpr int rate = 44100, blockSize = 256, passes = 3, copyHint = 7;
    constexpr std::int64_t loopStart = 40 * blockSize, loopFrames = 120 * blockSize;
    AnalysedTrack track(rate, blockSize, {loopStart + 300, loopStart + rate / 2});
    ASSERT_EQ(track.hits.size(), 2u);
    auto& plan = track.plan;
    plan.analysedRanges[lane] = {{0, std::ssize(track.input)}};
    plan.window = {.factor = 1, .fixedGap = rate / 100};
    plan.windowValid = true;
    for (std::size_t hit = 0; hit < track.hits.size(); ++hit) {
        const auto& heard = track.hits[hit];
        ASSERT_GE(heard.onsetIndex, 0);
        // Takes the window back from the hit's position by the frames that were captured after the
        // onset. For the stroke 300 frames into the loop, it starts before the loop does.
        const auto windowStart = heard.position - (dsp::captureLength - 1 - heard.onsetIndex);
        plan.captureWindows[lane].push_back({heard.position, windowStart, true});
        plan.awaiting[lane].push_back(heard.position);
        auto copy = track.triggerOf(hit);
        // The option value comes back as the played hit's mapHint, which tells the plan's copy, 7,
        // from a live hit, 0.
        copy.optionValue = copyHint;
        plan.secondary[lane].push_back(copy);
        plan.unchangedHits[lane].push_back({heard.position, 0});
    }

    const auto round = part(track.input, loopStart, loopFrames);
    Signal loop;
    for (int pass = 0; pass < passes; ++pass)
        loop.insert(loop.end(), round.begin(), round.end());
    auto& rig = track.rig;
    rig.engine->installMapSnapshot(std::make_shared<map::TriggerPlan>(plan));
    rig.engine->resetTransport();
    rig.transport = {.playing = true,
                     .positionValid = true,
                     .position = loopStart,
                     .loopActive = true,
                     .loopStart = loopStart,
                     .loopEnd = loopStart + loopFrames};
    rig.render(loop);

    std::vector<std::pair<std::int64_t, int>> played, wanted;
    for (const auto& hit : rig.played)
        played.emplace_back(hit.frame, hit.mapHint);
    // Each pass adds 30720 frames. Counted from the start of its pass and before the delay, the
    // live stroke falls at 300 and the copy at 22050.
    for (std::int64_t pass = 0; pass < passes; ++pass)
        for (std::size_t hit = 0; hit < track.onsets.size(); ++hit)
            wanted.emplace_back(pass * loopFrames + track.onsets[hit] - loopStart + plan.maxStageDelay,
                                hit == 0 ? 0 : copyHint);
    ASSERT_EQ(played.size(), wanted.size()) << testing::PrintToString(played);
    for (std::size_t hit = 0; hit < played.size(); ++hit) {
        EXPECT_NEAR(played[hit].first, wanted[hit].first, 1) << hit;
        EXPECT_EQ(played[hit].second, wanted[hit].second) << hit << (hit % 2 == 0 ? ": live" : ": the plan's copy");
    }
}

// A plan that still measures a stroke may come in while the lane holds the stroke it has just heard. Its copy of the
// stroke plays in the live hit's place only where the lane could queue it, as its scan heard the stroke under that
// plan; a plan that comes in later leaves the stroke to play live. Either way it plays once.
TEST(PlanPlayback, AStrokeHeardLiveWhileItsCopyAwaitsAMeasurePlaysOnceWhenThePlanComes)
{
    constexpr int rate = 44100, blockSize = 256, copyHint = 7;
    // A plan that comes two blocks before the block of the hit's position gets its copy played;
    // one that comes with that block, or four later, finds the stroke already due to play live.
    for (const auto& [blocksAfter, hint] : {std::pair(-2, copyHint), {0, 0}, {4, 0}}) {
        AnalysedTrack track(rate, blockSize, {rate / 4});
        ASSERT_EQ(track.hits.size(), 1u);
        const auto& heard = track.hits[0];
        ASSERT_GE(heard.onsetIndex, 0);
        auto& plan = track.plan;
        plan.analysedRanges[lane] = {{0, std::ssize(track.input)}};
        plan.window = {.factor = 1, .fixedGap = rate / 100};
        plan.windowValid = true;
        plan.captureWindows[lane].push_back(
            {heard.position, heard.position - (dsp::captureLength - 1 - heard.onsetIndex), true});
        plan.awaiting[lane].push_back(heard.position);
        auto copy = track.triggerOf(0);
        copy.optionValue = copyHint;
        plan.secondary[lane].push_back(copy);
        plan.unchangedHits[lane].push_back({heard.position, 0});

        auto& rig = track.rig;
        rig.engine->installMapSnapshot(std::make_shared<map::TriggerPlan>());
        rig.engine->resetTransport();
        rig.transport.position = 0;
        // Rounded down to a block's edge, since the callback compares for equality with the frames
        // that start a block and would otherwise not install the plan.
        const auto installAt = (heard.position / blockSize + blocksAfter) * blockSize;
        ASSERT_LT(installAt, track.onsets[0] + plan.maxStageDelay) << "the live hit has yet to play";
        rig.render(track.input, [&](std::int64_t frame) {
            if (frame == installAt)
                rig.engine->installMapSnapshot(std::make_shared<map::TriggerPlan>(plan));
        });

        ASSERT_EQ(rig.played.size(), 1u) << "plan in " << blocksAfter << " blocks after the stroke's block";
        EXPECT_NEAR(rig.played[0].frame, track.onsets[0] + plan.maxStageDelay, 1) << blocksAfter;
        EXPECT_EQ(rig.played[0].mapHint, hint) << blocksAfter << (hint == 0 ? ": live" : ": the plan's copy");
    }
}

// A host may hand over a block that runs across a loop's end and tell only where it starts. Where playback began
// inside the loop, past its first stroke, that stroke began before the run on the first pass only: from the wrap on
// it plays on every pass, as where the loop ends on a block's edge.
TEST(PlanPlayback, AStrokeOnALoopsStartPlaysOnEveryPassWhereTheHostsBlocksRunAcrossTheLoopsEnd)
{
    constexpr int rate = 44100, blockSize = 512, passes = 3;
    // The odd frame in the loop's length keeps the wraps off the block edges: the first comes
    // after 19696 frames, 240 into a block of 512, and each later one lands a frame further in.
    constexpr std::int64_t loopStart = 20 * blockSize, loopFrames = 60 * blockSize + 1, playFrom = loopStart + rate / 4;
    AnalysedTrack track(rate, blockSize, {loopStart + 20, loopStart + rate / 2});
    ASSERT_EQ(track.hits.size(), 2u);
    auto& plan = track.plan;
    plan.analysedRanges[lane] = {{0, std::ssize(track.input)}};
    plan.window = {.factor = 1, .fixedGap = rate / 100};
    plan.windowValid = true;
    for (std::size_t hit = 0; hit < track.hits.size(); ++hit) {
        const auto& heard = track.hits[hit];
        ASSERT_GE(heard.onsetIndex, 0);
        const auto windowStart = heard.position - (dsp::captureLength - 1 - heard.onsetIndex);
        plan.captureWindows[lane].push_back({heard.position, windowStart, true});
        plan.lanes[lane].push_back(track.triggerOf(hit));
        plan.unchangedHits[lane].push_back({heard.position, 0});
    }

    const auto round = part(track.input, loopStart, loopFrames);
    const auto firstPass = part(track.input, playFrom, loopStart + loopFrames - playFrom);
    // The first pass starts 11025 frames into the loop, past the stroke at 20, so it holds only
    // the second stroke. Three full rounds follow.
    Signal loop(firstPass.begin(), firstPass.end());
    for (int pass = 0; pass < passes; ++pass)
        loop.insert(loop.end(), round.begin(), round.end());
    auto& rig = track.rig;
    rig.engine->installMapSnapshot(std::make_shared<map::TriggerPlan>(plan));
    rig.engine->resetTransport();
    rig.transport = {.playing = true,
                     .positionValid = true,
                     .position = playFrom,
                     .loopActive = true,
                     .loopStart = loopStart,
                     .loopEnd = loopStart + loopFrames};
    rig.render(loop);

    std::vector<std::int64_t> played, wanted{track.onsets[1] - playFrom + plan.maxStageDelay};
    for (const auto& hit : rig.played)
        played.push_back(hit.frame);
    for (std::int64_t pass = 0; pass < passes; ++pass)
        for (const auto onset : track.onsets)
            wanted.push_back(loopStart + loopFrames - playFrom + pass * loopFrames + onset - loopStart +
                             plan.maxStageDelay);
    // A stroke whose delayed start lies past the end of the render cannot be reported, so it is
    // not asked for.
    std::erase_if(wanted, [&](std::int64_t frame) { return frame >= std::ssize(loop); });
    ASSERT_EQ(played.size(), wanted.size()) << testing::PrintToString(played);
    for (std::size_t hit = 0; hit < played.size(); ++hit)
        EXPECT_NEAR(played[hit], wanted[hit], 1) << hit;
}

// A plan published while the host plays may move a hit's trigger by the frames that a fresh measure of its alignment
// moves it. A trigger moved out of the block to come into the one just played plays at once, that far into its
// sample; one that has played does not play again, and one moved further back than the look-ahead stays silent.
TEST(PlanPlayback, AHitThatANewPlanMovesBeforeThePlayHeadPlaysOnce)
{
    constexpr std::int64_t hit = 1030;
    // The source position stays at 1030 wherever the trigger is put, so both plans speak of the
    // same hit. The trigger at 2600 is there to show that playback goes on after the change.
    const auto planWith = [](std::int64_t position) {
        auto plan = std::make_shared<map::TriggerPlan>();
        plan->maxStageDelay = 512;
        for (const auto& [at, source] :
             {std::pair(position, std::int64_t{hit}), {std::int64_t{2600}, std::int64_t{2600}}})
            plan->lanes[lane].push_back(
                {.position = at, .sample = 1, .velocity = 1.0f, .rawVelocity = 1.0f, .sourcePosition = source});
        return plan;
    };
    const auto play = [&](EngineRig& rig, std::int64_t before, std::int64_t after) {
        rig.load(noise(100));
        rig.engine->installMapSnapshot(planWith(before));
        auto out = rig.render(Signal(3072), [&](std::int64_t frame) {
            if (frame == 1024)
                rig.engine->installMapSnapshot(planWith(after));
        });
        std::vector<std::int64_t> frames;
        for (const auto& report : rig.played)
            frames.push_back(report.frame);
        return std::pair(out, frames);
    };
    // The plans change at frame 1024. Moved from 1030 to 1000, the hit is 24 frames late and
    // starts at once; at 1010 it had already played. Moved to 400 it is 624 frames late, more than
    // the 512 of maxStageDelay, and is dropped.
    for (const auto& [before, after, frames] :
         {std::tuple(hit, std::int64_t{1000}, std::vector<std::int64_t>{1024, 2600}),
          {1010, 1000, {1010, 2600}},
          {hit, 400, {2600}}}) {
        EngineRig rig;
        EXPECT_EQ(play(rig, before, after).second, frames) << before << " to " << after;
    }

    // The late one sounds as the plan has it, after a short fade in.
    EngineRig rig, steady;
    const auto late = play(rig, hit, 1000).first;
    const auto heard = play(steady, 1000, 1000).first;
    // The late hit starts at 1024, so 1064 is 40 frames on, past its fade in. From there it must
    // match the hit that began at 1000, which shows that it skipped the 24 frames it had missed.
    EXPECT_LT(errorDb(std::span(late).subspan(1064, 64), std::span(heard).subspan(1064, 64)), -60.0);
}

TEST(PlanPlayback, TheSynthLeadsAPlannedHitAndPlaysItOnce)
{
    const auto synthOf = [](float offsetMs) {
        AnalysedTrack track;
        track.plan.lanes[lane] = {track.triggerOf(0)};
        track.plan.analysedRanges[lane] = {{0, 88200}};
        for (const auto& [id, value] : {std::pair("on", 1.0f), {"solo", 1.0f}, {"offset", offsetMs}})
            track.rig.set(std::string("snare.synth.") + id, value);
        return track.play();
    };
    // An offset of -20 ms is 882 frames at 44100 Hz, so the early synth, delayed by as much, must
    // match the one without an offset.
    EXPECT_LT(errorDb(delayed(synthOf(-20.0f), 882), synthOf(0.0f)), -100.0);
}

TEST(SegmentTimes, FindsTheSegmentWithTheKeyAndTheOneThatKeepsThePlace)
{
    // A position follows from a time as (time - fifth field) / sixth field. The first segment so
    // covers the times 0 to 8 and the second 2 to 3. The third also holds time 2.5, but its third
    // field is 6 and the look-ups ask for 5.
    const std::array<engine::SourceSegment, 3> segments{
        {{1000, 9000, 5, 11, -1.0, 0.001}, {20000, 21000, 5, 12, -18.0, 0.001}, {0, 9000, 6, 12, 0.0, 0.001}}};
    const auto times = engine::SegmentTimes::fromSegments(segments);

    // With key 12 the time 2.5 gives (2.5 + 18) / 0.001 = 20500, in the second segment. In the
    // first it gives (2.5 + 1) / 0.001 = 3500, just the place passed in, so that one is reported
    // as in place. The pointers lead into the array above, which must outlive them.
    const auto match = times.find(5, 2.5, 12, 3500);
    EXPECT_EQ(match.keyed, &segments[1]);
    EXPECT_EQ(match.position, 20500);
    EXPECT_EQ(match.inPlace, &segments[0]);
    EXPECT_EQ(times.find(5, 6.0, 11, 0).position, 7000) << "a long segment behind a short one";
    // Time 8.0 gives 9000, the first segment's end, which no longer belongs to it.
    EXPECT_EQ(times.find(5, 8.0, 11, 9000).keyed, nullptr);
}

} // namespace
} // namespace bt6::test
