/*
 * Binds plugin instances to a test host's document and checks what passes between the two: track
 * ownership, saved state, maps, render mode and tempo. Most tests build a Session, add tracks,
 * bind an instance to a renderer and poll its binding. State travels as bytes: it is taken from a
 * processor, kept in the document's track book or an archive, and adopted by the next instance on
 * the same track. The expected bytes come from a plain instance outside any document that was
 * given the same state.
 */
#include "ara/instance/InstanceBinding.h"
#include "processor/ara/BoundInstance.h"

#include "ara/render/AraPlaybackRenderer6.h"
#include "core/log/Log.h"

#include "map/format/FullMapState.h"
#include "map/format/MapBlock.h"
#include "processor/Brontal6AudioProcessor.h"
#include "support/ara/TestHost.h"

#include <gmock/gmock.h>

namespace bt6::ara {
namespace {

using test::TestHost;

juce::AudioBuffer<float> silence()
{
    // The clear is needed, as JUCE leaves the samples of a new buffer undefined.
    juce::AudioBuffer<float> audio(1, 4410);
    audio.clear();
    return audio;
}

// Searches the processor's list and passes over parameters that carry no ID. An unknown ID throws,
// so a misspelt one fails the test at once instead of handing out a null reference.
juce::AudioProcessorParameterWithID& parameter(Brontal6AudioProcessor& processor, const juce::String& id)
{
    for (auto* each : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(each); withId && withId->paramID == id)
            return *withId;
    throw std::runtime_error("no such parameter");
}

fmt::Bytes stateOf(Brontal6AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    const auto* bytes = static_cast<const std::uint8_t*>(block.getData());
    // Copied out, since the memory block ends with this function.
    return {bytes, bytes + block.getSize()};
}

/// What an instance outside any document saves after it was given `state`: the expectation for an instance that
/// took the state from the document.
fmt::Bytes restoredPlainly(const fmt::Bytes& state)
{
    const auto plain = std::make_unique<Brontal6AudioProcessor>();
    plain->setStateInformation(state.data(), static_cast<int>(state.size()));
    // Read back rather than compared as given, so that whatever a restore changes in the bytes is
    // changed on both sides of the comparison.
    return stateOf(*plain);
}

// The map block expected of an instance that got `block` through a document: read, rebuilt and
// written again. The state lock is held over all three steps, so nothing else that takes it can
// change the map in between.
fmt::Bytes mapRestoredPlainly(const fmt::Bytes& block)
{
    const auto plain = std::make_unique<Brontal6AudioProcessor>();
    auto& context = plain->context();
    const juce::ScopedLock state(context.stateLock);
    // Not an ASSERT: a fatal assertion returns without a value, which a function with a result
    // does not allow.
    EXPECT_TRUE(context.map.readStateBlock(block));
    context.map.rebuildMap();
    return context.map.writeStateBlock();
}

/// The map that an instance outside any document holds after it was given `state`.
fmt::Bytes mapOfState(const fmt::Bytes& state)
{
    const auto plain = std::make_unique<Brontal6AudioProcessor>();
    plain->setStateInformation(state.data(), static_cast<int>(state.size()));
    auto& context = plain->context();
    const juce::ScopedLock lock(context.stateLock);
    return context.map.writeStateBlock();
}

/// A host's document with its tracks, and instances that it binds to them as editor renderers of whole tracks.
struct Session {
    // The order of these members counts. The controller is built from the host, and on destruction
    // the tracks go first, then the controller, then the host it refers to.
    TestHost host;
    std::unique_ptr<AraDocumentController6> controller = std::make_unique<AraDocumentController6>(host);
    std::vector<test::TestTrack> tracks;

    // The position in `tracks` follows the order of the calls, while `order` is what the document
    // is told. Distinct ids also give distinct sources, as the source ID is made from the
    // modification's.
    void addTrack(const std::string& name, const std::string& id, std::int32_t order)
    {
        tracks.push_back(test::addTrack(*controller, host,
                                        {.name = name, .order = order, .sourceId = "src-" + id, .modificationId = id},
                                        silence()));
    }

