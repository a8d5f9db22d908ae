/*
 * Checks how an instance bound to a single event finds another instance of the same track to play
 * its previews. EventSession builds the document, the bound instance and fake editors registered
 * with the controller. A test calls choosePeer once for a starting point, raises a fake's rendered
 * count to mimic processing by the host, and calls it again with a later time in milliseconds. A
 * chosen peer shows in previewPeer and as the delegate of the instance's own preview player.
 */
#include "ara/instance/InstanceBinding.h"
#include "processor/ara/AraProcessorPort.h"
#include "processor/ara/BoundInstance.h"

#include "processor/Brontal6AudioProcessor.h"
#include "processor/block/Block.h"
#include "processor/block/BlockRenderer.h"
#include "sources/preview/PreviewPlayer.h"
#include "support/ara/TestHost.h"

#include <gmock/gmock.h>

namespace bt6::ara {
namespace {

using test::FakeInstance;

/// A host that binds per event, an instance that renders the event's track, and instances of the same track that
/// the host may be processing.
struct EventSession {
    explicit EventSession(HostProfile profile = {.kind = HostProfile::Kind::StudioOne})
    {
        juce::AudioBuffer<float> audio(1, 4410);
        // A new JUCE buffer holds uninitialised samples, so the silence has to be written.
        audio.clear();
        track = test::addTrack(*controller, host, {.name = "Snare", .sourceId = "src", .modificationId = "mod"},
                               std::move(audio));
        auto& renderer = controller->createPlaybackRenderer();
        controller->beginEditing();
        renderer.addPlaybackRegion(*track.region);
        controller->endEditing();
        instance = makeBoundInstance(std::move(profile));
        instance.binding->bindToDocumentController(*controller, {.playbackRenderer = &renderer});
        instance.binding->poll();
    }

    ~EventSession()
    {
        // The bound instance goes first, while the controller it is bound to still exists. The
        // links are unregistered by hand because the fakes are destroyed before the controller,
        // and the loop runs over a copy because unregistering changes the list.
        instance = {};
        for (auto* link : std::vector(controller->instances().links()))
            controller->unregisterInstance(*link);
    }

    /// An instance of the track that edits it, with a processor of its own for the previews.
    FakeInstance& editorOfTrack(TrackIdentity of)
    {
        // Held through unique_ptr, so references returned earlier stay valid when the vector
        // grows.
        auto& made = *fakes.emplace_back(std::make_unique<FakeInstance>());
        made.track = of;
        made.eventEditorRenderer = true;
        auto& processor = *processors.emplace_back(std::make_unique<Brontal6AudioProcessor>());
        made.instance = ports.emplace_back(std::make_unique<AraProcessorPort>(processor)).get();
        controller->registerInstance(made);
        return made;
    }

