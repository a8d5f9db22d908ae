/*
 * Checks what the detection pass makes of a hit map: which hits sound, at what time, with which
 * sample and which way up. The first tests build a map by hand and call runDetectionPass directly,
 * with a context that states what is known about windows, coverage and refinement. The later ones
 * play or analyse a rendered track through a whole session, then compare the plan with what the
 * live lane did, or read the polarity that the lane voted for. Positions and times are in samples,
 * at 44.1 kHz unless a test sets another rate.
 */
#include "map/pass/DetectionPass.h"
#include "import/AudioFileReader.h"
#include "map/session/SnareTrack.h"
#include "support/Results.h"

namespace bt6::test {
namespace {

using map::HitEdit;
using map::PlanTrigger;
using enum map::HitEditKind;

// Puts the hits on lane 0 first and then appends the edits in the order given, so a later edit can
// act on an earlier one, as when a removal takes away a hit that was just added.
map::HitMap mapOf(std::span<const map::Hit> hits, const std::vector<HitEdit>& edits = {})
{
    map::HitMap hitMap;
    hitMap.replaceHitsInRange(0, hits, 1, {});
    for (const auto& edit : edits)
        hitMap.appendEdit(edit);
    return hitMap;
}

TEST(DetectionPass, EditsDecideWhichHitsSound)
{
    struct Case {
        const char* name;
        std::vector<HitEdit> edits;
        Positions sounding;
    };
    const auto edit = [](map::HitEditKind kind, std::int64_t position, std::int64_t value = 0, float amount = 0.0f) {
        return HitEdit{.kind = kind, .position = position, .value = value, .amount = amount};
    };
    // At 44.1 kHz 30 ms are 1323 samples, and 11323 lies exactly that far from both 10000 and
    // 12646, so both go. One sample later 10000 is 1324 away and stays, while 12646 is 1322 away
    // and goes. The added hits at 500 and 501 show that removing an added hit has no such reach.
    // In the last case the untouched hit at 12646 is the loudest: 18 dB are a factor of 0.1259, so
    // a floor between 0.0629 and 0.063 fits a loudest strength of 0.5.
    const std::vector<Case> cases{
        {"a removal reaches 30 ms both ways", {edit(Remove, 11323)}, {30000}},
        {"and no further", {edit(Remove, 11324)}, {10000, 30000}},
        {"an exact one takes one hit", {edit(RemoveExact, 12646), edit(RemoveExact, 30001)}, {10000, 30000}},
        {"an added hit ignores the threshold", {edit(Add, 500)}, {500, 10000, 12646, 30000}},
        {"and goes only at its position", {edit(Add, 500), edit(Add, 501), edit(Remove, 500)}, {501, 10000, 12646, 30000}},
        {"a move can reorder", {edit(Move, 30000, -25000)}, {5000, 10000, 12646}},
        {"the floor, 18 dB under the loudest hit, itself passes",
         {edit(Velocity, 10000, 0, 0.063f), edit(Velocity, 30000, 0, 0.0629f)},
         {10000, 12646}},
    };
    for (const auto& [name, edits, sounding] : cases) {
        auto hitMap = mapOf(plainHits({10000, 12646, 30000}), edits);
        EXPECT_EQ(each(map::runDetectionPass(hitMap, {}).plan.lanes[0], &PlanTrigger::position), sounding) << name;
    }
}

TEST(DetectionPass, AHitWithoutItsWindowIsAlignedByWhatIsKnown)
{
    // 300 silent samples in front of the stroke put the sample's attack 300 samples after its
    // start, so a trigger has to come that much early for the attack to land on the hit.
    Signal late(300);
    late.insert(late.end(), snare.begin(), snare.end());
    map::PassContext context;
    context.laneInstruments[0] = drums::makeInstrument(drums::makeSetOf({late}));
    context.stageDelay = 3528;

    auto hits = plainHits({10000, 20000});
    // Without an onset there is nothing to align this hit on; it is the one counted as unresolved
    // below.
    hits[1].onsetIndex = map::noOnset;
    auto hitMap = mapOf(hits, {{.kind = Add, .position = 30000, .amount = 1.0f}});

    auto pass = map::runDetectionPass(hitMap, context);
    ASSERT_EQ(pass.plan.lanes[0].size(), 2u);
    // Taking off the stage delay and adding the sample's own 300 gives the time at which the
    // attack sounds. The plain hit's onset lies 1000 samples before its position, hence 9000 for
    // 10000; the added hit has no onset and is aligned on its position, 30000.
    EXPECT_NEAR(pass.plan.lanes[0][0].triggerTime() - 3528 + 300, 9000, 5) << "the attack goes on the onset";
    EXPECT_NEAR(pass.plan.lanes[0][1].triggerTime() - 3528 + 300, 30000, 5) << "or where the hit was added";
    EXPECT_EQ(pass.stats.unresolved, 1);

    context.refineOn = context.liveCapable = true;
    pass = map::runDetectionPass(hitMap, context);
    // Once the lane can refine live, the hit that could not be resolved is no longer lost but goes
    // to the secondary list.
    EXPECT_EQ(each(pass.plan.secondary[0], &PlanTrigger::position), Positions{20000});

    context.windowsValid = true;
    pass = map::runDetectionPass(hitMap, context);
    // With valid windows both detected hits can be measured, so they leave the main list and a
    // measurement is requested for each. The added hit stays, since its place is already given.
    EXPECT_EQ(each(pass.plan.lanes[0], &PlanTrigger::position), Positions{30000});
    EXPECT_EQ(each(pass.plan.secondary[0], &PlanTrigger::position), (Positions{10000, 20000}));
    EXPECT_EQ(pass.measureRequests.size(), 2u);
    EXPECT_TRUE(pass.plan.awaiting[0].empty()) << "an offline render would wait for ever";
}

TEST(DetectionPass, OnlyAnalysedHitsPlayAndTheLanesAreToldWhich)
{
    auto hits = plainHits({10000, 20000, 30000});
    // Set aside but still analysed: it must not play, yet the lane is told of its window.
    hits[1].set(map::Hit::Suppressed);
    auto hitMap = mapOf(hits);
    map::CoverageTable coverage;
    // The range ends between the second and third hits, so 30000 counts as not analysed.
    coverage.markQueued(0, {0, 25000});
    coverage.markAnalysed(0, {0, 25000}, 1);
    map::PassContext context;
    context.coverage = &coverage;
    context.dedupOn = context.dedupLive = true;

    const auto plan = map::runDetectionPass(hitMap, context).plan;
    // 20000 is missing because it is suppressed, 30000 because its stretch has not been analysed.
    EXPECT_EQ(each(plan.lanes[0], &PlanTrigger::position), Positions{10000});
    // Each window gives the hit's position, its onset 1000 samples earlier and whether its stretch
    // was analysed. The suppressed hit reads true, which tells it apart from the hit that analysis
    // has not reached.
    EXPECT_EQ(plan.captureWindows[0],
              (std::vector<map::PlanCaptureWindow>{{10000, 9000, true}, {20000, 19000, true}, {30000, 29000, false}}));
}

TEST(DetectionPass, ChoosesTheSamplesThatTheLanePlaysLive)
{
    const auto track = drums::renderTrack(drums::crescendo({drums::Drum::Snare, 1.0f}, 12, 0.3, 0.5f), 44100.0).mix;
    SessionRig rig;
    rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument({.bands = 3, .takes = 4}));
    rig.transport.playing = true;
    std::vector<int> live;
    rig.render(track, [&](std::int64_t frame) {
        // Drained on every callback, so that the samples are gathered in the order in which the
        // lane played them.
        rig.engine->lane(rig.lane).hitEvents.drain([&](const auto& event) { live.push_back(event.sample); });
        rig.tickAt(frame);
    });
    // The lane gets its own settings back, so the plan is made under the same settings as the live
    // run.
    rig.session.setLaneDetectSettings(rig.lane, rig.engine->lane(rig.lane).chain.settings());
    rig.stop();
    // Guards the comparison below: if the lane had kept to a few samples, a plan that chose badly
    // could still agree.
    ASSERT_GT(std::set(live.begin(), live.end()).size(), 3u);
    EXPECT_EQ(each(rig.triggers(), &PlanTrigger::sample), live);