    /// As the host binds: a whole track's editor renderer, or in a host that binds per event a playback renderer of
    /// the track's region.
    BoundInstance bindAs(std::size_t track, const HostProfile& profile)
    {
        if (!profile.bindsPerEvent())
            return bind(track, profile);
        auto instance = makeBoundInstance(profile);
        instance.binding->bindToDocumentController(
            *controller, {.playbackRenderer = &test::playbackRendererFor(*controller, *tracks[track].region)});
        instance.binding->poll();
        return instance;
    }

    // The renderer is given the track's sequence before the binding sees it. The one poll runs
    // before the instance is handed out, so a test need not poll again for what the bind itself
    // brings.
    BoundInstance bind(std::size_t track, HostProfile profile = {})
    {
        auto instance = makeBoundInstance(std::move(profile));
        auto& renderer = controller->createEditorRenderer();
        renderer.addRegionSequence(*tracks[track].sequence);
        instance.binding->bindToDocumentController(*controller, {.editorRenderer = &renderer});
        instance.binding->poll();
        return instance;
    }
};

TEST(InstanceBinding, AnEditorRendererOwnsItsTrackAndNamesItsClips)
{
    Session session;
    // Added against their document order: Snare comes first but has the higher order key.
    session.addTrack("Snare", "mod-b", 2);
    session.addTrack("Kick", "mod-a", 1);
    const auto instance = session.bind(1);
    auto& binding = *instance.binding;
    EXPECT_TRUE(binding.isBound());
    // An editor renderer alone brings no render mode; the tests below that pass a playback
    // renderer get one.
    EXPECT_EQ(binding.renderMode(), RenderMode::None);
    EXPECT_EQ(binding.trackIdentity(), session.tracks[1].sequence->id);
    EXPECT_EQ(binding.trackOrderKey(), 1);
    EXPECT_EQ(binding.trackName(), "Kick");
    EXPECT_THAT(binding.audioModificationIds(), testing::ElementsAre("mod-a"));
    EXPECT_TRUE(binding.isTrackOwner());
    // Both directions count: a binding that covered every region would pass the first check alone.
    EXPECT_TRUE(binding.coversRegion(session.tracks[1].region));
    EXPECT_FALSE(binding.coversRegion(session.tracks[0].region));
    EXPECT_TRUE(binding.exportMapBlock().empty()) << "an empty map has no block";
}

TEST(InstanceBinding, EachQueuedControllerDiagnosticEntryIsLoggedOnceByTheNextPoll)
{
    Session session;
    session.addTrack("Kick", "mod-a", 0);
    const auto instance = session.bind(0);
    std::vector<std::string> lines;
    // Keeps only the lines of this code, so that other log output does not disturb the exact
    // comparison below.
    log::setLineObserver([&](std::string_view line) {
        if (line.find("D 0x0437 ") != std::string_view::npos)
            lines.push_back(test::traceText(line));
    });
    session.controller->queueDiagnosticEntry({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // A negative number and the largest 32-bit one show that the values are logged in full and
    // with their sign.
    session.controller->queueDiagnosticEntry({-1, 0, 0, 0, 0, 0, 0, 0, 0, 2147483647});
    instance.binding->poll();
    // Nothing is queued between the two polls, so an entry that the first one left in the queue
    // would appear twice in `lines`.
    instance.binding->poll();
    // The observer refers to `lines`, a local, and so has to be gone before the test returns.
    log::setLineObserver({});

    const auto id = std::to_string(instance.processor->context().instanceNumber());
    EXPECT_THAT(lines, testing::ElementsAre("D 0x0437 " + id + " 1 2 3 4 5 6 7 8 9 10",
                                            "D 0x0437 " + id + " -1 0 0 0 0 0 0 0 0 2147483647"));
}

TEST(InstanceBinding, HostsThatBindPerEventRenderTheTrackAndReportNoLatency)
{
    Session session;
    session.addTrack("Kick", "mod-a", 0);
    auto instance = makeBoundInstance({.kind = HostProfile::Kind::Cubase});
    auto& renderer = session.controller->createPlaybackRenderer();
    session.controller->beginEditing();
    // The region is in the renderer before the bind, and is added inside an editing cycle as a
    // host would do it.
    renderer.addPlaybackRegion(*session.tracks[0].region);
    session.controller->endEditing();
    instance.binding->bindToDocumentController(*session.controller, {.playbackRenderer = &renderer});
    instance.binding->poll();
    EXPECT_EQ(instance.binding->renderMode(), RenderMode::TrackRender);
    EXPECT_TRUE(instance.binding->hasZeroLatency());
    // Starts at zero, so a value above zero can only come from the call. The head is not asked
    // for, hence the null pointer.
    double tail = 0.0;
    session.controller->getPlaybackRegionHeadAndTailTime(*session.tracks[0].region, nullptr, &tail);
    EXPECT_GT(tail, 0.0) << "the host hears of the track's tail";
    EXPECT_TRUE(instance.binding->isTrackOwner());
    EXPECT_EQ(instance.binding->trackIdentity(), session.tracks[0].sequence->id);

    // The major version is the number before the first dot: "6.83/linux" gives 6 and counts as an
    // old Reaper, "7.1" does not. A default profile gives -1.
    HostProfile reaper{.kind = HostProfile::Kind::Reaper, .getAppVersion = [] { return std::string("6.83/linux"); }};
    EXPECT_EQ(reaper.majorVersion(), 6);
    EXPECT_TRUE(reaper.isOldReaper());
    reaper.getAppVersion = [] { return std::string("7.1"); };
    EXPECT_FALSE(reaper.isOldReaper());
    EXPECT_FALSE(reaper.bindsPerEvent());
    EXPECT_EQ(HostProfile{}.majorVersion(), -1);
    // The wrapper alone decides here, as the kind is left at its default.
    EXPECT_TRUE(HostProfile{.wrapper = HostProfile::Wrapper::Aax}.bindsPerEvent());
}

TEST(InstanceBinding, TwoTracksComeBackWithTheirOwnStatesFromTheSavedDocument)
{
    fmt::Bytes archive, kickState, snareState;
    {
        Session saved;
        saved.addTrack("Kick", "mod-a", 0);
        saved.addTrack("Snare", "mod-b", 1);
        auto kick = saved.bind(0);
        auto snare = saved.bind(1);
        // The two tracks get opposite ends of the normalised range, so a state that lands on the
        // wrong track cannot pass for the right one.
        parameter(*kick.processor, "kick.pan").setValueNotifyingHost(0.0f);
        parameter(*snare.processor, "kick.pan").setValueNotifyingHost(1.0f);
        kickState = stateOf(*kick.processor);
        snareState = stateOf(*snare.processor);
        ASSERT_NE(kickState, snareState);
        // Stored while both instances are still alive, so their current states have to be fetched
        // for the archive.
        archive = test::storeArchive(*saved.controller);
        const auto read = readDocumentArchive(archive);
        ASSERT_EQ(read.tracks.size(), 2u);
        kick.processor.reset();
        snare.processor.reset();
    }

    Session reopened;
    reopened.addTrack("Kick", "mod-a", 0);
    reopened.addTrack("Snare", "mod-b", 1);
    ASSERT_TRUE(test::restoreArchive(*reopened.controller, archive));
    // Bound in the reverse of the order used before saving: states handed out by order of arrival
    // would end up swapped.
    auto snare = reopened.bind(1);
    auto kick = reopened.bind(0);
    EXPECT_TRUE(kick.binding->adoptedDepartedTrack());
    EXPECT_TRUE(snare.binding->adoptedDepartedTrack());
    EXPECT_EQ(stateOf(*kick.processor), restoredPlainly(kickState));
    EXPECT_EQ(stateOf(*snare.processor), restoredPlainly(snareState));
    // A fixed value beside the comparison of bytes, which would also hold if both sides had lost
    // the pan.
    EXPECT_EQ(parameter(*snare.processor, "kick.pan").getValue(), 1.0f);
}

TEST(InstanceBinding, EveryKindOfHostGetsEachTracksStateAndMapBackFromTheSavedDocument)
{
    const auto full = map::fullState();
    const auto mapBlock = map::writeMapBlock(
        map::writeHmapChunk(full.trackMap, full.trackCoverage, full.fingerprint, full.kitMap, full.kitCoverage));
    // Between them the kinds take both ways through bindAs: Reaper gets an editor renderer for the
    // whole track, while Cubase and Studio One get a playback renderer with the track's region.
    // The saved document has to give the same result for each.
    for (const auto kind : {HostProfile::Kind::Other, HostProfile::Kind::Reaper, HostProfile::Kind::Cubase,
                            HostProfile::Kind::StudioOne}) {
        const HostProfile profile{.kind = kind};
        SCOPED_TRACE(static_cast<int>(kind));
        fmt::Bytes archive, kickState, snareState, kickMap;
        {
            Session saved;
            saved.addTrack("Kick", "mod-a", 0);
            saved.addTrack("Snare", "mod-b", 1);
            auto kick = saved.bindAs(0, profile);
            auto snare = saved.bindAs(1, profile);
            {
                // The map is read under the state lock. The block around it lets the lock go
                // before the parameters are set and the state is saved.
                auto& context = kick.processor->context();
                const juce::ScopedLock state(context.stateLock);
                ASSERT_TRUE(context.map.readStateBlock(mapBlock));
            }
            parameter(*kick.processor, "kick.pan").setValueNotifyingHost(0.0f);
            parameter(*snare.processor, "kick.pan").setValueNotifyingHost(1.0f);
            kickState = stateOf(*kick.processor);
            snareState = stateOf(*snare.processor);
            kickMap = kick.binding->exportMapBlock();
            ASSERT_FALSE(kickMap.empty());
            archive = test::storeArchive(*saved.controller);
            // Checked on the stored bytes, so that a track lost on saving is told apart from one
            // lost on restoring.
            ASSERT_EQ(readDocumentArchive(archive).tracks.size(), 2u) << "stored " << archive.size() << " bytes";
        }

        Session reopened;
        reopened.addTrack("Kick", "mod-a", 0);
        reopened.addTrack("Snare", "mod-b", 1);
        ASSERT_TRUE(test::restoreArchive(*reopened.controller, archive));
        auto snare = reopened.bindAs(1, profile);
        auto kick = reopened.bindAs(0, profile);
        EXPECT_TRUE(kick.binding->adoptedDepartedTrack());
        EXPECT_TRUE(snare.binding->adoptedDepartedTrack());
        EXPECT_EQ(stateOf(*kick.processor), restoredPlainly(kickState));
        EXPECT_EQ(stateOf(*snare.processor), restoredPlainly(snareState));
        // The map is compared with one that a plain instance reads from the same state. Two empty
        // maps would be equal as well, so the size is also held against `kickMap`, which is known
        // not to be empty.
        EXPECT_EQ(kick.binding->exportMapBlock(), mapOfState(kickState));
        EXPECT_EQ(kick.binding->exportMapBlock().size(), kickMap.size()) << "the map came back";
    }
}

TEST(InstanceBinding, AClosedInstancesStateReachesTheNextInstanceOnItsTrack)
{
    Session session;
    session.addTrack("Kick", "mod-a", 0);
    fmt::Bytes state;
    {
        // This instance ends with the inner scope while the document lives on, so what the next
        // one gets can only come from the document.
        auto first = session.bind(0);
        parameter(*first.processor, "kick.pan").setValueNotifyingHost(0.0f);
        state = stateOf(*first.processor);
    }
    // With the first instance gone, the book holds its track in one slot. The assertion also
    // guards the access to slot 0 below.
    ASSERT_EQ(session.controller->trackBook().size(), 1u);
    // The slot reads as claimed although its instance has closed, and the next instance on the
    // track still adopts it.
    EXPECT_TRUE(session.controller->trackBook().slot(0).claimedByInstance);
    auto next = session.bind(0);
    EXPECT_TRUE(next.binding->adoptedDepartedTrack());
    EXPECT_EQ(stateOf(*next.processor), restoredPlainly(state));
    EXPECT_EQ(session.controller->trackBook().unclaimedCount(), 0u);
}

TEST(InstanceBinding, ABindingThatOutlivesItsProcessorReachesItNoMore)
{
    Session session;
    session.addTrack("Kick", "mod-a", 0);
    // Runs once without a document and once bound to one, as the binding must drop its way to the
    // processor in both cases.
    for (const bool bound : {false, true}) {
        auto instance = bound ? session.bind(0) : makeBoundInstance({});
        // The port has to be there first, or the null after the reset would prove nothing.
        ASSERT_NE(instance.binding->port(), nullptr);
        // Only the processor goes; the binding lives on in `instance` and must answer with null or
        // empty from here on.
        instance.processor.reset();
        EXPECT_EQ(instance.binding->port(), nullptr) << bound;
        EXPECT_EQ(instance.binding->mapSession(), nullptr) << bound;
        EXPECT_TRUE(instance.binding->captureState().empty()) << bound;
    }
}

TEST(InstanceBinding, AOneTrackDocumentBringsItsMapBackThroughTheBlob)
{
    fmt::Bytes archive, block;
    {
        Session saved;
        saved.addTrack("Kick", "mod-a", 0);
        auto kick = saved.bind(0);
        const auto full = map::fullState();
        const auto chunk = map::writeHmapChunk(full.trackMap, full.trackCoverage, full.fingerprint, full.kitMap,
                                               full.kitCoverage);
        {
            auto& context = kick.processor->context();
            const juce::ScopedLock state(context.stateLock);
            ASSERT_TRUE(context.map.readStateBlock(map::writeMapBlock(chunk)));
        }
        block = kick.binding->exportMapBlock();
        ASSERT_FALSE(block.empty());
        archive = test::storeArchive(*saved.controller);
        // With a single track in the document, the blob is that track's map block, byte for byte.
        EXPECT_EQ(readDocumentArchive(archive).blob, block);
    }
    // Without the track's own state, as an archive of the first version holds it.
    const auto blobOnly = writeDocumentArchive({readDocumentArchive(archive).blob, {}});
    Session reopened;
    reopened.addTrack("Kick", "mod-a", 0);
    ASSERT_TRUE(test::restoreArchive(*reopened.controller, blobOnly));
    // The archive lists no tracks, so the block stays pending until an instance binds.
    EXPECT_TRUE(reopened.controller->restoreFollowUpPending());
    auto kick = reopened.bind(0);
    // The expected block is the one after a rebuild, and so comes from mapRestoredPlainly rather
    // than from `block` itself.
    EXPECT_EQ(kick.binding->exportMapBlock(), mapRestoredPlainly(block));

    // The block has reached its track, so the host's next restore of the whole document is no conflict: its track
    // replaces the book rather than waiting as a pending track.
    EXPECT_FALSE(reopened.controller->restoreFollowUpPending());
    ASSERT_TRUE(test::restoreArchive(*reopened.controller, archive));
    ASSERT_EQ(reopened.controller->trackBook().size(), 1u);
    EXPECT_FALSE(reopened.controller->trackBook().slot(0).pending);
}

TEST(InstanceBinding, AnInstanceWhoseTrackLeavesKeepsItUnderTheCachedClips)
{
    Session session;
    session.addTrack("Kick", "mod-a", 0);
    auto instance = session.bind(0);
    auto& controller = *session.controller;
    const auto& track = session.tracks[0];
    controller.beginEditing();
    // Once the region is gone, the track no longer leads to its modification. The entry must still
    // be listed under "mod-a", which then has to come from the clips known before the edit.
    controller.destroyPlaybackRegion(*track.region);
    instance.binding->editorRenderer()->removeRegionSequence(*track.sequence);
    controller.endEditing();
    // The editing cycle is closed before this poll, after which the binding has no track and the
    // book has the entry.
    instance.binding->poll();
    EXPECT_EQ(instance.binding->trackIdentity(), noTrack);
    ASSERT_EQ(controller.trackBook().size(), 1u);
    // The analysis goes on after the track left, so the state kept is the one of that moment.
    const auto& kept = controller.trackBook().track(0);
    EXPECT_EQ(kept.name, "Kick");
    EXPECT_EQ(kept.order, 0);
    EXPECT_THAT(kept.ids, testing::ElementsAre("mod-a"));
    EXPECT_FALSE(kept.state.empty());
}

TEST(InstanceBinding, InAHostThatBindsPerEventASecondInstanceMirrorsTheOwner)
{
    Session session;
    session.addTrack("Kick", "mod-a", 0);
    auto& controller = *session.controller;
    // Each call makes a renderer of its own and gives it the same region, so that two instances
    // meet on one track. It does not poll, which leaves the order of the polls to `tick`.
    const auto bindEvent = [&] {
        auto instance = makeBoundInstance({.kind = HostProfile::Kind::StudioOne});
        auto& renderer = controller.createPlaybackRenderer();
        controller.beginEditing();
        renderer.addPlaybackRegion(*session.tracks[0].region);
        controller.endEditing();
        instance.binding->bindToDocumentController(controller, {.playbackRenderer = &renderer});
        return instance;
    };
    // The instance bound first ends up as the owner, and the second becomes its mirror.
    auto owner = bindEvent();
    auto mirror = bindEvent();
    // Polls the owner before the mirror, so a state stored in one round can be picked up in the
    // same round. Eight rounds are enough for a change to arrive; the test does not fix how many
    // it takes.
    const auto tick = [&](int times) {
        for (int i = 0; i < times; ++i) {
            owner.binding->poll();
            mirror.binding->poll();
        }
    };
    parameter(*owner.processor, "kick.pan").setValueNotifyingHost(0.0f);
    parameter(*owner.processor, "kick.blend").setValueNotifyingHost(0.25f);
    tick(8);
    EXPECT_TRUE(owner.binding->isTrackOwner());
    EXPECT_FALSE(mirror.binding->isTrackOwner());
    // The version of the last import counts up with each stored state: 1 after the first, 2 after
    // the change below.
    ASSERT_EQ(mirror.binding->importedStateVersion(), 1);
    EXPECT_FALSE(mirror.binding->lastImportSetOnlyParameters()) << "the first import restores in full";
    EXPECT_EQ(parameter(*mirror.processor, "kick.pan").getValue(), 0.0f);

    // Only a parameter differs from the state that the mirror already has, so this import sets
    // parameters instead of restoring in full.
    parameter(*owner.processor, "kick.pan").setValueNotifyingHost(1.0f);
    tick(8);
    ASSERT_EQ(mirror.binding->importedStateVersion(), 2);
    EXPECT_TRUE(mirror.binding->lastImportSetOnlyParameters());
    EXPECT_EQ(parameter(*mirror.processor, "kick.pan").getValue(), 1.0f);
    // The blend was not touched again, and must not be lost with the second import. It is compared
    // with the owner's value, as a parameter may round the 0.25 it was given.
    EXPECT_EQ(parameter(*mirror.processor, "kick.blend").getValue(), parameter(*owner.processor, "kick.blend").getValue());
    EXPECT_EQ(owner.binding->buildSharedStateBlock(), mirror.binding->buildSharedStateBlock());

    tick(8);
    EXPECT_EQ(mirror.binding->importedStateVersion(), 2) << "an unchanged state is not stored again";
}

TEST(InstanceBinding, ARegionPlayerPutsItsPreparationOffUntilAnEditorOpens)
{
    Session session;
    session.addTrack("Kick", "mod-a", 0);
    // A generic JUCE editor is enough, since the test needs only that an editor is asked for.
    auto instance = makeBoundInstance({}, {.createEditor = [](Brontal6AudioProcessor& processor) {
                                          return new juce::GenericAudioProcessorEditor(processor);
                                      }});
    auto& renderer = session.controller->createPlaybackRenderer();
    session.controller->beginEditing();
    renderer.addPlaybackRegion(*session.tracks[0].region);
    session.controller->endEditing();
    instance.binding->bindToDocumentController(*session.controller, {.playbackRenderer = &renderer});
    // With the default profile a playback renderer plays its regions, where the same kind of
    // renderer in a Cubase profile renders the track.
    ASSERT_EQ(instance.binding->renderMode(), RenderMode::RegionPlayback);
    EXPECT_EQ(instance.binding->analysis().jobRunner(), nullptr) << "a region player does not analyse";

    auto& processor = *instance.processor;
    processor.prepareToPlay(48000, 256);
    // What is put off is the engine. The sample rate is noted and the playback renderer is
    // prepared all the same, as the checks below show.
    EXPECT_TRUE(instance.binding->preparePutOff());
    EXPECT_FALSE(processor.context().engine.isPrepared());
    EXPECT_EQ(processor.context().sampleRate.load(), 48000);
    EXPECT_TRUE(dynamic_cast<AraPlaybackRenderer6&>(renderer).isPrepared());

    // Asking for the editor makes up for the preparation put off and brings the job runner. The
    // caller owns the editor; declared after `instance`, it is destroyed before its processor, as
    // JUCE requires.
    const std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    EXPECT_FALSE(instance.binding->preparePutOff());
    EXPECT_TRUE(processor.context().engine.isPrepared());
    EXPECT_NE(instance.binding->analysis().jobRunner(), nullptr);

    // Once an editor was asked for, the instance always prepares in full.
    processor.prepareToPlay(44100, 512);
    EXPECT_FALSE(instance.binding->preparePutOff());
}

TEST(InstanceBinding, SourceTagsFollowTheFirstPairOfTheirOldKey)
{
    map::HitMap bank;
    // Tag 7 stands twice, so that one pair has two edits to move.
    for (const std::uint32_t source : {0u, 7u, 8u, 9u, 7u})
        bank.edits.push_back({.sourceId = source});
    // 7 moves to 70 (not to 71, a later pair), 8 would stay 8, 9 would lose its key: neither counts.
    const SourceKeyRemaps pairs{{7, 70}, {7, 71}, {8, 8}, {9, 0}, {0, 5}};
    // The result counts edits and not pairs: the two tagged 7 give 2. The pair {0, 5} changes
    // nothing either, and the edit tagged 0 keeps its tag.
    EXPECT_EQ(remapSourceTags(bank, pairs), 2);
    std::vector<std::uint32_t> after;
    for (const auto& edit : bank.edits)
        after.push_back(edit.sourceId);
    EXPECT_THAT(after, testing::ElementsAre(0u, 70u, 8u, 9u, 70u));
    EXPECT_EQ(remapSourceTags(bank, {}), 0);
}

TEST(InstanceBinding, TheTempoMapFollowsTheContextThatItsTrackPlaysAgainst)
{
    Session session;
    session.addTrack("Kick", "mod-a", 0);
    auto& controller = *session.controller;
    controller.beginEditing();
    auto& first = controller.createMusicalContext({});
    auto& own = controller.createMusicalContext({});
    // An entry gives seconds and then quarter notes: two quarters in one second make 120 bpm. The
    // other context has three quarters in two seconds, which makes 90, so the tempo shows which
    // context was used.
    controller.updateMusicalContextContent(first, std::vector<TempoEntry>{{0, 0}, {1, 2}}, std::nullopt, 0);
    controller.updateMusicalContextContent(own, std::vector<TempoEntry>{{0, 0}, {2, 3}},
                                           std::vector<BarSignature>{{3, 4, 0}}, 0);
    auto& sequence = *session.tracks[0].sequence;
    controller.updateRegionSequenceProperties(sequence, {.name = sequence.name, .context = &own});
    controller.endEditing();

    const auto instance = session.bind(0);
    const auto map = instance.binding->timeMap(48000);
    ASSERT_NE(map, nullptr);
    EXPECT_NEAR(map->segmentAt(0).bpm, 90.0, 1e-9);
    // With three quarters to the bar, the second bar begins at position 3.0; bars count from 1.
    EXPECT_EQ(map->barAtPpq(3.0).bar, 2);
    // Compares the pointers: the same rate gets the same map again, while another rate needs a map
    // of its own.
    EXPECT_EQ(instance.binding->timeMap(48000), map) << "kept while nothing changed";
    EXPECT_NE(instance.binding->timeMap(44100), map);

    // Without a context of its own the track takes the document's first; one tempo entry makes no map.
    controller.beginEditing();
    // The properties replace the earlier ones as a whole. Leaving out the context takes it away
    // from the track, and the name is passed again to keep it.
    controller.updateRegionSequenceProperties(sequence, {.name = sequence.name});
    controller.endEditing();
    const auto fallback = instance.binding->timeMap(48000);
    ASSERT_NE(fallback, nullptr);
    // The first context's tempo, two quarters in one second.
    EXPECT_NEAR(fallback->segmentAt(0).bpm, 120.0, 1e-9);
    controller.beginEditing();
    controller.updateMusicalContextContent(first, std::vector<TempoEntry>{{0, 0}}, std::nullopt, 0);
    controller.endEditing();
    EXPECT_EQ(instance.binding->timeMap(48000), nullptr);
}

} // namespace
} // namespace bt6::ara
