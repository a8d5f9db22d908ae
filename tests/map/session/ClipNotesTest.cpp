/*
 * Checks how mapped hits become the notes of a MIDI clip, from a hand-made kit map and from a lane
 * recorded by playback. Detected hits and added ones end up in one list ordered by position, each
 * note at its attack rather than at the hit's own position.
 */
#include "map/session/ClipNotes.h"
#include "map/session/SnareTrack.h"

namespace bt6::test {
namespace {

TEST(ClipNotes, AKitClipHasEveryHitAtItsAttackWithTheLanesTracking)
{
    const auto store = std::make_unique<map::MapStore>();
    auto& kit = store->kitMap;
    kit.factor = 2;
    kit.replaceHitsInRange(0, std::vector<map::Hit>{{.position = 10000, .strength = 1.2f, .onsetIndex = 2003},
                                                    {.position = 20000, .strength = 0.3f}}, 1, {});
    kit.appendEdit({.kind = map::HitEditKind::Add, .position = 9700, .value = 480, .amount = 0.9f, .articulation = 2});

    midi::ClipRequest request{.allLanes = true};
    midi::collectMappedNotes(request, {0.5f}, *store, nullptr);
    const auto& notes = request.notes[0];
    // The first hit's onset lies 600 frames before it at factor 2, so its note goes to 9400, ahead
    // of the one added at 9700. The hit without an onset stays at 20000.
    ASSERT_EQ(each(notes, &midi::ClipNote::samplePos), (Positions{9400, 9700, 20000}));
    // Both velocities lie halfway between 0.5 and the strength, with 1.2 capped at 1: 0.75, and
    // 0.4 for 0.3.
    EXPECT_FLOAT_EQ(notes[0].velocity, 0.75f);
    EXPECT_FLOAT_EQ(notes[2].velocity, 0.4f);
    EXPECT_EQ(each(notes, &midi::ClipNote::lengthSamples), (std::vector{0, 480, 0}));
    EXPECT_EQ(each(notes, &midi::ClipNote::articulation), (std::vector<std::uint8_t>{255, 2, 255}));
}

// Each note lies on the foot of its sample's attack, as the lane's MIDI out sends it: the stroke's first sample is 0,
// so its attack rises from the one after.
TEST(ClipNotes, AClipOfOneLaneHasTheHitsWhereTheyWereRecorded)
{
    ASSERT_EQ(snare.front(), 0.0f);
    SessionRig rig;
    rig.load(snare);
    rig.play(snareTrack);

    midi::ClipRequest request;
    midi::collectMappedNotes(request, {}, rig.store, rig.engine->currentMapSnapshot().get());
    EXPECT_EQ(each(request.notes[rig.lane], &midi::ClipNote::samplePos),
              each(snareOnsets, [](std::int64_t onset) { return onset + 1; }));
    // The request still holds the notes collected above, so an empty list shows that they are
    // cleared when there is no snapshot.
    midi::collectPublishedNotes(request, {}, nullptr);
    EXPECT_TRUE(request.notes[rig.lane].empty());
}

} // namespace
} // namespace bt6::test