    rig.session.edits.choiceHitEdit(rig.lane, rig.hits()[0].position, 12);
    rig.runJobs();
    // Only the first entry changes: the choice must not shift the takes picked for the strokes
    // after it.
    live[0] = 12;
    EXPECT_EQ(each(rig.triggers(), &PlanTrigger::sample), live) << "choosing one changes no other";
}

TEST(DetectionPass, ASampleThatMatchesByNoLagIsPlannedWhereTheLanePlayedIt)
{
    // Softer snare strokes on a louder one's ring, and one clear of it, replaced by a hi-hat: it matches none of them
    // by a lag, so its attack goes on each stroke's onset, which the tracker placed after the ring's crossing.
    struct Pair {
        const char* loud;
        const char* soft;
        double afterMs;
        float gainDb;
    };
    const Pair pairs[]{{"Snare-Hardest", "Snare-Med", 150.0, -13.0f},
                       {"Snare-Hardest", "Snare-Softest", 150.0, -7.0f},
                       {"Snare-Hardest", "SnareRimshot-Soft", 150.0, -10.0f},
                       {"Snare-Hard", "Snare-Med", 300.0, -3.0f}};
    // Reads the recordings from an installed Hydrogen drum kit, so the test depends on that kit
    // being present at this path.
    const auto recorded = [](const char* name) {
        return valueOf(core::readAudioFile(std::string("/usr/share/hydrogen/data/drumkits/GMRockKit/") + name + ".wav"))
            .toFloat();
    };
    // Mixes a stroke into what is already there; a tail that would run past the end of the track
    // is cut off.
    const auto add = [](Signal& track, std::span<const float> stroke, std::size_t at, float gainDb) {
        for (std::size_t i = 0; i < stroke.size() && at + i < track.size(); ++i)
            track[at + i] += std::pow(10.0f, gainDb / 20.0f) * stroke[i];
    };
    Signal track = noise(4 * 44100, 1, 1e-4f);
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
        // Pairs start 40000 samples apart. The last one begins at 142050 and its second stroke 300
        // ms or 13230 samples later, at 155280, still inside the 176400 samples of the track.
        const auto first = 22050 + 40000 * i;
        add(track, recorded(pairs[i].loud), first, 0.0f);
        add(track, recorded(pairs[i].soft), first + static_cast<std::size_t>(std::llround(pairs[i].afterMs * 44.1)),
            pairs[i].gainDb);
    }