    test::TestHost host;
    std::unique_ptr<AraDocumentController6> controller = std::make_unique<AraDocumentController6>(host);
    test::TestTrack track;
    // Ports refer to processors and fakes point to ports, so this order destroys the users before
    // what they use.
    std::vector<std::unique_ptr<Brontal6AudioProcessor>> processors;
    std::vector<std::unique_ptr<AraProcessorPort>> ports;
    std::vector<std::unique_ptr<FakeInstance>> fakes;
    BoundInstance instance;
};

TEST(PreviewPeer, TheFirstInstanceOfTheTrackThatTheHostProcessesPlaysThePreviews)
{
    EventSession session;
    auto& binding = *session.instance.binding;
    const auto track = binding.trackIdentity();
    ASSERT_EQ(track, session.track.sequence->id);
    auto& quiet = session.editorOfTrack(track);
    auto& first = session.editorOfTrack(track);
    auto& second = session.editorOfTrack(track);
    auto& elsewhere = session.editorOfTrack(newObjectId());
    auto& own = session.instance.processor->previewPlayer();

    // No count has moved yet, so nobody qualifies; this call sets the counts that later ones are
    // compared with.
    binding.choosePeer(0.0);
    EXPECT_EQ(binding.previewPeer(), nullptr);

    first.rendered = 3;
    second.rendered = 7;
    elsewhere.rendered = 1;
    // Three counts have moved. The one on another track is ruled out, and of the other two the one
    // registered first wins, although the second has the higher count.
    binding.choosePeer(100.0);
    EXPECT_EQ(binding.previewPeer(), first.instance);
    EXPECT_EQ(own.currentDelegate(), &first.instance->previewPlayer());
    (void)quiet;

    // Unheard for more than a second, it is let go; the next one heard takes over.
    binding.choosePeer(1101.0);
    EXPECT_EQ(binding.previewPeer(), nullptr);
    EXPECT_EQ(own.currentDelegate(), nullptr);
    // The count must move again: 7 was already seen at 100, and an unchanged count does not make
    // an instance heard.
    second.rendered = 8;
    binding.choosePeer(1200.0);
    EXPECT_EQ(binding.previewPeer(), second.instance);

    // Unregistering drops the peer and the delegate at once, without another choosePeer.
    session.controller->unregisterInstance(second);
    EXPECT_EQ(binding.previewPeer(), nullptr);
    EXPECT_EQ(own.currentDelegate(), nullptr);
}

TEST(PreviewPeer, APeerWhosePlayerForwardsAlreadyIsNotLinked)
{
    EventSession session;
    auto& binding = *session.instance.binding;
    auto& busy = session.editorOfTrack(binding.trackIdentity());
    const auto third = std::make_unique<Brontal6AudioProcessor>();
    // The candidate's player already forwards to a third one, so linking to it would form a chain.
    busy.instance->previewPlayer().setDelegate(&third->previewPlayer());

    binding.choosePeer(0.0);
    busy.rendered = 1;
    binding.choosePeer(10.0);
    EXPECT_EQ(binding.previewPeer(), nullptr);
    EXPECT_EQ(session.instance.processor->previewPlayer().currentDelegate(), nullptr);
    // The third processor is destroyed before the session, so the candidate must let go of its
    // player first.
    busy.instance->previewPlayer().setDelegate(nullptr);
}

TEST(PreviewPeer, OnlyAnInstanceInAHostThatBindsPerEventLooksForOne)
{
    for (const auto& profile : {HostProfile{}, HostProfile{.kind = HostProfile::Kind::Cubase}}) {
        EventSession session(profile);
        auto& binding = *session.instance.binding;
        auto& other = session.editorOfTrack(binding.trackIdentity());
        binding.choosePeer(0.0);
        other.rendered = 1;
        binding.choosePeer(10.0);
        // The expected result comes from the profile itself, so the test follows whichever kinds
        // bind per event.
        EXPECT_EQ(binding.previewPeer() != nullptr, profile.bindsPerEvent());
    }
}

TEST(PreviewPeer, OutsideAaxPreviewsStayWhereTheHostIsProcessingTheInstancesOwnOutput)
{
    for (const auto wrapper : {HostProfile::Wrapper::Vst3, HostProfile::Wrapper::Aax}) {
        EventSession session({.kind = HostProfile::Kind::StudioOne, .wrapper = wrapper});
        auto& processor = *session.instance.processor;
        processor.prepareToPlay(44100, 512);
        auto& binding = *session.instance.binding;
        auto& other = session.editorOfTrack(binding.trackIdentity());
        binding.choosePeer(0.0);

        juce::AudioBuffer<float> block(2, 512);
        block.clear();
        const auto before = binding.renderCounter();
        processor.renderer().renderAudition(channelPair(block));
        // If the audition did not move the instance's own count, the checks below would say
        // nothing about its own output.
        ASSERT_NE(binding.renderCounter(), before);
        other.rendered = 1;
        binding.choosePeer(100.0);
        EXPECT_EQ(binding.previewPeer() != nullptr, wrapper == HostProfile::Wrapper::Aax);

        // Half a second after its own output was last heard, the instance hands its previews over anyway.
        other.rendered = 2;
        // The own output was last noticed at 100, and 601 - 100 = 501 is just over the half
        // second, so both wrappers now get a peer.
        binding.choosePeer(601.0);
        EXPECT_NE(binding.previewPeer(), nullptr);
        processor.releaseResources();
    }
}

} // namespace
} // namespace bt6::ara
