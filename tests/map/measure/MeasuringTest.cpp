/*
 * Drives the session's background measuring by hand: a job measures hits, and its findings reach
 * the session when the message it posted is delivered. The rig holds jobs and messages in separate
 * queues, so a test can stop between the two and change the settings, the track or the polarity
 * before the results land, or even destroy the session. The checks then read the planned triggers,
 * the values cached on the hits and what is left in the queues. The last test hands a lane's hits
 * to another lane, measured apart from the session.
 */
#include "map/session/SnareTrack.h"

namespace bt6::test {
namespace {

/// A long analysed track whose hits all wait to be measured.
struct LongTrackRig : SessionRig {
    // Half a second at 44.1 kHz. Hit number n lies at n * spacing, so dividing a position by the
    // spacing gives the number back.
    static constexpr std::int64_t spacing = 22050;

    LongTrackRig() : SessionRig(Source::File)
    {
        for (std::int64_t i = 1; i <= 150; ++i)
            onsets.push_back(i * spacing);
        load(snare);
        analyse(trackOf(snare, onsets, 152 * spacing));
        session.tick();
    }

    void deliverOne()
    {
        // Copied out and popped before it runs: popping destroys the queue's own copy, and a
        // message that queues another then finds the queue in order.
        const auto message = messages.front();
        messages.pop_front();
        message();
    }

    void changeSettings(bool alignMode)
    {
        engine::DetectSettings settings;
        settings.alignMode = alignMode;
        ASSERT_TRUE(session.setLaneDetectSettings(lane, settings));
    }

