#include "drums/Track.h"
#include "map/analysis/LaneCommit.h"
#include "map/hits/KitAnchors.h"
#include "map/hits/LaneFingerprint.h"
#include "map/hits/Maps.h"
#include "map/hits/TomPitchPoints.h"
#include "map/pass/EditedLane.h"
#include "support/SessionRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace bt6::map {
namespace {

using Positions = std::vector<std::int64_t>;
using enum HitEditKind;

constexpr std::uint8_t snare = core::Lane::Snare;

/// A stroke in the column of `position` that falls by `decay` in each column after it.
FeatureTrackSet strokeAt(std::int64_t position, float level = 0.5f, float decay = 0.7f)
{
    FeatureTrackSet set;
    for (int i = 0; i < 8; ++i, level *= decay)
        set.storeColumn(snare, position / 256 + i, {.novelty = i == 0 ? 5000.0f : 10.0f, .level = level});
    return set;
}

std::uint64_t fingerprintAt(const FeatureTrackSet& set, std::int64_t position)
{
    return laneFingerprint(set.columnView(snare), position, 44100, 1);
}

TEST(HitMap, FindsTheNearestHitAndPrefersTheEarlier)
{
    const auto map = snareMap({{.position = 95}, {.position = 105}});
    EXPECT_EQ(map.findNearestHit(snare, 100, 5)->position, 95);
    EXPECT_EQ(map.findNearestHit(snare, 101, 5)->position, 105);
    EXPECT_EQ(map.findNearestHit(snare, 100, 4), nullptr);
    EXPECT_EQ(map.findNearestHit(snare, wholeTimeline.start, 1000), nullptr);
    EXPECT_EQ(map.findNearestHit(6, 95, 5), nullptr);
}

TEST(HitMap, ReplacesARangeWithoutOverwritingOtherHits)
{
    auto map = snareMap({{.position = 100, .onsetIndex = 700}, {.position = 200}, {.position = 300, .velocity = 0.3f}});
    const std::vector<Hit> found{{.position = 300, .velocity = 0.9f},
                                 {.position = 150, .velocity = 0.1f},
                                 {.position = 150, .velocity = 0.2f},
                                 {.position = 400},
                                 {.position = 100}};
    map.replaceHitsInRange(snare, found, 7, {100, 300});

    EXPECT_EQ(positionsOf(map.hitsIn(snare)), (Positions{100, 150, 300, 400}));
    EXPECT_EQ(*map.findHitAt(snare, 150), (Hit{.position = 150, .velocity = 0.1f, .tag = 7, .lane = snare}));
    EXPECT_EQ(map.findHitAt(snare, 300)->velocity, 0.3f);
    EXPECT_EQ(map.onsetIndexAt(snare, 100), 700) << "remembered from the hit that was replaced";
}

/// Strokes of one strength every half second over [fromSeconds, toSeconds).
std::vector<Hit> strokesEveryHalfSecond(double fromSeconds, double toSeconds, float strength)
{
    std::vector<Hit> hits;
    for (double seconds = fromSeconds; seconds < toSeconds; seconds += 0.5)
        hits.push_back({.position = std::llround(seconds * 44100.0), .strength = strength});
    return hits;
}

/// The same hits, as the tracker marks those it judged clear of the ring before them.
std::vector<Hit> clearOfRing(std::vector<Hit> hits)
{
    for (Hit& hit : hits)
        hit.set(Hit::ClearOfRing);
    return hits;
}

/// A passage 12 dB under the opening's strokes played on from 4 s, with ghost notes 13 dB under it from 16 s.
std::vector<Hit> quieterPassageWithGhosts()
{
    auto hits = strokesEveryHalfSecond(4.0, 22.0, 0.25f);
    const auto ghosts = strokesEveryHalfSecond(16.25, 22.0, 0.056f);
    hits.insert(hits.end(), ghosts.begin(), ghosts.end());
    return hits;
}

// The floor that follows the lane lies 18 dB under the lane's loudest strokes of the last 2 s, their level let go by
// 0.1 dB a second after that, or by 1 dB a second down to a passage that the lane plays on well under it, and 19 dB
// under for a stroke that the tracker judged clear of the ring before it: the tracker accepts as much.
TEST(HitMap, JudgesEachHitAgainstTheLanesLevelSoFar)
{
    struct Case {
        const char* what;
        std::vector<Hit> quiet;
        bool kept;
    };
    const std::vector<Case> cases{
        // 30 s after the last loud stroke the level has fallen 2.8 dB: 0.1 is 17.2 dB under it.
        {"a quiet passage long after the loud one", strokesEveryHalfSecond(34.0, 36.0, 0.1f), true},
        {"the same passage 24 dB down", strokesEveryHalfSecond(34.0, 36.0, 0.063f), false},
        {"soft strokes 18.5 dB under the loud ones around them", strokesEveryHalfSecond(3.25, 4.0, 0.119f), false},
        {"the same, clear of the ring before them", clearOfRing(strokesEveryHalfSecond(3.25, 4.0, 0.119f)), true},
        {"clear of the ring but 19.5 dB under", clearOfRing(strokesEveryHalfSecond(3.25, 4.0, 0.106f)), false},
        {"ghost notes of a quieter passage played on", quieterPassageWithGhosts(), true},
    };
    for (const Case& test : cases) {
        std::vector<Hit> hits = strokesEveryHalfSecond(0.0, 4.0, 1.0f);
        hits.insert(hits.end(), test.quiet.begin(), test.quiet.end());
        std::ranges::sort(hits, {}, &Hit::position);
        HitMap map = snareMap(hits);
        map.dropHitsUnderFloor(snare);
        const auto kept = std::ranges::count_if(map.hitsIn(snare), [](const Hit& hit) { return hit.strength < 1.0f; });
        EXPECT_EQ(kept, test.kept ? std::ssize(test.quiet) : 0) << test.what;
    }
}

// A soft event heard before the lane's first stroke, 18 dB and more under it, is no hit; a soft opening nearer the
// strokes after it keeps its own; and a threshold that the user set holds alike everywhere.
TEST(HitMap, DropsWhatTheLanesFirstStrokesPutUnderTheirFloor)
{
    const float loud = 1.0f;
    const auto withOpening = [&](float opening) {
        auto hits = strokesEveryHalfSecond(0.0, 1.0, opening);
        const auto strokes = strokesEveryHalfSecond(1.0, 40.0, loud);
        hits.insert(hits.end(), strokes.begin(), strokes.end());
        return snareMap(hits);
    };
    for (const auto& [opening, keptOpening] : {std::pair{0.11f, 0}, {0.2f, 2}}) {
        HitMap map = withOpening(opening);
        map.dropHitsUnderFloor(snare);
        EXPECT_EQ(std::ssize(map.hitsIn(snare)), 78 + keptOpening) << opening;
    }

    HitMap userSet = withOpening(0.2f);
    userSet.threshold = 0.5f;
    std::vector<Hit> late = strokesEveryHalfSecond(60.0, 61.0, 0.4f);
    userSet.replaceHitsInRange(snare, late, 1, {late.front().position, late.back().position + 1});
    userSet.dropHitsUnderFloor(snare);
    EXPECT_EQ(std::ssize(userSet.hitsIn(snare)), 78);
}

// A soft event before the lane's first stroke is no hit, and it does not settle the lane either: judged again, as
// each later analysis of the take judges it, the map keeps what it kept, and what plays is what it keeps.
TEST(HitMap, KeepsWhatItKeptWhenJudgedAgain)
{
    std::vector<Hit> hits{{.position = 0, .strength = 0.01f}};
    const auto soft = strokesEveryHalfSecond(0.3, 3.2, 0.1f);
    const auto loud = strokesEveryHalfSecond(3.2, 10.0, 1.0f);
    hits.insert(hits.end(), soft.begin(), soft.end());
    hits.insert(hits.end(), loud.begin(), loud.end());
    HitMap map = snareMap(hits);
    map.dropHitsUnderFloor(snare);
    const std::vector<Hit> kept(map.hitsIn(snare).begin(), map.hitsIn(snare).end());
    EXPECT_EQ(map.findHitAt(snare, 0), nullptr);

    map.dropHitsUnderFloor(snare);
    EXPECT_EQ(positionsOf(map.hitsIn(snare)), positionsOf(kept));

    HitMap unjudged = snareMap(hits);
    PassStats stats;
    EXPECT_EQ(positionsOf(editLane(unjudged, snare, std::nullopt, stats).hits), positionsOf(kept));
}

// A take analysed in pieces, as a host's regions or a playback begun in the middle give it, holds the hits that the
// take as a whole holds, whichever piece came first. The second piece opens with two soft strokes 18 dB under the
// loud ones a second later: the lane's opening when nothing plays before them, a soft bar after a quieter part, and
// under the floor after a part as loud. At each step what plays, and what gives the toms' pitch, is what the map holds.
TEST(HitMap, HoldsTheSameHitsWhicheverOrderThePiecesOfATakeArriveIn)
{
    constexpr std::int64_t rate = 44100;
    const Range first{0, 10 * rate}, second{10 * rate, 20 * rate}, whole{0, 20 * rate};
    for (const auto& [before, softKept] : {std::pair{0.0f, 0}, {0.5f, 2}, {1.0f, 0}}) {
        LaneResults take;
        take.hits = before > 0.0f ? strokesEveryHalfSecond(0.0, 10.0, before) : std::vector<Hit>{};
        for (const auto& part : {strokesEveryHalfSecond(10.0, 11.0, 0.1f), strokesEveryHalfSecond(11.0, 20.0, 1.0f)})
            take.hits.insert(take.hits.end(), part.begin(), part.end());
        for (Hit& hit : take.hits)
            hit.openness = 225.0f;

        const auto heldAfter = [&](std::vector<Range> pieces) {
            test::SessionRig rig(test::SessionRig::Source::File);
            rig.lane = core::lanes::Toms;
            rig.session.setTimelineLength(whole.end);
            int tag = 0;
            for (const Range piece : pieces) {
                applyLaneResults(rig.session, queueLaneRange(rig.session, rig.lane, piece), take, ++tag, nullptr);
                rig.session.rebuildMap();
                EXPECT_EQ(positionsOf(rig.triggers()), positionsOf(rig.hits())) << "what plays is what the map holds";
                EXPECT_EQ(positionsOf(rig.session.tomPitchPoints()), positionsOf(rig.hits()));
            }
            return std::vector<Hit>(rig.hits().begin(), rig.hits().end());
        };
        const auto held = heldAfter({whole});
        EXPECT_EQ(std::ranges::count(held, 0.1f, &Hit::strength), softKept) << before;
        EXPECT_EQ(positionsOf(heldAfter({first, second})), positionsOf(held)) << before;
        EXPECT_EQ(positionsOf(heldAfter({second, first})), positionsOf(held)) << before;
    }
}

// The tom strokes that play give their pitch, a quiet passage long after the loud one's among them.
// A quieter passage that the lane plays on brings its level down to it, so the pieces of the take ahead of a piece
// can lower the floor there as well as raise it: a piece analysed before the one ahead of it, where the lane played
// on, keeps the ghost notes that the whole take keeps once that piece comes in.
TEST(HitMap, KeepsAQuieterPassagesGhostNotesWhicheverOrderItsPiecesArriveIn)
{
    constexpr std::int64_t rate = 44100;
    auto take = strokesEveryHalfSecond(0.0, 4.0, 1.0f);
    const auto passage = quieterPassageWithGhosts();
    take.insert(take.end(), passage.begin(), passage.end());
    std::ranges::sort(take, {}, &Hit::position);
    const Range first{0, 10 * rate}, second{10 * rate, 14 * rate}, third{14 * rate, 22 * rate};

    HitMap whole = snareMap(take);
    whole.dropHitsUnderFloor(snare);
    ASSERT_EQ(std::ranges::count(whole.hitsIn(snare), 0.056f, &Hit::strength), 12) << "the whole take";

    // Each piece with where the lane is known from the take's start once it is in.
    HitMap pieces = snareMap({});
    std::uint32_t tag = 0;
    for (const auto& [piece, knownUntil] : {std::pair{first, first.end}, {third, first.end}, {second, unknownLength}}) {
        std::vector<Hit> hits;
        std::ranges::copy_if(take, std::back_inserter(hits),
                             [&](const Hit& hit) { return piece.contains(hit.position); });
        pieces.replaceHitsInRange(snare, hits, ++tag, piece);
        pieces.dropHitsUnderFloor(snare, knownUntil);
    }
    EXPECT_EQ(std::ranges::count(pieces.hitsIn(snare), 0.056f, &Hit::strength), 12) << "the take in pieces";
    EXPECT_EQ(positionsOf(pieces.hitsIn(snare)), positionsOf(whole.hitsIn(snare)));
}

// A patch of other audio heard at a raised fader is captured as heard, louder than the take was analysed at: the
// take's own strokes after it are judged against the take's own level, and keep their ghost notes, while the patch's
// strokes are judged among all that the lane heard, as it heard them. Heard as the take itself, the louder strokes
// hold the floor up over the ghosts after them. What plays is what the map keeps.
TEST(HitMap, JudgesTheTakesOwnHitsApartFromThoseCapturedOverOtherAudio)
{
    constexpr std::int64_t rate = 44100;
    const Range patch{4 * rate, 6 * rate};
    const auto takeWithPatch = [&](bool overOther) {
        std::vector<Hit> hits;
        for (const Hit& hit : strokesEveryHalfSecond(0.0, 10.0, 0.5f))
            if (!patch.contains(hit.position))
                hits.push_back(hit);
        const auto ghosts = strokesEveryHalfSecond(6.25, 10.0, 0.07f);
        hits.insert(hits.end(), ghosts.begin(), ghosts.end());
        auto patched = strokesEveryHalfSecond(4.0, 6.0, 1.0f);
        patched.push_back({.position = std::llround(5.25 * rate), .strength = 0.1f});
        for (Hit& hit : patched)
            hit.set(Hit::OverOtherAudio, overOther);
        hits.insert(hits.end(), patched.begin(), patched.end());
        std::ranges::sort(hits, {}, &Hit::position);
        return snareMap(hits);
    };
    for (const auto& [overOther, ghostsKept] : {std::pair{true, 8}, {false, 0}}) {
        SCOPED_TRACE(overOther ? "captured over other audio" : "heard as the take");
        HitMap map = takeWithPatch(overOther);
        map.dropHitsUnderFloor(snare);
        EXPECT_EQ(std::ranges::count(map.hitsIn(snare), 0.07f, &Hit::strength), ghostsKept);
        EXPECT_EQ(std::ranges::count(map.hitsIn(snare), 0.1f, &Hit::strength), 0) << "20 dB under the patch";
        EXPECT_EQ(std::ranges::count(map.hitsIn(snare), 1.0f, &Hit::strength), 4);

        HitMap unjudged = takeWithPatch(overOther);
        PassStats stats;
        EXPECT_EQ(positionsOf(editLane(unjudged, snare, std::nullopt, stats).hits), positionsOf(map.hitsIn(snare)));
    }
}

TEST(TomPitchPoints, ComeFromEveryTomStrokeThatPlays)
{
    std::vector<Hit> hits = strokesEveryHalfSecond(0.0, 4.0, 1.0f);
    const auto quiet = strokesEveryHalfSecond(34.0, 36.0, 0.1f);
    hits.insert(hits.end(), quiet.begin(), quiet.end());
    for (Hit& hit : hits)
        hit.openness = 225.0f;
    HitMap map;
    map.rate = 44100;
    map.replaceHitsInRange(core::lanes::Toms, hits, 1, wholeTimeline);
    map.dropHitsUnderFloor(core::lanes::Toms);
    ASSERT_EQ(map.hitsIn(core::lanes::Toms).size(), hits.size());

    EXPECT_EQ(positionsOf(collectTomPitchPoints(map, {}, map.threshold, 0.0f)), positionsOf(hits));
    EXPECT_EQ(collectTomPitchPoints(map, {}, 0.5f, 0.0f).size(), 8u) << "a threshold that the user set";
}

TEST(HitMap, AnchorsNewEditsByTheirKind)
{
    auto map = snareMap({{.position = 10000}});
    map.timelineLength = 90000;
    const struct {
        HitEditKind kind;
        std::int64_t position, anchor;
        bool missing;
    } cases[] = {{Velocity, 11323, 10000, false}, {Velocity, 11324, -1, true},        {Remove, 11324, -1, false},
                 {RemoveExact, 10001, -1, true},  {RemoveExact, 10000, 10000, false}, {RemoveExact, 50000, -1, true},
                 {Add, 50000, -1, false},         {RemoveExact, 50000, -1, false},    {Add, 90000, -1, true},
                 // A detected hit lies where its window ends, up to a window after the end of the timeline.
                 {Remove, 89999 + lastOnsetIndex, -1, false}, {Remove, 90000 + lastOnsetIndex, -1, true}};
    for (const auto& [kind, position, anchor, missing] : cases) {
        // An exact removal that still waits for its hit was carried from another rate; no new one does.
        const std::uint8_t flags = kind == RemoveExact ? 0 : HitEdit::FingerprintPending;
        const auto id = map.appendEdit({.kind = kind, .lane = snare, .position = position, .flags = flags});
        EXPECT_EQ(id, map.edits.size());
        EXPECT_EQ(std::pair(map.edits.back().anchor, map.edits.back().anchorMissing), std::pair(anchor, missing)) << id;
    }

    const auto made = map.edits;
    map.reanchorEdits({});
    EXPECT_EQ(map.edits, made);
}

TEST(LaneFingerprint, KnowsAShapeAtAnyGainButNotSilence)
{
    const auto print = fingerprintAt(strokeAt(10000), 10000);
    EXPECT_NE(print, 0u);
    EXPECT_EQ(fingerprintAt(strokeAt(20000, 0.05f), 20000), print);
    EXPECT_NE(fingerprintAt(strokeAt(10000, 0.5f, 0.3f), 10000), print);
    EXPECT_EQ(fingerprintAt(strokeAt(10000, 2.0e-5f), 10000), 0u);
    EXPECT_EQ(fingerprintAt({}, -10000), 0u);
}

TEST(HitMap, KeepsAnEditOnlyOnAHitThatSoundsTheSame)
{
    auto map = snareMap({{.position = 10000}});
    map.appendEdit(
        {.kind = Move, .lane = snare, .position = 10000, .fingerprint = fingerprintAt(strokeAt(10000), 10000)});
    map.replaceHitsInRange(snare, std::vector{Hit{.position = 10512}}, 2, wholeTimeline);

    map.reanchorEdits(strokeAt(10512).columnViews());
    EXPECT_EQ(map.edits[0].anchor, 10512);

    const auto otherDrum = strokeAt(10512, 0.5f, 0.3f);
    map.reanchorEdits(otherDrum.columnViews());
    EXPECT_TRUE(map.edits[0].anchorMissing);

    map.edits[0].set(HitEdit::FingerprintPending);
    map.reanchorEdits(otherDrum.columnViews());
    EXPECT_EQ(map.edits[0].anchor, 10512);
    EXPECT_EQ(map.edits[0].fingerprint, fingerprintAt(otherDrum, 10512));
    EXPECT_EQ(map.edits[0].flags, 0);
}

/// An edit whose hit had its onset at 8697. A new detection has one hit next to it, and an earlier one with that onset.
HitMap editOnShiftedWindow(std::uint8_t flags)
{
    auto map = snareMap({{.position = 10000, .onsetIndex = 1000}});
    map.appendEdit({.kind = Velocity, .lane = snare, .position = 10000, .flags = flags});
    const std::vector<Hit> found{{.position = 8900, .onsetIndex = 2150}, {.position = 10010, .onsetIndex = 2000}};
    map.replaceHitsInRange(snare, found, 2, wholeTimeline);
    return map;
}

TEST(HitMap, MatchesByOnsetWhenAskedTo)
{
    auto map = editOnShiftedWindow(HitEdit::WindowMatch);
    map.reanchorEdits({});
    EXPECT_EQ(map.edits[0].anchor, 8900);
    EXPECT_EQ(map.edits[0].flags, 0);
}

TEST(KitAnchors, FallBackOnTheOnlyHitWithTheOnsetAndTraceEachOutcomeOnce)
{
    auto map = editOnShiftedWindow(0);
    AnchorTrace traced;
    std::vector<std::string> lines;
    for (int i = 0; i < 2; ++i)
        refineKitAnchors(map, {}, traced, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(map.edits[0].anchor, 8900);
    EXPECT_EQ(lines, std::vector<std::string>{"D 0x0343 1 1 3 10000 8697 0 -1 1 8900 0 1 0 50 441 2"});

    map.edits.clear();
    refineKitAnchors(map, {}, traced, {});
    EXPECT_TRUE(traced.empty());
}

TEST(HitMap, SwapsLanesWithTheirEdits)
{
    auto map = snareMap({{.position = 10000, .onsetIndex = 5}});
    map.appendEdit({.kind = Move, .lane = snare, .position = 10000});
    map.laneEnabled[core::Lane::Ride] = false;
    map.swapLanes(snare, core::Lane::Ride);

    EXPECT_TRUE(map.hitsIn(snare).empty());
    EXPECT_FALSE(map.laneEnabled[snare]);
    EXPECT_EQ(map.findHitAt(core::Lane::Ride, 10000)->lane, core::Lane::Ride);
    EXPECT_EQ(map.edits[0].lane, core::Lane::Ride);
    EXPECT_EQ(map.edits[0].anchor, 10000);
}

// A hi-hat's openness is no tom's pitch: a stroke moved between lanes that measure different things is left to be
// measured again, and one moved between lanes that measure nothing keeps what it has.
TEST(HitMap, KeepsAStrokesMeasureOnlyOnALaneThatMeasuresTheSame)
{
    using namespace core::lanes;
    for (const auto& [from, to, kept] : {std::tuple{Hat, Toms, false}, {Toms, Hat, false}, {Toms, Kick, false},
                                        {Kick, Toms, false}, {Snare, Ride, true}}) {
        SCOPED_TRACE(testing::Message() << from << " to " << to);
        HitMap map;
        map.lanes[from].hits = {{.position = 10000, .lane = static_cast<std::uint8_t>(from), .openness = 0.4f}};
        map.appendEdit({.kind = Add, .lane = static_cast<std::uint8_t>(from), .position = 20000, .openness = 0.4f});
        map.swapLanes(from, to);
        EXPECT_EQ(map.findHitAt(to, 10000)->openness, kept ? 0.4f : Hit::notMeasured);
        EXPECT_EQ(map.edits[0].openness, kept ? 0.4f : HitEdit::noOpenness);
    }
}

// A hit added by hand on the toms or the hi-hat lane gets back what that lane measured of it when the take returns to a
// lane that measures the same, however many lanes lie between, and never takes it to a lane that measures otherwise.
TEST(HitMap, AnAddedHitGetsItsMeasureBackOnALaneThatMeasuresTheSame)
{
    using namespace core::lanes;
    const struct {
        std::vector<int> lanes;
        float measured, expected;
    } cases[]{
        {{Toms, Snare, Toms}, 134.0f, 134.0f},
        {{Toms, Kick, Ride, Toms}, 134.0f, 134.0f},
        {{Toms, Hat, Toms}, 134.0f, 134.0f},
        {{Hat, Crash, Hat}, 0.4f, 0.4f},
        {{Toms, Snare, Hat}, 134.0f, HitEdit::noOpenness},
        {{Toms, Hat, Snare, Hat}, 134.0f, HitEdit::noOpenness},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lanes.front() << " to " << c.lanes.back() << " over " << c.lanes.size()
                                        << " lanes");
        HitMap map;
        map.appendEdit(
            {.kind = Add, .lane = static_cast<std::uint8_t>(c.lanes.front()), .position = 20000, .openness = c.measured});
        for (std::size_t step = 1; step < c.lanes.size(); ++step) {
            map.swapLanes(c.lanes[step - 1], c.lanes[step]);
            if (step + 1 < c.lanes.size()) {
                EXPECT_EQ(map.edits[0].openness, HitEdit::noOpenness) << "on lane " << c.lanes[step];
            }
        }
        EXPECT_EQ(map.edits[0].lane, c.lanes.back());
        EXPECT_EQ(map.edits[0].openness, c.expected);
    }
}

// A take analysed on another drum's lane and moved onto the toms or the hi-hat lane has each stroke measured there as
// that lane's own analysis of the take measures it, once.
TEST(HitMap, StrokesMovedOntoALaneAreMeasuredAsItsOwnAnalysisMeasuresThem)
{
    using drums::Drum;
    const auto takeOf = [](Drum drum) {
        std::vector<drums::Note> notes;
        for (int i = 0; i < 6; ++i)
            notes.push_back({0.2 + 0.5 * i,
                             {.drum = drum,
                              .force = 0.9f - 0.1f * static_cast<float>(i % 3),
                              .seed = static_cast<std::uint32_t>(i + 1),
                              .openness = static_cast<float>(i % 3) / 2.0f,
                              .pitchHz = std::array{drums::highTomHz, drums::midTomHz, drums::floorTomHz}[i % 3]}});
        return drums::renderTrack(notes, 44100.0, 3.5).mix;
    };
    for (const auto& [lane, drum] : {std::pair{core::Lane::Toms, Drum::Tom}, {core::Lane::Hat, Drum::HiHat}}) {
        SCOPED_TRACE(lane);
        const auto take = takeOf(drum);
        test::SessionRig own(test::SessionRig::Source::File), moved(test::SessionRig::Source::File);
        own.lane = lane;
        own.analyse(take);
        moved.analyse(take);
        moved.session.swapLanes(moved.lane, lane);
        moved.lane = lane;

        BufferPcmSource source(take);
        const AnalysisInput input{.detect = moved.engine->preparedSpec().detectorConfig().trackerSettings()};
        ASSERT_EQ(moved.hits().size(), 6u);
        ASSERT_EQ(own.hits().size(), 6u);
        const auto measured = std::ranges::count_if(own.hits(), [](const Hit& hit) { return hit.openness >= 0.0f; });
        ASSERT_GE(measured, 5);
        const auto generation = moved.store.liveGeneration;
        EXPECT_EQ(measureArticulations(moved.session, lane, source, input), measured);
        EXPECT_GT(moved.store.liveGeneration, generation) << "the map has changed";
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(moved.hits()[i].openness, own.hits()[i].openness) << "stroke " << i;
        EXPECT_EQ(measureArticulations(moved.session, lane, source, input), 0);
    }
}

} // namespace
} // namespace bt6::map
