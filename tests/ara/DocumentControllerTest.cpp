/*
 * Drives AraDocumentController6 with the calls a host makes and checks what it records, counts and
 * tells the host. Each test builds its own Fixture, so it sees nothing that another left in its
 * host or controller. Objects are made and destroyed through the controller, and ids needed after
 * a destroy call are copied before it. Changed sources are reopened from the message loop, so
 * tests of that pump it before they look. What the host was told is read back from the notices
 * that TestHost collected.
 */
#include "ara/controller/AraDocumentController6.h"

#include "support/MessageLoop.h"
#include "support/ara/TestHost.h"

#include <gmock/gmock.h>

namespace bt6::ara {
namespace {

using test::TestHost;
using testing::ElementsAre;

juce::AudioBuffer<float> silence(int frames, int channels = 1)
{
    juce::AudioBuffer<float> audio(channels, frames);
    // A new JUCE buffer holds undefined samples, so without this the audio would not be silent.
    audio.clear();
    return audio;
}

// Members are built in this order and destroyed in reverse, so the host exists before the
// controller is given it and outlives it. The pointer lets a test destroy the controller early.
struct Fixture {
    TestHost host;
    std::unique_ptr<AraDocumentController6> controller = std::make_unique<AraDocumentController6>(host);

    // Derives two ids from one: "a" gives the source "src-a" and the modification "a". Tracks in
    // one document are given different ids to keep these apart.
    test::TestTrack track(const std::string& name, const std::string& id, std::int32_t order = 0)
    {
        return test::addTrack(*controller, host,
                              {.name = name, .order = order, .sourceId = "src-" + id, .modificationId = id},
                              silence(4410));
    }
};

// Copies into strings because matching const char* elements against literals would compare
// addresses, not text.
std::vector<std::string> textsOf(const std::vector<const char*>& events)
{
    return {events.begin(), events.end()};
}

TEST(DocumentController, EditEventsAreRecordedInOrderAndAllButUpdatesCount)
{
    Fixture f;
    const auto kick = f.track("Kick", "a");
    auto& controller = *f.controller;
    controller.beginEditing();
    controller.updatePlaybackRegionProperties(*kick.region, {.sequence = kick.sequence,
                                                             .startInPlaybackSeconds = 1,
                                                             .durationInPlaybackSeconds = 0.1,
                                                             .durationInModificationSeconds = 0.1});
    controller.deactivateAudioSourceForUndoHistory(*kick.source, true);
    controller.deactivateAudioSourceForUndoHistory(*kick.source, false);
    // Destroying the source takes its region along first, so this one call accounts for the last
    // four events.
    controller.destroyAudioSource(*kick.source);
    controller.endEditing();
    EXPECT_THAT(textsOf(controller.takeEditEvents()),
                ElementsAre("source-added", "region-added", "region-updated", "source-deactivated",
                            "source-reactivated", "region-removed", "region-destroyed", "source-removed",
                            "source-destroyed"));
    // Nine events were recorded and "region-updated" does not count: 9 - 1 = 8. Taking the events,
    // as done above, leaves this count alone.
    EXPECT_EQ(controller.editEventCount(), 8u);
    EXPECT_TRUE(controller.takeEditEvents().empty());
}

TEST(DocumentController, NestedEditsHoldTheLockUntilTheLastEndButLeaveTheEditAtTheFirst)
{
    Fixture f;
    auto& controller = *f.controller;
    controller.beginEditing();
    controller.beginEditing();
    EXPECT_TRUE(controller.insideEdit());
    // One of the two begins still has no end, so the writer keeps the lock and readers are
    // refused, although insideEdit() is already false.
    controller.endEditing();
    EXPECT_FALSE(controller.insideEdit());
    EXPECT_TRUE(controller.editLock().writerActive());
    EXPECT_FALSE(controller.editLock().tryEnterReader());
    controller.endEditing();
    EXPECT_FALSE(controller.editLock().writerActive());
    EXPECT_TRUE(controller.editLock().tryEnterReader());
    // The successful try above holds a reader place that has to be given back; the refused one
    // took none.
    controller.editLock().leaveReader();
    EXPECT_EQ(controller.editCount(), 2);
}

TEST(DocumentController, ASignalChangeReopensEachPendingSourceOncePerMessageThatFindsIt)
{
    Fixture f;
    const auto kick = f.track("Kick", "a");
    auto& controller = *f.controller;
    // The flags name what stayed the same. With signalUnchanged set, neither a count nor a
    // reopening may follow, even after the pump.
    controller.updateAudioSourceContent(*kick.source, signalUnchanged | timingUnchanged);
    test::pumpPending();
    EXPECT_EQ(controller.sourceChanges().changeCount(kick.source->id), 0u);
    EXPECT_EQ(controller.sourceReopenCount(), 0);

    controller.updateAudioSourceContent(*kick.source, 0);
    // notesUnchanged says nothing about the signal, so this is a second signal change, just as 0
    // is.
    controller.updateAudioSourceContent(*kick.source, notesUnchanged);
    EXPECT_EQ(controller.sourceChanges().changeCount(kick.source->id), 2u);
    test::pumpPending();
    EXPECT_EQ(controller.sourceReopenCount(), 1) << "the second message found nothing pending";
    // Reopening ends the pending state but not the record of the change: the source stays listed,
    // and once despite two changes.
    EXPECT_THAT(controller.sourceChanges().changedSources(), ElementsAre(kick.source->id));
}

TEST(DocumentController, ASourceDestroyedWhilePendingIsNotReopenedAndALateMessageFindsNoController)
{
    Fixture f;
    const auto kick = f.track("Kick", "a");
    const auto id = kick.source->id;
    f.controller->updateAudioSourceContent(*kick.source, 0);
    f.controller->destroyAudioSource(*kick.source);
    EXPECT_FALSE(f.controller->sourceChanges().anyPending());
    EXPECT_EQ(f.controller->sourceChanges().changeCount(id), 0u);

    const auto snare = f.track("Snare", "b");
    f.controller->updateAudioSourceContent(*snare.source, 0);
    // The snare's message is still queued here. The pump delivers it after the controller has
    // gone, and the test passes if handling it touches nothing destroyed.
    f.controller.reset();
    test::pumpPending();
}

TEST(DocumentController, TimingIsReadAgainOnlyForContextsWhoseTimingChanged)
{
    Fixture f;
    auto& controller = *f.controller;
    controller.beginEditing();
    auto& context = controller.createMusicalContext({});
    controller.updateMusicalContextContent(context, std::vector<TempoEntry>{{0, 0}, {2, 4}},
                                           std::vector<BarSignature>{{3, 4, 0}}, 0);
    controller.endEditing();
    ASSERT_NE(controller.timing().find(context.id), nullptr);
    EXPECT_THAT(controller.timing().find(context.id)->tempoEntries, ElementsAre(TempoEntry{0, 0}, TempoEntry{2, 4}));
    EXPECT_THAT(controller.timing().find(context.id)->barSignatures, ElementsAre(BarSignature{3, 4, 0}));
    const auto generation = controller.timing().generation();

    controller.beginEditing();
    // These entries differ from the stored ones, but timingUnchanged says there is nothing to
    // read, so the generation stays.
    controller.updateMusicalContextContent(context, std::vector<TempoEntry>{{0, 1}}, std::nullopt, timingUnchanged);
    controller.endEditing();
    EXPECT_EQ(controller.timing().generation(), generation);

    const auto id = context.id;
    controller.beginEditing();
    controller.destroyMusicalContext(context);
    controller.endEditing();
    EXPECT_EQ(controller.timing().generation(), generation + 1);
    EXPECT_EQ(controller.timing().find(id), nullptr);
}

TEST(DocumentController, AHostWithoutContentAccessGivesEmptyTiming)
{
    Fixture f;
    // The tempo entry offered below cannot be read now. The context still gets a timing record,
    // only an empty one, so null from find() keeps meaning an unknown context.
    f.host.contentAccess = false;
    auto& controller = *f.controller;
    controller.beginEditing();
    auto& context = controller.createMusicalContext({});
    controller.updateMusicalContextContent(context, std::vector<TempoEntry>{{0, 0}}, std::nullopt, 0);
    controller.endEditing();
    ASSERT_NE(controller.timing().find(context.id), nullptr);
    EXPECT_TRUE(controller.timing().find(context.id)->tempoEntries.empty());
}

TEST(DocumentController, RegionsReportTheTailOnlyOnceItIsEnabled)
{
    Fixture f;
    const auto kick = f.track("Kick", "a");
    // Starting at -1 shows that the call writes both values: had it written neither, the checks
    // for 0 would fail.
    double head = -1, tail = -1;
    f.controller->getPlaybackRegionHeadAndTailTime(*kick.region, &head, &tail);
    EXPECT_EQ(head, 0);
    EXPECT_EQ(tail, 0);
    f.controller->setTailEnabled(true);
    f.controller->getPlaybackRegionHeadAndTailTime(*kick.region, nullptr, &tail);
    EXPECT_EQ(tail, 4.0);
}

TEST(DocumentController, ADestroyedModificationLeavesTheCloneOriginsBothWays)
{
    Fixture f;
    const auto kick = f.track("Kick", "a");
    auto& controller = *f.controller;
    controller.beginEditing();
    auto& clone = controller.createAudioModification(*kick.source, {.persistentId = "a-clone"}, kick.modification);
    auto& cloneOfClone = controller.createAudioModification(*kick.source, {.persistentId = "a-clone2"}, &clone);
    controller.endEditing();
    auto& stores = controller.trackStores();
    EXPECT_EQ(stores.canonical(clone.id), kick.modification->id);
    // canonical() goes one step, not to the root: the clone's clone answers with the clone, not
    // with the kick's modification.
    EXPECT_EQ(stores.canonical(cloneOfClone.id), clone.id);
    const auto cloneId = clone.id, nextId = cloneOfClone.id;
    controller.beginEditing();
    controller.destroyAudioModification(clone);
    controller.endEditing();
    EXPECT_EQ(stores.canonical(cloneId), cloneId);
    // The destroyed clone was also an origin. An id without an origin answers with itself, so
    // nextId no longer leads to the dead clone.
    EXPECT_EQ(stores.canonical(nextId), nextId);
}

TEST(DocumentController, TailsAreClampedAndTheHostHearsOfEveryRegionWhenTheLargestMoves)
{
    Fixture f;
    const auto kick = f.track("Kick", "a");
    const auto snare = f.track("Snare", "b");
    auto& controller = *f.controller;
    controller.setTailEnabled(true);
    // The result is the number of regions the host was told about. 20 is cut to 8, which moves the
    // largest tail, so the snare's region is told as well as the kick's.
    EXPECT_EQ(controller.setTrackPrerollLength(kick.sequence->id, 20), 2);
    EXPECT_EQ(controller.trackStores().tailSeconds(), 8.0);
    EXPECT_EQ(controller.setTrackPrerollLength(snare.sequence->id, 0.1), 0) << "the largest is still 8";
    EXPECT_EQ(controller.setTrackPrerollLength(kick.sequence->id, 0), 2);
    EXPECT_EQ(controller.trackStores().tailSeconds(), 4.0);
    EXPECT_EQ(controller.setTrackPrerollLength(kick.sequence->id, 4.04), 0);
    // The four calls told of 2 + 0 + 2 + 0 regions. The first notice is indexed next, so a wrong
    // size has to stop the test.
    ASSERT_EQ(f.host.regionNotices.size(), 4u);
    EXPECT_EQ(f.host.regionNotices[0].flags, 30u);
}

TEST(DocumentController, ClaimingAModificationAgainMovesItButTellsTheHostOnce)
{
    Fixture f;
    const auto kick = f.track("Kick", "a");
    auto& controller = *f.controller;
    controller.setTailEnabled(true);
    EXPECT_EQ(controller.claimModifications(kick.sequence->id, nullptr), 1);
    // Track 77 takes the modification over by handing in the kick's regions. The result counts
    // what was announced to the host, and this modification was announced before, so it is 0
    // although the owner changes.
    EXPECT_EQ(controller.claimModifications(77, &kick.sequence->regions), 0);
    EXPECT_EQ(controller.trackStores().ownerOf(kick.modification->id), TrackIdentity{77});
    ASSERT_EQ(f.host.modificationNotices.size(), 1u);
    EXPECT_EQ(f.host.modificationNotices[0].flags, onlySignalChanged);
}

TEST(DocumentController, MapBlocksGoToOtherInstancesOnceAndNeverBackToTheirOwner)
{
    Fixture f;
    auto& controller = *f.controller;
    TrackBlockRecord owner, mirror;
    // The first bytes are new to this record, the second call repeats them and is turned down, and
    // the third gets the same bytes through because its last argument is true.
    EXPECT_TRUE(controller.storeTrackMapBlock(5, owner, {1, 2}, false));
    EXPECT_FALSE(controller.storeTrackMapBlock(5, owner, {1, 2}, false));
    EXPECT_TRUE(controller.storeTrackMapBlock(5, owner, {1, 2}, true));
    fmt::Bytes bytes;
    bool fromArchive = true;
    EXPECT_EQ(controller.fetchTrackMapBlock(5, owner, bytes, fromArchive), MapBlockFetch::Nothing);
    // The mirror's record has not met these bytes, so they are newer for it. The fetch notes them
    // there, which is why the same fetch below gives Nothing.
    EXPECT_EQ(controller.fetchTrackMapBlock(5, mirror, bytes, fromArchive), MapBlockFetch::Newer);
    EXPECT_THAT(bytes, ElementsAre(1, 2));
    EXPECT_FALSE(fromArchive);
    EXPECT_EQ(controller.fetchTrackMapBlock(5, mirror, bytes, fromArchive), MapBlockFetch::Nothing);
    // What another instance stored meanwhile does not make the same bytes new for the first.
    EXPECT_TRUE(controller.storeTrackMapBlock(5, mirror, {3}, false));
    EXPECT_FALSE(controller.storeTrackMapBlock(5, owner, {1, 2}, false));
}

TEST(DocumentController, ATrackThatGoesTakesItsStoresWithIt)
{
    Fixture f;
    const auto kick = f.track("Kick", "a");
    auto& controller = *f.controller;
    TrackBlockRecord owner;
    controller.storeTrackMapBlock(kick.sequence->id, owner, {1}, false);
    controller.storeTrackState(kick.sequence->id, {2});
    controller.beginEditing();
    // The source goes first and takes the region with it, so the sequence is empty when it is
    // destroyed.
    controller.destroyAudioSource(*kick.source);
    controller.destroyRegionSequence(*kick.sequence);
    controller.endEditing();
    const auto snare = f.track("Snare", "b");
    // Whatever id the new sequence got, even the freed one, nothing stored for the kick may turn
    // up under it.
    EXPECT_EQ(controller.trackStores().mapBlock(snare.sequence->id), nullptr);
    EXPECT_EQ(controller.trackStores().sharedState(snare.sequence->id), nullptr);
}

TEST(DocumentController, UnregisteringTellsWindowsAndOtherInstances)
{
    struct Window : TrackWindow {
        int leaving = 0, elsewhere = 0;
        void instanceLeaving(AraInstanceLink&) override { ++leaving; }
        void trackClaimedElsewhere() override { ++elsewhere; }
    };
    Fixture f;
    auto& controller = *f.controller;
    test::FakeInstance first, second;
    controller.registerInstance(first);
    controller.registerInstance(second);
    Window a, b;
    controller.instances().addWindow(a);
    controller.instances().addWindow(b);
    controller.claimTrackWindow(a, first);
    // A second window claimed for the same instance displaces the first, so a hears once that its
    // track was claimed elsewhere.
    controller.claimTrackWindow(b, first);
    EXPECT_EQ(a.elsewhere, 1);
    // Serials follow the order of registration from 0: the first instance has 0, the second 1.
    EXPECT_EQ(controller.linkIdentity(&second).bindOrder, 1);
    controller.unregisterInstance(first);
    EXPECT_EQ(a.leaving + b.leaving, 2);
    EXPECT_EQ(second.departures, 1);
    EXPECT_EQ(controller.instances().shownBy(b), nullptr);
    EXPECT_EQ(controller.linkIdentity(&first).bindOrder, 2) << "a link that is not registered reports the next serial";
}

} // namespace
} // namespace bt6::ara