    Positions onsets;
};

TEST(Measuring, ResultsArriveInBatches)
{
    LongTrackRig rig;
    rig.runAll(rig.jobs);
    std::vector<std::size_t> planned;
    while (!rig.messages.empty()) {
        rig.deliverOne();
        planned.push_back(rig.triggers().size());
    }
    // 150 hits come as 64 + 64 + 22, and the plan grows with each delivery instead of waiting for
    // the last one.
    EXPECT_EQ(planned, (std::vector<std::size_t>{64, 128, 150}));
    EXPECT_EQ(sampleStarts(rig), rig.onsets);
    EXPECT_EQ(rig.session.plans.measuring.progress()->processed, 150);
    EXPECT_TRUE(rig.jobs.empty());
}

TEST(Measuring, WhilePlayingTheOldTriggersStayAndTheNextHitIsMeasuredFirst)
{
    LongTrackRig rig;
    rig.runJobs();
    rig.start(Signal(2048));
    const auto oldSignature = rig.hits()[0].cachedSignature;
    // A hit counts as measured anew once its signature differs from the one noted before the
    // settings changed.
    const auto remeasured = [&] {
        Positions numbers;
        for (const auto& hit : rig.hits())
            if (hit.cachedSignature != oldSignature)
                numbers.push_back(hit.position / rig.spacing);
        return numbers;
    };

    rig.changeSettings(true);
    rig.session.plans.rebuildAround({100 * rig.spacing - 8000});
    EXPECT_EQ(sampleStarts(rig), rig.onsets);
    rig.runAll(rig.jobs);
    rig.deliverOne();
    // The rebuild is centred 8000 samples before hit 100, which therefore comes alone in the first
    // message, ahead of the 99 earlier hits.
    EXPECT_EQ(remeasured(), Positions{100});
    rig.deliverOne();
    // 2205000 - 8000 + 441000 = 2638000, which falls between hit 119 at 2623950 and hit 120 at
    // 2646000.
    EXPECT_EQ(remeasured().back(), 119) << "ten seconds on";
    EXPECT_EQ(rig.triggers().size(), 150u);

    const auto generation = rig.session.plans.planGeneration();
    rig.session.plans.followPlayhead({101 * rig.spacing});
    rig.session.plans.followPlayhead({10 * rig.spacing});
    EXPECT_EQ(rig.session.plans.planGeneration(), generation) << "until the hits there are measured";
    ASSERT_TRUE(rig.runJobs());
    EXPECT_EQ(remeasured().size(), 150u);
    EXPECT_EQ(rig.session.plans.planStats().cacheHits, 150);
}

TEST(Measuring, ResultsThatAreOutOfDateAreDropped)
{
    // Each change is made after the jobs have run and before their messages are delivered, so the
    // results were right when measured and no longer fit when they land.
    const std::vector<std::function<void(LongTrackRig&)>> changes{
        [](auto& rig) { rig.load(shortStroke(drums::Drum::Kick)); },
        [](auto& rig) { rig.changeSettings(true); },
        [](auto& rig) { rig.session.plans.measuring.invalidateForLoad(); },
        [](auto& rig) { rig.analyse(snareTrack); },
    };
    for (const auto& change : changes) {
        LongTrackRig rig;
        rig.runAll(rig.jobs);
        change(rig);
        rig.runAll(rig.messages);
        EXPECT_EQ(std::ranges::count(rig.hits(), 0, &map::Hit::cachedLayer), std::ssize(rig.hits()));
        EXPECT_EQ(rig.engine->lane(rig.lane).chain.polarity.decision(), std::nullopt);
        EXPECT_EQ(rig.jobs.empty(), rig.session.plans.measuring.loadInProgress) << "else they are asked for again";
    }
}

TEST(Measuring, AJobThatFinishesEarlyKeepsItsResultsAndASuccessorDoesTheRest)
{
    LongTrackRig rig;
    // Asked for before the job has started, yet one hit is still measured: a job that is cut short
    // moves the work forward.
    rig.session.plans.measuring.finishEarly();
    rig.runAll(rig.jobs);
    rig.runAll(rig.messages);
    EXPECT_EQ(rig.triggers().size(), 1u);
    ASSERT_TRUE(rig.runJobs());
    EXPECT_EQ(sampleStarts(rig), rig.onsets);
}

// New tom splits choose other drums for the strokes, and withdraw the polarity judged on the old ones: a vote that was
// under way then is not taken, whichever comes first, and the lane votes again.
TEST(Measuring, AVoteUnderWayWhenTheLanesPolarityIsWithdrawnIsCastAgain)
{
    SessionRig rig(SessionRig::Source::File);
    rig.load(snare);
    rig.analyse(trackOf(snare, snareOnsets, 100000, -1.0f));
    rig.session.rebuildMap();
    auto& polarity = rig.engine->lane(rig.lane).chain.polarity;

    rig.runAll(rig.jobs);
    polarity.publish(std::nullopt);
    rig.runAll(rig.messages);
    EXPECT_EQ(polarity.decision(), std::nullopt);
    EXPECT_FALSE(rig.jobs.empty());
    ASSERT_TRUE(rig.runJobs());
    EXPECT_EQ(polarity.decision(), true);
    EXPECT_EQ(sampleStarts(rig), snareOnsets);
}

TEST(Measuring, AJobMayOutliveItsSession)
{
    // Declared outside the inner scope, since they must outlive the rig and its own queues.
    std::deque<std::function<void()>> jobs, messages;
    std::shared_ptr<const map::Ajp6> progress;
    {
        LongTrackRig rig;
        rig.session.plans.measuring.abandon();
        rig.runAll(rig.jobs);
        // Replaced before the waiting messages are delivered, so that a job queued by that
        // delivery posts to the outer queue and not to one that is destroyed with the rig.
        rig.session.hooks.jobHook = [&](auto message) { messages.push_back(message); };
        rig.runAll(rig.messages);
        jobs = rig.jobs;
        progress = rig.session.plans.measuring.progress();
    }
    SessionRig::runAll(jobs);
    EXPECT_EQ(progress->processed, 0);
    ASSERT_EQ(messages.size(), 1u);
    SessionRig::runAll(messages);
}

TEST(LaneHandover, MeasuresTheHitsForAnotherLaneAwayFromTheSession)
{
    SessionRig rig(SessionRig::Source::File);
    rig.analyse(trackOf(snare, snareOnsets, 120000, -1.0f));
    const auto instrument = rig.instrumentOf({snare});
    auto& handover = rig.session.handover;
    EXPECT_EQ(handover.makeHandoverContext(instrument, core::Lane::Kick, core::Lane::Toms, {}, 0), nullptr);

    const auto preparation = handover.makeHandoverContext(instrument, core::Lane::Snare, core::Lane::Toms, {0}, 0);
    EXPECT_TRUE(handover.isCurrent(*preparation, {44100}));
    EXPECT_FALSE(handover.isCurrent(*preparation, {20 * 44100}));
    // The rig's lane is reassigned within the call, so that rig.hits() and the later steps follow
    // the hits to the toms.
    rig.session.swapLanes(core::Lane::Snare, rig.lane = core::Lane::Toms);
    EXPECT_FALSE(handover.isCurrent(*preparation, {0}));
    for (const auto& hit : rig.hits())
        EXPECT_TRUE(rig.store.captureRing.holdsWindowOf(hit)) << "the windows change lane too";

    // With the session's windows gone, measure() has to work from what the preparation itself
    // holds.
    rig.store.captureRing = {};
    preparation->measure();
    rig.engine->exchangeLaneInstrument(rig.lane, instrument);
    handover.adoptLanePreparation(*preparation);
    rig.session.rebuildMap();
    // No job is queued because the adopted results already cover the hits; a missing one would
    // have to be measured again.
    EXPECT_TRUE(rig.jobs.empty());
    EXPECT_EQ(sampleStarts(rig), snareOnsets);
    EXPECT_TRUE(rig.engine->lane(rig.lane).chain.polarity.isInverted());
}

} // namespace
} // namespace bt6::test
