#include "map/session/PlanWait.h"
#include "map/session/SnareTrack.h"

#include <iterator>
#include <sstream>
#include <thread>

namespace bt6::test {
namespace {

using map::Hit;
using Source = SessionRig::Source;

TEST(MapPlayback, EachHitOfAnAnalysedTrackGetsOneTriggerThatSoundsInPhaseWithIt)
{
    for (const int rate : {44100, 96000}) {
        const auto sample = shortStroke(drums::Drum::Snare, rate);
        const auto onsets = each(snareOnsets, [&](std::int64_t onset) { return onset * rate / 44100; });
        const auto track = trackOf(sample, onsets, 3 * rate);

        SessionRig rig(Source::File, rate);
        rig.load(sample);
        rig.analyse(track);
        rig.session.rebuildMap();
        EXPECT_TRUE(rig.triggers().empty()) << "they wait for the job";
        ASSERT_TRUE(rig.runJobs());

        ASSERT_EQ(rig.triggers().size(), onsets.size());
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(sampleStarts(rig)[i] + rig.triggers()[i].fraction, onsets[i], 0.5) << rate;
        EXPECT_LT(errorDb(rig.play(track), rig.delayedByLatency(track)), -20.0) << rate;
        EXPECT_EQ(rig.played.size(), onsets.size()) << "no hit plays live as well";
        EXPECT_EQ(rig.allocations, 0u);
    }
}

TEST(MapPlayback, PlaybackCapturesTheSameMapAsAnAnalysis)
{
    const auto track = drums::renderTrack(drums::snarePart(4, 120.0), 44100.0).mix;
    SessionRig heard, analysed(Source::File);
    for (auto* rig : {&heard, &analysed})
        rig->load(snare);
    heard.play(track);
    analysed.analyse(track);
    analysed.session.rebuildMap();
    analysed.runJobs();

    ASSERT_GT(heard.hits().size(), 10u);
    EXPECT_EQ(each(heard.hits(), &Hit::position), each(analysed.hits(), &Hit::position));
    EXPECT_EQ(each(heard.hits(), &Hit::strength), each(analysed.hits(), &Hit::strength));
    EXPECT_EQ(sampleStarts(heard), sampleStarts(analysed));
}

TEST(MapPlayback, TheSecondPlaybackPlaysTheMapWithItsEdits)
{
    SessionRig rig;
    rig.load(snare);
    rig.start(snareTrack);
    EXPECT_TRUE(rig.hits().empty()) << "until the host stops";
    rig.stop();
    ASSERT_EQ(rig.hits().size(), 5u);
    EXPECT_EQ(sampleStarts(rig), snareOnsets);
    EXPECT_TRUE(rig.store.spectrumCache.markerSlot(rig.lane, map::MapKind::Track).set);

    rig.session.edits.removeHitEdit(rig.lane, rig.hits()[1].position);
    rig.session.edits.moveHitEdit(rig.lane, rig.hits()[3].position, 4000);
    const auto wanted = trackOf(snare, {10000, 52345, 74007, 91003}, std::ssize(snareTrack));
    EXPECT_LT(errorDb(rig.play(snareTrack), rig.delayedByLatency(wanted)), -30.0);
    EXPECT_EQ(rig.hits().size(), 5u);
}

// A soft stroke after a pause, 18.5 dB under the lane's strokes of the last seconds, stands clear of the ring before
// it: the lane plays it, and so does the map that the lane's hits make.
TEST(MapPlayback, TheSecondPlaybackPlaysTheSoftStrokesThatTheFirstPlayed)
{
    Positions loud, soft;
    for (int i = 0; i < 8; ++i)
        loud.push_back(4410 + i * 22050);
    for (int i = 0; i < 2; ++i)
        soft.push_back(loud.back() + (i + 1) * 22050);
    auto track = trackOf(snare, loud, soft.back() + 44100);
    for (const auto onset : soft)
        mixInto(track, snare, onset, 0.119f);

    SessionRig rig;
    rig.load(snare);
    const auto frames = [&] { return each(rig.played, &EngineRig::Played::frame); };
    rig.play(track);
    const auto first = frames();
    ASSERT_EQ(first.size(), loud.size() + soft.size());
    rig.play(track);
    EXPECT_EQ(frames(), first);
    EXPECT_EQ(rig.hits().size(), first.size());
}

TEST(MapPlayback, ALoopCommitsEachHitOnce)
{
    SessionRig rig;
    rig.load(snare);
    const auto length = std::ssize(snareTrack);
    rig.transport = {.playing = true, .positionValid = true, .loopActive = true, .loopEnd = length};
    for (int round = 0; round < 3; ++round)
        rig.render(snareTrack, [&](std::int64_t frame) { rig.tickAt(frame); });
    rig.stop();

    EXPECT_EQ(sampleStarts(rig), snareOnsets);
    // Each pass's strokes give way to the next pass's as it hears them, so the commit finds no twins to drop.
    EXPECT_FALSE(rig.traced("D 0x0305"));
}

// A loop's second pass brings other audio into its last 20000 frames, and its third pass into its first 20000: what
// was heard there is marked as other audio on each side of the loop's end, whether the loop wraps between two host
// blocks (1000 frames) or inside one.
TEST(MapPlayback, OtherAudioAcrossALoopsEndGoesStaleOnBothSidesOfIt)
{
    constexpr std::int64_t loopStart = 3001, loopEnd = 100001, replaced = 20000;
    const auto other = drums::renderTrack(drums::pulse({drums::Drum::Kick}, 40, 0.11), 44100.0, 4.0).mix;
    for (const int blockSize : {64, 256, 1000, 4096}) {
        SessionRig rig(Source::Playback, 44100, blockSize);
        rig.load(snare);
        rig.play(snareTrack);
        ASSERT_EQ(rig.hits().size(), 5u) << blockSize;

        rig.transport = {.playing = true, .positionValid = true, .position = loopStart, .loopActive = true,
                         .loopStart = loopStart, .loopEnd = loopEnd};
        Signal input(static_cast<std::size_t>(blockSize));
        for (std::int64_t frame = 0, pass = 0, position = loopStart; pass < 3; frame += blockSize) {
            rig.tickAt(frame);
            for (float& sample : input) {
                if (position == loopEnd) {
                    position = loopStart;
                    ++pass;
                }
                const bool isOther = (pass == 1 && position >= loopEnd - replaced) ||
                                     (pass == 2 && position < loopStart + replaced);
                sample = (isOther ? other : snareTrack)[static_cast<std::size_t>(position++)];
            }
            rig.renderBlock(input);
        }
        rig.stop();

        struct Span {
            std::int64_t start, end, staleFrames;
        };
        std::vector<Span> spans;
        for (const auto& line : rig.traces) {
            if (!line.starts_with("D 0x0304 "))
                continue;
            std::istringstream fields(line.substr(9));
            std::vector<std::int64_t> values{std::istream_iterator<std::int64_t>(fields), {}};
            spans.push_back({values.front(), values[1], values.back()});
        }
        std::ranges::sort(spans, {}, &Span::start);
        ASSERT_EQ(spans.size(), 2u) << blockSize;
        EXPECT_GE(spans[0].start, loopStart) << blockSize;
        EXPECT_LE(spans[0].end, loopStart + replaced + engine::fingerprintFrames) << blockSize;
        EXPECT_GE(spans[1].start, loopEnd - replaced - engine::fingerprintFrames) << blockSize;
        EXPECT_LE(spans[1].end, loopEnd) << blockSize;
        for (const Span& span : spans) {
            EXPECT_LT(span.start, span.end) << blockSize;
            EXPECT_GT(span.staleFrames, 0) << blockSize;
        }
    }
}

// A loop whose first pass plays the mapped take and whose later passes bring another: the map there takes the other
// take's strokes as a straight play of it would, and none that the first pass heard of the old take.
TEST(MapPlayback, ALoopWhoseLaterPassesBringAnotherTakeMapsThatTakeAlone)
{
    constexpr std::int64_t loopStart = 29000, loopEnd = 90903;
    const auto other = drums::renderTrack(drums::pulse({drums::Drum::Kick}, 40, 0.11), 44100.0, 4.0).mix;
    auto spliced = snareTrack;
    std::copy(other.begin() + loopStart, other.begin() + loopEnd, spliced.begin() + loopStart);
    const auto inside = [](const SessionRig& rig) {
        return each(rig.store.trackMap.hitsIn(rig.lane, {loopStart + 2048, loopEnd - 2048}), &Hit::position);
    };

    SessionRig straight;
    straight.load(snare);
    straight.play(snareTrack);
    straight.play(spliced);
    ASSERT_GT(inside(straight).size(), 8u);

    for (const int blockSize : {256, 1000}) {
        SessionRig rig(Source::Playback, 44100, blockSize);
        rig.load(snare);
        rig.play(snareTrack);
        rig.transport = {.playing = true, .positionValid = true, .position = loopStart, .loopActive = true,
                         .loopStart = loopStart, .loopEnd = loopEnd};
        Signal input(static_cast<std::size_t>(blockSize));
        for (std::int64_t frame = 0, pass = 0, position = loopStart; pass < 3; frame += blockSize) {
            rig.tickAt(frame);
            for (float& sample : input) {
                if (position == loopEnd) {
                    position = loopStart;
                    ++pass;
                }
                sample = (pass == 0 ? snareTrack : spliced)[static_cast<std::size_t>(position++)];
            }
            rig.renderBlock(input);
        }
        rig.stop();
        EXPECT_TRUE(rig.traced("D 0x0304")) << blockSize;
        EXPECT_EQ(inside(rig), inside(straight)) << blockSize;
    }
}

// A loop whose passes go from the mapped take to another and back: the stretch heard again is mapped as its last pass
// heard it, with none of the other take's strokes beside it, however many passes brought the other take.
TEST(MapPlayback, ALoopThatBringsTheMappedTakeBackMapsItAlone)
{
    constexpr std::int64_t loopStart = 29000, loopEnd = 90903;
    const auto other = drums::renderTrack(drums::pulse({drums::Drum::Kick}, 40, 0.11), 44100.0, 4.0).mix;
    auto spliced = snareTrack;
    std::copy(other.begin() + loopStart, other.begin() + loopEnd, spliced.begin() + loopStart);
    const auto inside = [](const SessionRig& rig) {
        return each(rig.store.trackMap.hitsIn(rig.lane, {loopStart + 4096, loopEnd - 2048}), &Hit::position);
    };

    SessionRig mapped;
    mapped.load(snare);
    mapped.play(snareTrack);
    ASSERT_EQ(inside(mapped).size(), 2u);

    for (const int passesOfOther : {1, 3}) {
        SessionRig rig;
        rig.load(snare);
        rig.play(snareTrack);
        rig.transport = {.playing = true, .positionValid = true, .position = loopStart, .loopActive = true,
                         .loopStart = loopStart, .loopEnd = loopEnd};
        Signal input(static_cast<std::size_t>(rig.blockSize));
        for (std::int64_t frame = 0, pass = 0, position = loopStart; pass < passesOfOther + 2; frame += rig.blockSize) {
            rig.tickAt(frame);
            for (float& sample : input) {
                if (position == loopEnd) {
                    position = loopStart;
                    ++pass;
                }
                const bool isOther = pass > 0 && pass <= passesOfOther;
                sample = (isOther ? spliced : snareTrack)[static_cast<std::size_t>(position++)];
            }
            rig.renderBlock(input);
        }
        rig.stop();
        EXPECT_TRUE(rig.traced("D 0x0304")) << passesOfOther;
        EXPECT_EQ(inside(rig), inside(mapped)) << passesOfOther;
    }
}

// Another take played where the map's was, paused and resumed where it stopped, inside a block of the fingerprint
// that holds a stroke of the old take: the map comes out as a straight play of the new take's maps it, with none of
// the old take's strokes left by the pause.
TEST(MapPlayback, APauseInAnotherTakeLeavesNoneOfTheOldTakesStrokesWhereItResumes)
{
    const auto kicks = drums::renderTrack(drums::pulse({drums::Drum::Kick}, 40, 0.11), 44100.0, 4.0).mix;
    const Signal take(kicks.begin(), kicks.begin() + std::ssize(snareTrack));
    const auto positions = [](const SessionRig& rig) { return each(rig.hits(), &Hit::position); };

    SessionRig straight;
    straight.load(snare);
    straight.play(snareTrack);
    const auto oldStroke = straight.hits()[2].position;
    straight.play(take);
    straight.play(take);
    ASSERT_EQ(std::ranges::count(positions(straight), oldStroke), 0);

    const auto blockStart = oldStroke / engine::fingerprintFrames * engine::fingerprintFrames;
    for (const std::int64_t pauseAt : {blockStart + 256, oldStroke}) {
        SessionRig rig;
        rig.load(snare);
        rig.play(snareTrack);
        ASSERT_EQ(rig.hits()[2].position, oldStroke);
        rig.transport = {.playing = true, .positionValid = true};
        Signal input(static_cast<std::size_t>(rig.blockSize));
        for (std::int64_t frame = 0; rig.transport.position + rig.blockSize <= std::ssize(take); frame += rig.blockSize) {
            if (rig.transport.position == pauseAt) {
                rig.stop();
                rig.transport = {.playing = true, .positionValid = true, .position = pauseAt};
            }
            rig.tickAt(frame);
            std::copy_n(take.begin() + rig.transport.position, rig.blockSize, input.begin());
            rig.renderBlock(input);
        }
        rig.stop();
        rig.play(take);
        EXPECT_EQ(positions(rig), positions(straight)) << pauseAt;
    }
}

// A map state applied while another take plays, as a host's undo does: the strokes heard in the last second before it,
// whose stretch the lanes report only after it, are not taken for a stretch without strokes; the next play maps the
// take as a straight play of it does. The state is the one saved before the take, or the one of the moment.
TEST(MapPlayback, AStateAppliedDuringATakeLosesNoneOfItsStrokes)
{
    constexpr std::int64_t appliedAt = 57344;
    const auto kicks = drums::renderTrack(drums::pulse({drums::Drum::Kick}, 40, 0.11), 44100.0, 4.0).mix;
    const Signal take(kicks.begin(), kicks.begin() + std::ssize(snareTrack));
    const auto positions = [](const SessionRig& rig) { return each(rig.hits(), &Hit::position); };

    SessionRig straight;
    straight.load(snare);
    straight.play(snareTrack);
    straight.play(take);
    const auto wanted = positions(straight);
    ASSERT_TRUE(std::ranges::any_of(wanted, [](auto at) { return at < appliedAt && at > appliedAt - 2048; }));

    for (const bool savedBefore : {true, false}) {
        SessionRig rig;
        rig.load(snare);
        rig.play(snareTrack);
        const auto before = rig.session.buildHmapChunk();
        rig.transport = {.playing = true, .positionValid = true, .rateCheckAllowed = true};
        Signal input(static_cast<std::size_t>(rig.blockSize));
        for (std::int64_t frame = 0; rig.transport.position + rig.blockSize <= std::ssize(take); frame += rig.blockSize) {
            if (rig.transport.position == appliedAt) {
                ASSERT_TRUE(rig.session.applyStateBlock(savedBefore ? before : rig.session.buildHmapChunk()));
                rig.session.rebuildMap();
            }
            rig.tickAt(frame);
            std::copy_n(take.begin() + rig.transport.position, rig.blockSize, input.begin());
            rig.renderBlock(input);
        }
        rig.stop();
        rig.play(take);
        EXPECT_EQ(positions(rig), wanted) << savedBefore;
    }
}

TEST(MapPlayback, AHitTheLaneTookBackStaysOutOfTheMapAndTheLaterStrokesKeepTheirTakes)
{
    // A lane that takes back its hit for the stroke found again gives its choice of samples the state it had before
    // that hit. With three takes to pick among, the map must play the hits after it on the takes that the lane played:
    // those of a play that never had the hit.
    Positions onsets;
    for (std::int64_t stroke = 0; stroke < 12; ++stroke)
        onsets.push_back(10000 + 15000 * stroke);
    constexpr std::ptrdiff_t withdrawn = 3;
    auto without = onsets;
    without.erase(without.begin() + withdrawn);
    const auto track = trackOf(snare, onsets, 200000);
    const auto takes = drums::makeSet({.drum = drums::Drum::Snare, .bands = 1, .takes = 3});
    SessionRig kept, never, takenBack;
    for (auto* rig : {&kept, &never, &takenBack})
        rig->engine->exchangeLaneInstrument(rig->lane, drums::makeInstrument(takes));

    kept.play(track);
    ASSERT_EQ(kept.hits().size(), onsets.size());
    never.play(trackOf(snare, without, 200000));
    const auto wanted = never.triggers();
    ASSERT_EQ(wanted.size(), without.size());
    auto keptTakes = each(kept.triggers(), &map::PlanTrigger::sample);
    keptTakes.erase(keptTakes.begin() + withdrawn);
    ASSERT_NE(keptTakes, each(wanted, &map::PlanTrigger::sample)) << "the hit's own draw must show in the takes after it";

    takenBack.start(track);
    // As the lane reports it, after the hit itself.
    const auto lane = static_cast<std::uint8_t>(takenBack.lane);
    const auto hitPos = kept.triggers()[withdrawn].sourcePosition;
    takenBack.engine->captureFeed().pushJob({.position = hitPos, .lane = lane, .takenBack = true});
    takenBack.stop();

    EXPECT_EQ(each(takenBack.hits(), &Hit::position), each(wanted, &map::PlanTrigger::sourcePosition));
    EXPECT_EQ(each(takenBack.triggers(), &map::PlanTrigger::sample), each(wanted, &map::PlanTrigger::sample));
    EXPECT_EQ(each(takenBack.triggers(), &map::PlanTrigger::position), each(wanted, &map::PlanTrigger::position));
}

TEST(MapPlayback, AudioThatHasChangedGoesStaleAndIsCapturedAgain)
{
    SessionRig rig;
    rig.load(snare);
    const auto before = drums::renderTrack(drums::pulse({drums::Drum::Snare}, 12, 0.25), 44100.0, 4.0).mix;
    const auto after = drums::renderTrack(drums::pulse({drums::Drum::Kick}, 6, 0.5, 0.37), 44100.0, 4.0).mix;
    rig.play(before);
    ASSERT_EQ(rig.hits().size(), 12u);

    rig.play(after);
    EXPECT_TRUE(rig.traced("D 0x0304"));
    rig.play(after);
    const auto middle = rig.store.trackMap.hitsIn(rig.lane, {44100, 3 * 44100});
    ASSERT_EQ(middle.size(), 4u);
    for (std::size_t i = 0; i < middle.size(); ++i)
        EXPECT_NEAR(middle[i].windowStart(1), (1.37 + 0.5 * static_cast<double>(i)) * 44100, 200);
}

TEST(MapPlayback, FourInvertedHitsFlipTheLaneAndThreeDoNot)
{
    for (const bool inBackground : {true, false}) {
        for (const int count : {3, 4}) {
            const Positions onsets(snareOnsets.begin(), snareOnsets.begin() + count);
            SessionRig rig(Source::File);
            if (!inBackground)
                rig.session.hooks.analysisRunner = nullptr;
            rig.load(snare);
            rig.analyse(trackOf(snare, onsets, 100000, -1.0f));
            rig.session.rebuildMap();
            ASSERT_TRUE(rig.runJobs());

            EXPECT_EQ(rig.engine->lane(rig.lane).chain.polarity.decision(), count == 4) << inBackground;
            EXPECT_EQ(rig.triggers().size(), onsets.size());
            // Unflipped, the match is of the wrong sign, but it is not taken to another cycle for that.
            EXPECT_TRUE(sampleStarts(rig) == onsets) << count;
        }
    }
}

TEST(MapPlayback, AStopFinishesHitsWithoutOnsetsFromTheLanesAudio)
{
    SessionRig rig(Source::File);
    rig.load(snare);
    rig.session.setTimelineLength(std::ssize(snareTrack));
    auto bare = plainHits(each(snareOnsets, [](std::int64_t onset) { return onset + 1000; }));
    for (Hit& hit : bare)
        hit.onsetIndex = map::noOnset;
    rig.setHits(bare);

    auto audio = std::make_shared<map::finish::Fsa6>();
    audio->planner = [](map::Range, std::vector<map::finish::FinishWindow>& windows, auto) {
        windows.push_back({0, std::ssize(snareTrack), 1});
        return true;
    };
    audio->pull = [](std::int64_t start, std::int64_t count, std::vector<float>& frames, auto) {
        for (const float sample : std::span(snareTrack).subspan(start, count))
            frames.insert(frames.end(), 2, sample);
        return map::finish::PullStatus::Delivered;
    };
    rig.session.finishing.provider = [audio](int) { return audio; };

    // Long enough for the engine to see the host play, too short to capture any of the hits.
    rig.start(Signal(static_cast<std::size_t>(7 * rig.blockSize)));
    rig.stop();
    ASSERT_TRUE(rig.runJobs());

    ASSERT_EQ(rig.hits().size(), snareOnsets.size());
    for (const Hit& hit : rig.hits())
        EXPECT_NE(hit.onsetIndex, map::noOnset) << hit.position;
    EXPECT_EQ(sampleStarts(rig), snareOnsets);
}

TEST(MapPlayback, TheLookAheadChangesOnlyWhileTheHostStands)
{
    SessionRig rig(Source::Playback, 48000);
    rig.start(Signal(2048));
    rig.session.syncFromProcessor(true);
    EXPECT_EQ(rig.engine->latency(), 3840);
    rig.stop();
    EXPECT_EQ(rig.engine->latency(), 95);
    EXPECT_EQ(rig.engine->currentMapSnapshot()->maxStageDelay, 95);
}

TEST(MapPlayback, RunsBesideTheAudioThreadAndAPool)
{
    SessionRig rig;
    rig.load(snare);
    rig.play(snareTrack);

    std::mutex mutex;
    std::vector<std::jthread> pool;
    rig.session.hooks.analysisRunner = [&](auto job) { pool.emplace_back(job); };
    rig.session.hooks.jobHook = [&](auto message) {
        const std::lock_guard lock(mutex);
        rig.messages.push_back(message);
    };
    const auto deliver = [&] {
        std::unique_lock lock(mutex);
        auto due = std::exchange(rig.messages, {});
        lock.unlock();
        rig.runAll(due);
    };

    std::atomic<bool> done = false;
    std::jthread audio([&] {
        for (int round = 0; round < 5; ++round) {
            rig.transport = {.playing = true, .positionValid = true};
            rig.render(snareTrack);
        }
        done = true;
    });
    engine::DetectSettings settings;
    for (int change = 0; !done || change % 2 == 1; ++change) {
        settings.alignMode = change % 2 == 0;
        rig.session.setLaneDetectSettings(rig.lane, settings);
        rig.session.plans.rebuildAround({20000});
        rig.session.tick();
        deliver();
    }
    while (rig.session.plans.measuring.laneJobRunning())
        deliver();
    EXPECT_EQ(sampleStarts(rig), snareOnsets);
}

TEST(FocusWindows, ReachTenSecondsAheadAndAroundTheLoop)
{
    constexpr std::int64_t second = 48000;
    using map::FocusWindows;
    EXPECT_EQ(FocusWindows::around({0}, second, 1), (FocusWindows{{0, 10 * second + 2304}, {}}));
    EXPECT_EQ(FocusWindows::around({9 * second, {10 * second, 12 * second}}, second, 2),
              (FocusWindows{{9 * second - 9216, 19 * second + 4608}, {10 * second - 9216, 12 * second + 4608}}));
    EXPECT_TRUE(FocusWindows::around({13 * second, {10 * second, 12 * second}}, second, 1).afterWrap.empty());
    EXPECT_EQ(FocusWindows::around({map::unknownLength}, second, 1).ahead.end, map::unknownLength);
}

TEST(PlanWait, AnOfflineRenderWaitsOnlyNearWhatIsUnfinished)
{
    map::TriggerPlan plan;
    plan.maxPreRoll = 100;
    const auto waits = [&](engine::TransportSnapshot block, core::PerLane<bool> inverted = {}) {
        return map::planNeedsWait(&plan, block, 50, &inverted);
    };
    const auto at = [](std::int64_t position) { return engine::TransportSnapshot{true, true, position}; };
    EXPECT_FALSE(waits({}));

    plan.awaiting[2] = {1000};
    EXPECT_TRUE(waits({}));
    EXPECT_EQ(each(Positions{850, 851, 1100, 1101}, [&](auto position) { return waits(at(position)); }),
              (std::vector{false, true, true, false}));
    EXPECT_TRUE(waits({true, true, 9000, true, 990, 9010}));

    plan.lanes[0] = {{.position = 5000}};
    EXPECT_FALSE(waits(at(5000), {true}));
    plan.refineOn = true;
    EXPECT_TRUE(waits(at(5000), {true}));
    EXPECT_FALSE(waits(at(5000), {false, true}));
}

// Another take played where the map's was: the lanes play it from a few blocks in, and it is mapped as it would be in
// an instance that never heard the first. Two takes of one part sign some blocks alike, here and there.
TEST(MapPlayback, ANewTakePlaysItsOwnStrokesAndIsMappedAsIfItWereTheFirst)
{
    const auto first = drums::renderTrack(drums::snarePart(8, 120.0), 44100.0).mix;
    const auto seconds = static_cast<double>(first.size()) / 44100.0;
    for (const double bpm : {126.0, 100.0}) {
        const auto take = drums::renderTrack(drums::snarePart(8, bpm, 0.4), 44100.0, seconds).mix;
        SessionRig swapped, fresh;
        for (auto* rig : {&swapped, &fresh})
            rig->load(snare);
        const auto frames = [](const SessionRig& rig) { return each(rig.played, &SessionRig::Played::frame); };

        swapped.play(first);
        swapped.play(take);
        fresh.play(take);
        ASSERT_GT(fresh.played.size(), 20u) << bpm;
        EXPECT_EQ(frames(swapped), frames(fresh)) << bpm;
        EXPECT_TRUE(swapped.traced("D 0x0304")) << bpm;

        swapped.play(take);
        fresh.play(take);
        EXPECT_EQ(frames(swapped), frames(fresh)) << bpm;
        EXPECT_EQ(each(swapped.hits(), &Hit::position), each(fresh.hits(), &Hit::position)) << bpm;
    }
}

// A few blocks of other audio, as a punched-in noise leaves, end as soon as the track is heard again: the strokes
// after them play from the map, and a stroke the user removed stays out.
TEST(MapPlayback, AShortPatchOfOtherAudioLeavesTheMapsEditsInForceAfterIt)
{
    Positions loud;
    for (int i = 0; i < 8; ++i)
        loud.push_back(4410 + i * 22050);
    const auto track = trackOf(snare, loud, loud.back() + 44100);
    auto patched = track;
    mixInto(patched, noise(5000, 7), loud[4] + 5000, 0.5f);

    SessionRig rig;
    rig.load(snare);
    rig.play(track);
    ASSERT_EQ(rig.hits().size(), loud.size());
    const auto removed = rig.hits()[5].position;
    rig.session.edits.removeHitEdit(rig.lane, removed);
    rig.play(patched);
    for (const auto& played : rig.played)
        EXPECT_GT(std::abs(played.frame - rig.engine->latency() - removed), 4410) << played.frame;
}

// The host jumps ahead between two patches of other audio: the stretch it jumped over was never heard, and a stroke the
// user removed there stays out.
TEST(MapPlayback, AStretchJumpedOverBetweenTwoPatchesKeepsItsEdits)
{
    Positions loud;
    for (int i = 0; i < 12; ++i)
        loud.push_back(4410 + i * 22050);
    const auto track = trackOf(snare, loud, loud.back() + 44100);
    auto patched = track;
    for (const int stroke : {3, 5})
        mixInto(patched, noise(5000, 7), loud[stroke] + 5000, 0.5f);
    const std::int64_t jumpFrom = loud[4] - 8000, jumpTo = loud[4] + 8000;

    SessionRig rig;
    rig.load(snare);
    rig.play(track);
    ASSERT_EQ(rig.hits().size(), loud.size());
    const auto removed = rig.hits()[4].position;
    rig.session.edits.removeHitEdit(rig.lane, removed);

    rig.transport = {.playing = true, .positionValid = true};
    Signal input(static_cast<std::size_t>(rig.blockSize));
    for (std::int64_t frame = 0; rig.transport.position < std::ssize(patched) - rig.blockSize; frame += rig.blockSize) {
        if (rig.transport.position >= jumpFrom && rig.transport.position < jumpTo)
            rig.transport.position = jumpTo;
        rig.tickAt(frame);
        std::copy_n(patched.begin() + rig.transport.position, rig.blockSize, input.begin());
        rig.renderBlock(input);
    }
    rig.stop();

    rig.play(patched);
    for (const auto& played : rig.played)
        EXPECT_GT(std::abs(played.frame - rig.engine->latency() - removed), 4410) << played.frame;
}

// Another take spliced in at a stroke of the first: the blocks after the splice differ at once, and the map plays none
// of the first take's strokes there, however many of those blocks the host hands over at a time.
TEST(MapPlayback, ATakeSplicedInPlaysNoneOfTheOldTakesStrokesAfterTheSplice)
{
    const auto first = drums::renderTrack(drums::snarePart(8, 120.0), 44100.0);
    const auto second =
        drums::renderTrack(drums::snarePart(8, 126.0, 0.4), 44100.0, static_cast<double>(first.mix.size()) / 44100.0);
    const auto oldOnsets = first.onsets(), newOnsets = second.onsets();
    const auto onStroke = [](const Positions& onsets, std::int64_t at, std::int64_t within) {
        return std::ranges::any_of(onsets, [&](std::int64_t onset) { return std::abs(onset - at) <= within; });
    };
    Positions splices;
    for (const auto onset : oldOnsets)
        if (onset > 44100 && !onStroke(newOnsets, onset, 2205) && splices.size() < 8)
            splices.push_back(onset - 300);
    ASSERT_EQ(splices.size(), 8u);

    for (const int blockFrames : {512, 4096}) {
        for (const auto splice : splices) {
            auto spliced = first.mix;
            std::copy(second.mix.begin() + splice, second.mix.end(), spliced.begin() + splice);
            SessionRig rig(Source::Playback, 44100, blockFrames);
            rig.load(snare);
            rig.play(first.mix);
            rig.play(spliced);
            int newStrokes = 0;
            for (const auto& played : rig.played) {
                const auto at = played.frame - rig.engine->latency();
                if (at < splice || at >= splice + 44100)
                    continue;
                newStrokes += onStroke(newOnsets, at, 441);
                EXPECT_FALSE(onStroke(oldOnsets, at, 441) && !onStroke(newOnsets, at, 441))
                    << blockFrames << " " << splice << " " << at - splice;
            }
            EXPECT_GT(newStrokes, 0) << blockFrames << " " << splice;
        }
    }
}

// A take of loud strokes, each with a ghost note 14 dB under it half a second later, after its ring.
struct GhostTake {
    Positions loud, ghosts;
    Signal mix;
};

GhostTake ghostTake()
{
    GhostTake take;
    for (int i = 0; i < 8; ++i) {
        take.loud.push_back(6000 + i * 33075);
        take.ghosts.push_back(take.loud.back() + 22050);
    }
    take.mix = trackOf(snare, take.loud, take.ghosts.back() + 11025);
    for (const auto onset : take.ghosts)
        mixInto(take.mix, snare, onset, 0.2f);
    return take;
}

using Jumps = std::vector<std::pair<std::int64_t, std::int64_t>>;

/// Plays a take from the top in one playback on the host's timeline, going to `to` once the play reaches `at`, as a
/// click on the timeline does, then stops.
void playWithJumps(SessionRig& rig, const Signal& take, const Jumps& jumps)
{
    rig.transport = {.playing = true, .positionValid = true, .rateCheckAllowed = true};
    Signal input(static_cast<std::size_t>(rig.blockSize));
    std::size_t next = 0;
    for (std::int64_t frame = 0; rig.transport.position + rig.blockSize <= std::ssize(take); frame += rig.blockSize) {
        if (next < jumps.size() && rig.transport.position >= jumps[next].first)
            rig.transport.position = jumps[next++].second;
        rig.tickAt(frame);
        std::copy_n(take.begin() + rig.transport.position, rig.blockSize, input.begin());
        rig.renderBlock(input);
    }
    rig.stop();
}

// The user clicks the timeline while the take plays, back to 0.2 s before a ghost note or into a loud stroke's ring:
// the stretch heard twice maps each stroke once, where a straight play maps it, ghost notes and all.
TEST(MapPlayback, AJumpBackWhileATakePlaysMapsEachStrokeOnceWhereAStraightPlayDoes)
{
    const auto take = ghostTake();
    const auto positions = [](const SessionRig& rig) { return each(rig.hits(), &Hit::position); };
    SessionRig straight;
    straight.load(snare);
    playWithJumps(straight, take.mix, {});
    const auto wanted = positions(straight);
    ASSERT_EQ(wanted.size(), take.loud.size() + take.ghosts.size());

    struct Case {
        const char* name;
        Jumps jumps;
    };
    const Case cases[]{
        {"before a ghost note", {{take.loud[6] - 1500, take.ghosts[3] - 8820}}},
        {"into a ring", {{take.loud[6] - 1500, take.loud[3] + 3000}}},
        {"before the first ghost note", {{take.loud[5] - 1500, take.ghosts[0] - 8820}}},
        {"back for less than a window",
         {{take.loud[6] - 1500, take.ghosts[3] - 8820}, {take.ghosts[3] - 6000, take.ghosts[1] - 8820}}},
        {"back, then forward into what was heard",
         {{take.loud[6] - 1500, take.ghosts[0] - 8820}, {take.loud[2] - 1500, take.ghosts[4] - 8820}}},
        {"back, then forward into a ring",
         {{take.loud[6] - 1500, take.ghosts[0] - 8820}, {take.loud[2] - 1500, take.loud[4] + 3000}}},
    };
    for (const Case& c : cases) {
        SessionRig rig;
        rig.load(snare);
        playWithJumps(rig, take.mix, c.jumps);
        EXPECT_EQ(positions(rig), wanted) << c.name;
    }
}

// A loop of three strokes and their ghost notes played ten times maps as a straight play does there, once each, when
// it starts in a ring as well: the first pass's warm-up after the start sets its first strokes aside, and the later
// passes, which have heard the loop, take them. A loop whose end cuts off the first few hundred frames of a stroke's
// attack maps no stroke for what the lane hears of it after the wrap; one that starts and ends a few frames after a
// stroke's first touch, as a loop on a grid that the drummer leads does, maps the stroke at its start.
TEST(MapPlayback, ALoopPlayedTenTimesMapsAsAStraightPlay)
{
    const auto take = ghostTake();
    SessionRig straight;
    straight.load(snare);
    straight.play(take.mix);
    ASSERT_EQ(straight.hits().size(), take.loud.size() + take.ghosts.size());
    struct Loop {
        std::int64_t start, end;
    };
    // Started at its start, the last loop wraps between two host blocks; the others wrap inside one.
    for (const auto [loopStart, loopEnd] :
         {Loop{take.loud[2] - 4000, take.loud[5] - 4000}, Loop{take.loud[2] + 3000, take.loud[5] + 3000},
          Loop{take.loud[2] - 4000, take.loud[5] + 300}, Loop{take.loud[2] + 10, take.loud[5] + 10},
          Loop{take.loud[2] + 40, take.loud[5] + 40}, Loop{take.loud[2] + 100, take.loud[5] + 100},
          Loop{take.loud[2] + 3000, take.loud[2] + 3000 + 256 * 388}})
        for (const bool fromTheTop : {false, true}) {
            const auto inside = [&](const SessionRig& rig) {
                return each(rig.store.trackMap.hitsIn(rig.lane, {loopStart, loopEnd}), &Hit::position);
            };
            SessionRig rig;
            rig.load(snare);
            rig.transport = {.playing = true,
                             .positionValid = true,
                             .position = fromTheTop ? 0 : loopStart,
                             .loopActive = true,
                             .loopStart = loopStart,
                             .loopEnd = loopEnd};
            Signal input(static_cast<std::size_t>(rig.blockSize));
            for (std::int64_t frame = 0, pass = 0, position = rig.transport.position; pass < 10;
                 frame += rig.blockSize) {
                rig.tickAt(frame);
                for (float& sample : input) {
                    if (position == loopEnd) {
                        position = loopStart;
                        ++pass;
                    }
                    sample = take.mix[static_cast<std::size_t>(position++)];
                }
                rig.renderBlock(input);
            }
            rig.stop();
            EXPECT_EQ(inside(rig), inside(straight)) << loopStart << " " << fromTheTop;
        }
}

} // namespace
} // namespace bt6::test