    SessionRig rig;
    rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument({.drum = drums::Drum::HiHat, .takes = 1}));
    rig.transport.playing = true;
    Positions live;
    rig.render(track, [&](std::int64_t frame) {
        rig.engine->lane(rig.lane).hitEvents.drain([&](const auto& event) { live.push_back(event.triggerPosition); });
        rig.tickAt(frame);
    });
    rig.session.setLaneDetectSettings(rig.lane, rig.engine->lane(rig.lane).chain.settings());
    rig.stop();
    // Two strokes for each of four pairs: a missed or doubled hit stops the test here, before
    // times are compared one by one.
    ASSERT_EQ(live.size(), 2 * std::size(pairs));
    // Exact equality, with no tolerance: the plan has to give the very sample at which the lane
    // triggered.
    EXPECT_EQ(each(rig.triggers(), &PlanTrigger::triggerTime), live);
}

/// The lane's polarity after a file-backed session has voted on six equal strokes, against the drum's starter set
/// loaded for the session's rate.
std::optional<bool> votedPolarity(int rate, int lane, const drums::Stroke& stroke, float gain)
{
    SessionRig rig(SessionRig::Source::File, rate);
    // Set before the instrument is exchanged, because the calls below address the lane through it.
    rig.lane = lane;
    rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument({.drum = stroke.drum, .bands = 5, .takes = 3,
                                                                        .sampleRate = rate, .bits = 24,
                                                                        .levelling = drums::Levelling::Attack},
                                                                       rate));
    std::vector<drums::Note> notes;
    for (int i = 0; i < 6; ++i)
        notes.push_back({0.25 + 0.5 * i, stroke, gain});
    rig.analyse(drums::renderTrack(notes, rate).mix);
    rig.session.rebuildMap();
    rig.runJobs();
    // A stroke missed or split would change who votes, so the count is checked before the decision
    // is returned.
    EXPECT_EQ(rig.hits().size(), notes.size());
    return rig.engine->lane(rig.lane).chain.polarity.decision();
}

/// The vote runs on the session's own captures, which at these rates are decimated.
TEST(DetectionPass, TheVoteFollowsAnInvertedSnareOrTomAtTheHighRates)
{
    for (const int rate : {88200, 96000})
        for (const auto drum : {drums::Drum::Snare, drums::Drum::Tom})
            for (const float gain : {0.5f, -0.5f}) {
                SCOPED_TRACE(testing::Message() << rate << " Hz, drum " << static_cast<int>(drum) << ", gain " << gain);
                // An empty result equals neither true nor false, so a lane that stays undecided
                // fails for both gains.
                EXPECT_EQ(votedPolarity(rate, core::Lane::Snare, {.drum = drum, .force = 0.6f, .seed = 7}, gain),
                          gain < 0.0f);
            }
}

/// A hard stroke played quietly picks a soft layer, whose body lines up half a cycle away about as well the other way
/// up: only the attacks tell the two polarities apart.
TEST(DetectionPass, TheVoteFollowsAnInvertedHardKickOrTomThatPlaysASoftLayer)
{
    // Each drum votes on its own lane. A gain of 0.125 is about 18 dB down, which makes a stroke
    // of force 0.9 arrive as a quiet one.
    for (const auto& [drum, lane] : {std::pair{drums::Drum::Kick, core::Lane::Kick}, {drums::Drum::Tom, core::Lane::Toms}})
        for (const float gain : {0.125f, -0.125f}) {
            SCOPED_TRACE(testing::Message() << "drum " << static_cast<int>(drum) << ", gain " << gain);
            EXPECT_EQ(votedPolarity(44100, lane, {.drum = drum, .force = 0.9f, .seed = 7}, gain), gain < 0.0f);
        }
}

} // namespace
} // namespace bt6::test
