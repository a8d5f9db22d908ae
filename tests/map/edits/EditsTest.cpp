/*
 * Exercises hand-made edits of detected drum hits through a full session rig. Edits go into a
 * map's edit list, and the tests look for their effect in the triggers of the playing plan or in
 * the sound that is played. Document passes tell the layout where the audio clips lie, and edits
 * made over a clip move with it. Order matters throughout: a pass has to be applied before an edit
 * can follow its audio, and redetection has to wait until playback has stopped.
 */
#include "map/edits/EditSurvival.h"
#include "map/session/SnareTrack.h"

namespace bt6::test {
namespace {

using map::HitEdit;
using map::PlanTrigger;
using map::RelocationStats;
using Segments = std::vector<engine::SourceSegment>;

/// A hundred thousand frames of a source, from its beginning on.
engine::SourceSegment clipAt(std::int64_t start, std::uint32_t source = 1, std::uint64_t key = 11)
{
    // The fifth value is added to a timeline frame to get the source frame. For a clip at 44100 it
    // is -44100, so timeline frame 54100 is source frame 10000.
    return {start, start + 100000, source, key, -static_cast<double>(start), 1.0};
}

TEST(HitEditor, ABatchRebuildsOnceAndRevertingRestoresThePlan)
{
    SessionRig rig;
    rig.setHits(plainHits({10000, 20000}));
    rig.session.rebuildMap();
    const auto before = rig.triggers();
    auto& plans = rig.session.plans;
    auto& edits = rig.session.edits;
    const auto generation = plans.planGeneration();

    plans.beginBatch();
    plans.beginBatch();
    // The second edit finds the hit at 20000 although it names 20100. The third passes values out
    // of range on purpose: velocity 2 ends up as 1, and the NaN as openness -1.
    const std::array ids{edits.removeExactHitEdit(rig.lane, 10000), edits.noteLengthHitEdit(rig.lane, 20100, 480),
                         edits.addHitEdit(rig.lane, 40000, 2.0f, -5, std::nanf(""), 4)};
    plans.endBatch();
    EXPECT_EQ(plans.planGeneration(), generation);
    // Batches nest, so the first end rebuilt nothing and this one does. The surplus end after it
    // must not cause a second rebuild.
    plans.endBatch();
    plans.endBatch();
    EXPECT_EQ(plans.planGeneration(), generation + 1);
    ASSERT_EQ(each(rig.triggers(), &PlanTrigger::optionValue), (std::vector{480, 0}));
    const auto added = rig.triggers()[1];
    EXPECT_EQ(std::tuple(added.velocity, added.openness, added.articulation), std::tuple(1.0f, -1.0f, -1));

    // With the kit map chosen in the editor, new edits land there and ids of the track map are not
    // found, so the plan being played stays as it is.
    edits.editorMapChoice = map::MapKind::Kit;
    edits.addHitEdit(rig.lane, 500, 1.0f);
    EXPECT_EQ(rig.store.kitMap.edits.size(), 1u);
    EXPECT_FALSE(edits.revertEdit(ids[2]));
    EXPECT_EQ(plans.planGeneration(), generation + 1) << "that map is not playing";

    edits.editorMapChoice.reset();
    EXPECT_TRUE(edits.revertEdits(ids));
    EXPECT_EQ(rig.triggers(), before);
}

TEST(HitEditor, EditsFollowTheirAudioAndWaitWhileItIsGone)
{
    SessionRig rig;
    auto& layout = rig.session.layout;
    rig.setHits(plainHits({10000}));
    layout.applyDocumentPass({clipAt(0)}, true);
    rig.session.edits.velocityHitEdit(rig.lane, 10000, 0.9f);
    rig.session.edits.addHitEdit(rig.lane, 150000, 1.0f);
    auto& edits = rig.store.trackMap.edits;

    // The clip moved by 44100, which takes the edit at 10000 to 54100. The one at 150000 lay
    // beyond the clip's end at 100000 and stays.
    EXPECT_EQ(layout.applyDocumentPass({clipAt(44100)}, false), (RelocationStats{.moved = 1}));
    EXPECT_EQ(each(edits, &HitEdit::position), (Positions{54100, 150000}));
    EXPECT_TRUE(edits[0].anchorMissing);
    EXPECT_EQ(rig.store.trackMap.editWindowPosition(edits[0]), 53100);

    // The new analysis lies on another grid: the position differs, and the onset does not.
    rig.setHits(std::vector<map::Hit>{{.position = 54200, .strength = 0.5f, .onsetIndex = 1203}});
    edits[0].skipAnchoring = false;
    rig.store.reanchorEdits(map::MapKind::Track);
    EXPECT_EQ(edits[0].anchor, 54200);

    EXPECT_EQ(layout.applyDocumentPass({clipAt(100000, 2)}, false), (RelocationStats{.lost = 1}));
    // A loss is counted once: the edit is already waiting, so the same layout again reports
    // nothing.
    EXPECT_EQ(layout.applyDocumentPass({clipAt(100000, 2)}, false), RelocationStats{});
    EXPECT_EQ(edits[1].sourceId, 0u) << "made over no audio, it is never bound";
    // Source 1 returns under another key, 99 instead of 11, and still gets its edit back. The clip
    // lies at 44100 as before, so the anchor is unchanged.
    EXPECT_EQ(layout.applyDocumentPass({clipAt(44100, 1, 99)}, false), (RelocationStats{.reattached = 1}));
    EXPECT_EQ(edits[0].anchor, 54200);
}

TEST(HitEditor, ARedoneEditGoesToWhereItsAudioHasMoved)
{
    SessionRig rig;
    auto& edits = rig.session.edits;
    rig.setHits(plainHits({10000}));
    rig.session.layout.applyDocumentPass({clipAt(0)}, true);
    edits.revertEdit(edits.moveHitEdit(rig.lane, 10000, 300));

    rig.session.layout.applyDocumentPass({clipAt(5000)}, false);
    rig.setHits(std::vector<map::Hit>{{.position = 15100, .strength = 0.5f, .onsetIndex = 1203}});
    // The edit is repeated with the old position. Its audio now lies 5000 later, so the result is
    // 10000 + 5000 + 300 = 15300, not 300 past the newly detected 15100.
    edits.moveHitEdit(rig.lane, 10000, 300);
    EXPECT_EQ(each(rig.triggers(), &PlanTrigger::position), Positions{15300});
}

TEST(DocumentLayout, AsksForAPassOnlyWhileTheDocumentGrows)
{
    SessionRig rig;
    auto& layout = rig.session.layout;
    const Segments grown{clipAt(0), clipAt(200000, 2, 12)};
    EXPECT_FALSE(layout.needsDocumentPass(grown, true));

    // The clip at 400000 is applied and then taken away again, so that one of the layouts below
    // can reach into a place that was filled before.
    layout.applyDocumentPass({clipAt(0), clipAt(400000, 3, 13)}, true);
    layout.applyDocumentPass({clipAt(0)}, true);
    rig.session.setTimelineLength(100000);
    EXPECT_TRUE(layout.needsDocumentPass(grown, true));
    EXPECT_FALSE(layout.needsDocumentPass(grown, false)) << "beyond the track";
    // None of these counts as growth: nothing added, the first clip shifted by one frame, a second
    // clip of the known source 1, and a new source whose 350000 to 450000 overlaps the clip
    // removed earlier.
    for (const Segments& other : {Segments{clipAt(0)}, Segments{clipAt(1), grown[1]},
                                  Segments{clipAt(0), clipAt(200000)}, Segments{clipAt(0), clipAt(350000, 2, 12)}})
        EXPECT_FALSE(layout.needsDocumentPass(other, true)) << other.back().start;

    rig.play(Signal(4096));
    EXPECT_FALSE(layout.needsDocumentPass(grown, true));
}

TEST(Redetection, KeepsChangesToDetectedHitsAndAppliesThemToTheNextPlayback)
{
    SessionRig rig;
    rig.load(snare);
    rig.play(snareTrack);
    const auto at = each(rig.hits(), &map::Hit::position);
    auto& edits = rig.session.edits;
    edits.moveHitEdit(rig.lane, at[0], 3000);
    edits.removeHitEdit(rig.lane, at[1]);
    edits.addHitEdit(core::Lane::Toms, at[1], 1.0f); // with the removal, a change of lane
    edits.removeExactHitEdit(rig.lane, at[2]);
    edits.addHitEdit(rig.lane, 105000, 1.0f);
    edits.addHitEdit(rig.lane, 110000, 1.0f);
    edits.removeHitEdit(rig.lane, 110000);
    // Both splits add up to five, the edits that remain once the addition at 110000 and its
    // removal cancel out.
    EXPECT_EQ(map::redetectLoss(rig.store.trackMap), (map::RedetectLoss{1, 1, 0, 3}));
    EXPECT_EQ(map::redetectLoss(rig.store.trackMap, false), (map::RedetectLoss{2, 1, 2, 0}));

    rig.start(Signal(512));
    // Redetection is refused while the rig is running. Once stopped it succeeds and empties the
    // hits, which the next playback has to detect anew.
    EXPECT_FALSE(rig.session.redetectKeepingEdits());
    rig.stop();
    ASSERT_TRUE(rig.session.redetectKeepingEdits());
    EXPECT_TRUE(rig.traced("D 0x0321 5 4 450 0 0 3"));
    EXPECT_TRUE(rig.hits().empty());

    // The first start is the detected 10000 plus the move of 3000. The addition at 105000 has no
    // detected hit beneath it and does not come back.
    const Positions wanted{13000, 52345, 70007, 91003};
    const auto output = rig.play(snareTrack);
    EXPECT_LT(errorDb(output, rig.delayedByLatency(trackOf(snare, wanted, std::ssize(output)))), -30.0);
    EXPECT_EQ(sampleStarts(rig), wanted);
}

TEST(TomPitchPoints, AreTheTomsThatSoundAndAreNotTheKicksRing)
{
    SessionRig rig;
    rig.lane = core::Lane::Toms;
    auto hits = plainHits({10000, 20000, 30000, 40000, 50000, 60000});
    for (auto& hit : hits)
        hit.openness = 225.0f;
    hits[0].openness = 210.0f;
    hits[5].openness = map::Hit::notMeasured;
    rig.setHits(hits);
    auto& edits = rig.session.edits;
    // 882 frames from the hit at 20000 is near enough to remove it, while 1764 frames from the one
    // at 30000 is not.
    edits.removeHitEdit(rig.lane, 20882);
    edits.removeHitEdit(rig.lane, 31764);
    edits.velocityHitEdit(rig.lane, 40000, 0.05f);
    edits.addHitEdit(rig.lane, 35000, 1.0f, 0, 90.0f);
    edits.addHitEdit(rig.lane, 70000, 1.0f, 0, 90.0f);
    edits.removeHitEdit(rig.lane, 70000);
    rig.session.restoreReferencePitch(200.0f);

    const auto positions = [&] { return each(rig.session.tomPitchPoints(), &map::TomPitchPoint::position); };
    // Missing are the removed hits at 20000 and 70000, the one at 40000 turned down to 0.05, and
    // the one at 60000 that has no measured pitch.
    EXPECT_EQ(positions(), (Positions{10000, 30000, 35000, 50000}));
    rig.store.kitMap = rig.store.trackMap;
    rig.session.setKitMode(true);
    // In kit mode the reference pitch of 200 counts: 210 is 5 percent above it and drops out, 225
    // is 12.5 percent above and stays. The quiet hit at 40000 is listed here.
    EXPECT_EQ(positions(), (Positions{30000, 35000, 40000, 50000}));
}

} // namespace
} // namespace bt6::test
