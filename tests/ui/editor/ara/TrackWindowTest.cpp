/*
 * Opens the window of a view-only ARA instance and follows which track's editor it holds as tracks
 * are chosen, taken over by other windows or lost. Document plays the host: it has the controller
 * and the tracks and makes bound instances, owners by way of a renderer and viewers by way of an
 * editor view. openWindow fetches a viewer's window, and shownProcessor tells whose editor is in
 * it. The later tests open an owner's own editor to check its audio, its analysis and its
 * transport requests. Instances bind to the Document's controller, so a test declares the Document
 * first and it goes last.
 */
#include "ara/instance/AaxEditorNotification.h"
#include "ara/instance/InstanceBinding.h"
#include "core/Utf8.h"
#include "drums/Sets.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/ara/BoundInstance.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/ara/TestHost.h"
#include "support/gui/Controls.h"
#include "support/gui/ScriptedChoosers.h"
#include "support/gui/Snapshot.h"
#include "support/gui/StateBytes.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"
#include "ui/editor/ara/AraTrackWindow6.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/MidiPage.h"
#include "ui/widgets/displays/B6StatePill.h"

#include <gtest/gtest.h>

namespace bt6::ara {
namespace {

using State = AraTrackWindow6::State;

// Supplies both kinds of editor that an instance may open. The file choosers are scripted, so that
// no test can get stuck in a real dialog.
Extensions withEditors()
{
    Extensions extensions;
    extensions.createEditor = [](Brontal6AudioProcessor& processor) {
        return new Brontal6AudioProcessorEditor(processor, std::make_unique<test::ScriptedChoosers>());
    };
    extensions.createTrackWindow = createTrackWindow;
    return extensions;
}

/// A host's document of tracks, the instances it binds as their editor renderers and those it binds only as views.
struct Document {
    explicit Document(HostProfile hostProfile = {}) : profile(std::move(hostProfile)) {}

    static juce::AudioBuffer<float> silence()
    {
        juce::AudioBuffer<float> audio(1, 4410);
        // A new buffer's samples are not set to anything, so the silence has to be written.
        audio.clear();
        return audio;
    }

    // The source and modification ids are made from the name, so tracks of one Document need
    // different names to have different ids. The order is the host's own and decides which track
    // comes first.
    void addTrack(const std::string& name, std::int32_t order, juce::AudioBuffer<float> audio = silence())
    {
        tracks.push_back(
            test::addTrack(*controller, host,
                           {.name = name, .order = order, .sourceId = "src-" + name, .modificationId = "clip-" + name},
                           std::move(audio)));
    }

    // Owns the track by way of an editor renderer that has been given the track's region sequence.
    // The sequence is added before the bind, so the binding finds it when it is polled.
    BoundInstance owner(std::size_t track)
    {
        auto instance = makeBoundInstance(profile, withEditors());
        auto& renderer = controller->createEditorRenderer();
        renderer.addRegionSequence(*tracks[track].sequence);
        instance.binding->bindToDocumentController(*controller, {.editorRenderer = &renderer});
        instance.binding->poll();
        return instance;
    }

    /// In a host that binds per event: the instance that plays the track's region, which owns the track.
    BoundInstance eventOwner(std::size_t track)
    {
        auto instance = makeBoundInstance(profile, withEditors());
        instance.binding->bindToDocumentController(
            *controller, {.playbackRenderer = &test::playbackRendererFor(*controller, *tracks[track].region)});
        instance.binding->poll();
        return instance;
    }

    // Gets an editor view and no renderer, so it plays nothing and owns no track. That is what
    // makes it open a track window.
    BoundInstance viewer()
    {
        auto instance = makeBoundInstance(profile, withEditors());
        instance.binding->bindToDocumentController(*controller, {.editorView = &controller->createEditorView()});
        instance.binding->poll();
        return instance;
    }

    HostProfile profile;
    // The order of these members matters. The controller is made from the host and the tracks are
    // made through the controller, so they have to be destroyed in the reverse order: tracks,
    // controller, host.
    test::TestHost host;
    std::unique_ptr<AraDocumentController6> controller = std::make_unique<AraDocumentController6>(host);
    std::vector<test::TestTrack> tracks;
};

// Returns null if the instance opens some other editor. Only a matching window is released from
// the first pointer; any other one is deleted by it here, so there is one owner either way.
std::unique_ptr<AraTrackWindow6> openWindow(BoundInstance& viewer)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor{viewer.processor->createEditorIfNeeded()};
    auto* window = dynamic_cast<AraTrackWindow6*>(editor.get());
    if (window)
        editor.release();
    return std::unique_ptr<AraTrackWindow6>(window);
}

// Null when the window holds nothing as well as when it holds something other than the full
// editor. Callers compare addresses, which shows that it is the owner's own processor and not a
// copy with equal settings.
const juce::AudioProcessor* shownProcessor(const AraTrackWindow6& window)
{
    const auto* hosted = dynamic_cast<Brontal6AudioProcessorEditor*>(window.hostedEditor());
    return hosted ? &hosted->processor : nullptr;
}

TEST(TrackWindow, AViewOnlyInstanceShowsTheRealEditorOfTheTrackItChose)
{
    Document document;
    document.addTrack("Kick", 1);
    document.addTrack("Snare", 2);
    auto kick = document.owner(0), snare = document.owner(1);
    auto viewer = document.viewer();
    EXPECT_TRUE(viewer.binding->showsTrackWindow());
    EXPECT_FALSE(kick.binding->showsTrackWindow());

    const auto window = openWindow(viewer);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(viewer.binding->editorView()->isOpen());
    // Nothing chosen: the owner of the first track in the host's order.
    EXPECT_EQ(window->state(), State::Hosting);
    EXPECT_EQ(shownProcessor(*window), kick.processor.get());
    // The hosted editor is the one that the owner itself counts as active, not a second one made
    // for the window.
    EXPECT_EQ(kick.processor->getActiveEditor(), window->hostedEditor());
    EXPECT_TRUE(window->bannerText().isEmpty());
    // Without a room of the host's, the window is as large as the editor it holds.
    EXPECT_EQ(window->getLocalBounds(), window->hostedEditor()->getBounds());
    test::saveSnapshot(*window, "track-window-hosting");

    // A selection goes straight to the editor view, as from a host. The window must then let go of
    // the first track's editor, which the null active editor below shows.
    viewer.binding->editorView()->notifySelection({.regionSequences = {document.tracks[1].sequence}});
    EXPECT_EQ(shownProcessor(*window), snare.processor.get());
    EXPECT_EQ(kick.processor->getActiveEditor(), nullptr);

    // A selection that names no owned track keeps the track chosen last.
    viewer.binding->editorView()->notifySelection({});
    EXPECT_EQ(shownProcessor(*window), snare.processor.get());

    // The empty selection must not have rebuilt the editor either: the processor's active editor
    // is still the one in the window.
    const auto* hosted = window->hostedEditor();
    EXPECT_EQ(snare.processor->getActiveEditor(), hosted);
}

// Goes through the hosts and checks the text that each one gets. A host without wording of its
// own, such as the first, gets the general one, and so does the AAX wrapper.
TEST(TrackWindow, AnEmptyWindowSaysHowItsHostHandsOverATrack)
{
    using Kind = HostProfile::Kind;
    struct Case {
        const char* name;
        HostProfile profile;
        const char* text;
    };
    const Case cases[] = {
        {"other", {}, "Choose Brontal 6 in a track's Elastic Audio/ARA menu to edit that track here."},
        {"reaper",
         {.kind = Kind::Reaper},
         "Choose Brontal 6 in a track's Elastic Audio/ARA menu to edit that track here."},
        {"studio-one", {.kind = Kind::StudioOne}, "Add Brontal 6 to an audio event as an Event FX to edit it here."},
        {"cubase",
         {.kind = Kind::Cubase},
         "Choose Brontal 6 under Audio > Extensions for an audio event to edit it here."},
        {"nuendo",
         {.kind = Kind::Nuendo},
         "Choose Brontal 6 under Audio > Extensions for an audio event to edit it here."},
        {"samplitude", {.kind = Kind::Samplitude}, "Apply Brontal 6 to audio as an ARA plug-in to edit it here."},
        {"aax",
         {.wrapper = HostProfile::Wrapper::Aax},
         "Choose Brontal 6 in a track's Elastic Audio/ARA menu to edit that track here."},
    };
    for (const auto& each : cases) {
        Document document(each.profile);
        // The track exists, but no instance owns it, so the window has nothing to show and has to
        // explain how to get there.
        document.addTrack("Kick", 1);
        auto viewer = document.viewer();
        const auto window = openWindow(viewer);
        ASSERT_NE(window, nullptr) << each.name;
        EXPECT_EQ(window->state(), State::Empty) << each.name;
        EXPECT_EQ(window->bannerText().toStdString(), each.text) << each.name;
        window->setSize(720, 240);
        test::saveSnapshot(*window, juce::String("track-window-empty-") + each.name);

        // A click asks again, and still finds no owner.
        test::click(*window);
        EXPECT_EQ(window->state(), State::Empty) << each.name;
    }
}

// Two viewers compete for the editor of a single owner. A processor has one active editor at a
// time, so showing it in one window takes it away from the other.
TEST(TrackWindow, ATrackShownInAnotherWindowComesBackWithAClick)
{
    Document document;
    document.addTrack("Kick", 1);
    auto kick = document.owner(0);
    auto first = document.viewer(), second = document.viewer();

    const auto left = openWindow(first);
    ASSERT_EQ(left->state(), State::Hosting);
    // Opening the second window is enough to move the editor over; the first one notices and
    // changes to its banner without a click.
    const auto right = openWindow(second);
    EXPECT_EQ(right->state(), State::Hosting);
    EXPECT_EQ(shownProcessor(*right), kick.processor.get());
    EXPECT_EQ(left->state(), State::OpenElsewhere);
    EXPECT_EQ(left->bannerText().toStdString(),
              "This track is open in another Brontal window. Click here to show it in this one.");
    left->setSize(720, 240);
    test::saveSnapshot(*left, "track-window-open-elsewhere");

    // The other window's ticks leave it where it is.
    right->timerCallback();
    left->timerCallback();
    EXPECT_EQ(left->state(), State::OpenElsewhere);

    // A click is the user's own wish, so it does claim the editor, and the two windows change
    // roles.
    test::click(*left);
    EXPECT_EQ(left->state(), State::Hosting);
    EXPECT_EQ(shownProcessor(*left), kick.processor.get());
    EXPECT_EQ(right->state(), State::OpenElsewhere);
    EXPECT_EQ(kick.processor->getActiveEditor(), left->hostedEditor());
    test::saveSnapshot(*left, "track-window-brought-back");
}

TEST(TrackWindow, AStripRoomTitlesTheHostedEditorWithTheHostsTrackName)
{
    Document document({.kind = HostProfile::Kind::Samplitude});
    document.addTrack("Overheads", 1);
    auto owner = document.eventOwner(0);
    // In this kind of host the instance that plays the region owns the track, so there is no
    // editor renderer to look for.
    ASSERT_TRUE(owner.binding->isTrackOwner());
    auto viewer = document.viewer();
    const auto window = openWindow(viewer);
    ASSERT_EQ(window->state(), State::Hosting);
    auto& editor = dynamic_cast<Brontal6AudioProcessorEditor&>(*window->hostedEditor());

    // Wide and low: the window is treated as a strip, and the hosted editor fills all of it.
    window->setSize(1480, 400);
    EXPECT_EQ(window->roomModes().strip, (Room{1480, 400, true}));
    // The title is read after a tick of the hosted editor, which takes over the track's name from
    // the host.
    editor.timerCallback();
    EXPECT_EQ(editor.context().shell.titleBar.trackNameText(), "Overheads");
    EXPECT_EQ(editor.getBounds(), window->getLocalBounds());
    test::saveSnapshot(*window, "track-window-strip");

    // A narrow window gives the editor the stage's proportions inside it.
    window->setSize(800, 600);
    EXPECT_EQ(window->roomModes().fit, (Room{800, 600, true}));
    // The two kinds of room exclude each other, so the strip of the earlier size must not linger
    // after the resize.
    EXPECT_FALSE(window->roomModes().strip.on);
}

TEST(TrackWindow, WhenTheShownInstanceGoesTheWindowTurnsToAnother)
{
    Document document;
    document.addTrack("Kick", 1);
    document.addTrack("Snare", 2);
    auto kick = document.owner(0), snare = document.owner(1);
    auto viewer = document.viewer();
    const auto window = openWindow(viewer);
    ASSERT_EQ(shownProcessor(*window), kick.processor.get());

    // Destroys the instance whose editor is in the window. The window has to let go of that editor
    // during the destruction, as it would otherwise point to a dead one, so Empty is checked at
    // once.
    kick = {};
    EXPECT_EQ(window->state(), State::Empty);
    // Finding another owner takes a turn of the message loop, so this part is awaited and not
    // expected straight away.
    EXPECT_TRUE(test::pumpUntil([&] { return window->state() == State::Hosting; }));
    EXPECT_EQ(shownProcessor(*window), snare.processor.get());
}

TEST(TrackWindow, AnInstanceThatCoversSingleEventsIsNeverShown)
{
    Document document({.kind = HostProfile::Kind::StudioOne});
    document.addTrack("Kick", 1);
    // A per-event host binds the event's instance as its playback renderer with the view: it keys the track by itself.
    auto event = makeBoundInstance(document.profile, withEditors());
    auto& renderer = document.controller->createPlaybackRenderer();
    document.controller->beginEditing();
    renderer.addPlaybackRegion(*document.tracks[0].region);
    document.controller->endEditing();
    event.binding->bindToDocumentController(
        *document.controller, {.playbackRenderer = &renderer, .editorView = &document.controller->createEditorView()});
    event.binding->poll();
    // Both are conditions for the test to mean anything: the instance does own the track, yet for
    // a single event, so an empty window shows that ownership alone is not enough to be shown.
    ASSERT_TRUE(event.binding->inRegionMode());
    ASSERT_TRUE(event.binding->isTrackOwner());

    auto viewer = document.viewer();
    const auto window = openWindow(viewer);
    EXPECT_EQ(window->state(), State::Empty);
}

// Tests the sizing rules as plain functions, without a window.
TEST(TrackWindowRooms, AWindowThatTheHostSizesGivesTheEditorAStripOrTheStagesProportions)
{
    struct Case {
        bool eventHost, reaper;
        int width, height;
        double aaxWidth, aaxHeight;
        RoomModes rooms;
    };
    // In an event host the window's own size decides: 480 wide makes a strip, 400 wide at the same
    // height only a fit, and a width of 0 gives no room at all. Elsewhere the AAX size decides and
    // the window's is ignored: 1000 by 300 makes a strip, 800 by 600 nothing. Reaper gets no room
    // even with such a size, and -1 means that no size was given.
    const Case cases[] = {
        {true, false, 480, 200, -1, -1, {.strip = {480, 200, true}}},
        {true, false, 400, 200, -1, -1, {.fit = {400, 200, true}}},
        {true, false, 0, 200, -1, -1, {}},
        {false, false, 1480, 920, 1000, 300, {.strip = {1000, 300, true}}},
        {false, false, 1480, 920, 800, 600, {}},
        {false, true, 1480, 920, 1000, 300, {}},
        {false, false, 1480, 920, -1, -1, {}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(roomModesFor(each.eventHost, each.reaper, each.width, each.height, each.aaxWidth, each.aaxHeight),
                  each.rooms)
            << each.width << "x" << each.height << " aax " << each.aaxWidth << "x" << each.aaxHeight;

    // The results keep the proportions of 1480 by 920 and drop the fraction. In both rooms the
    // height is what limits: 200 * 1480 / 920 is 321.7, so 321, and 600 * 1480 / 920 is 965.2, so
    // 965. A room that is off gives an empty one.
    EXPECT_EQ(stageSizeIn({400, 200, true}), (Room{321, 200, true}));
    EXPECT_EQ(stageSizeIn({2000, 600, true}), (Room{965, 600, true}));
    EXPECT_EQ(stageSizeIn({400, 200, false}), Room{});
}

TEST(TrackWindowRooms, TheAaxHostsLargestViewReachesTheWindowThroughItsNotification)
{
    Document document({.wrapper = HostProfile::Wrapper::Aax});
    document.addTrack("Kick", 1);
    auto viewer = document.viewer();
    const auto window = openWindow(viewer);
    ASSERT_NE(window, nullptr);

    // The notification carries the height first and the width second, while Room takes the width
    // first. Swapped, this would be a tall window of 300 by 1000.
    const float heightThenWidth[] = {300.0f, 1000.0f};
    aaxEditorNotificationHook(window.get(), maximumViewSizeNotification, heightThenWidth, sizeof heightThenWidth);
    // The size takes effect through a message, so the queue has to be emptied before the window is
    // looked at.
    test::pumpPending();
    EXPECT_EQ(window->roomModes().strip, (Room{1000, 300, true}));
    EXPECT_EQ(window->getWidth(), 1000);
    EXPECT_EQ(window->getHeight(), 300);

    // A notification without a view size keeps the one it had.
    aaxEditorNotificationHook(window.get(), 0x41424344, nullptr, 0);
    // Taking away the stored width makes no difference either, because the window goes on using
    // the size that it took in earlier.
    window->getProperties().remove("bt6.aaxMaxViewW");
    test::pumpPending();
    EXPECT_EQ(window->roomModes().strip, (Room{1000, 300, true}));
}

TEST(HostTrackEditor, TheHitEditorShowsTheHostsAudioAndItsReDetectAnalysesTheTrackAfresh)
{
    Document document;
    // A fixed seed gives the same noise in every run. Noise differs from sample to sample, so
    // audio read from the wrong place would not match.
    juce::Random random(7);
    juce::AudioBuffer<float> audio(2, 22050);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample(channel, i, random.nextFloat() - 0.5f);
    // Copied before the buffer is moved into the track, as the comparison below needs the samples
    // that the host plays.
    const juce::AudioBuffer<float> played = audio;
    document.addTrack("Snare", 1, std::move(audio));
    auto owner = document.owner(0);
    std::unique_ptr<juce::AudioProcessorEditor> window{owner.processor->createEditorIfNeeded()};
    auto& editor = dynamic_cast<Brontal6AudioProcessorEditor&>(*window);
    auto& analysis = owner.binding->analysis();
    // Waits for a finished pass with no job left over, so that a later rise in the count can only
    // come from the button.
    ASSERT_TRUE(test::pumpUntil([&] { return analysis.completedPasses() >= 1 && analysis.outstandingJobs() == 0; }));

    auto& view = editor.context().shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView;
    const auto shown = view.model.backend().trackAudioWithGaps(core::Lane::Snare, 1000, 64);
    ASSERT_EQ(shown.size(), 64u);
    // The editor shows one channel for the host's two, the mean of both: 0.4 and -0.2 would show
    // as 0.1.
    for (int i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ(shown[i], 0.5f * (played.getSample(0, 1000 + i) + played.getSample(1, 1000 + i))) << i;

    const auto passes = analysis.completedPasses();
    editor.timerCallback();
    test::click(test::control<juce::Button>(editor, "RE-DETECT"));
    EXPECT_TRUE(test::pumpUntil([&] { return analysis.completedPasses() > passes; }));
}

/// What the pill over the hit editor's waveform says while the analysis works; empty when it is hidden.
juce::String processingChipText(juce::Component& editor)
{
    // Looks for a visible component with both the name and the type, so a hidden pill is not found
    // and gives the empty text.
    auto* chip = dynamic_cast<ui::widgets::B6StatePill*>(test::findVisible(editor, [](juce::Component& each) {
        return each.getName() == "Processing chip" && dynamic_cast<ui::widgets::B6StatePill*>(&each) != nullptr;
    }));
    return chip ? chip->text : juce::String();
}

// The same lane is seen in three situations: analysed while playing, stale while playing and stale
// while stopped. Only the second calls for the message.
TEST(HostTrackEditor, WhileTheHostPlaysALaneThatIsNotAnalysedTheHitEditorSaysItIsAnalysing)
{
    Document document({.kind = HostProfile::Kind::Cubase});
    document.addTrack("Snare", 1);
    auto owner = document.eventOwner(0);
    auto& processor = *owner.processor;
    // The set comes in through the saved state, as when a host reopens a session, and is loaded in
    // the background, hence the wait for the instrument below.
    const auto state =
        test::stateOf({test::laneSetsChunk({{core::Lane::Snare, drums::writeSet(test::scratchPath("snare.qub"))}})});
    processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_TRUE(
        test::pumpUntil([&] { return processor.context().engine.laneInstrument(core::Lane::Snare) != nullptr; }));
    test::setInputMode(processor, 1.0f);
    test::TestPlayHead head;
    processor.setPlayHead(&head);
    processor.prepareToPlay(44100, 512);
    std::unique_ptr<juce::AudioProcessorEditor> window{processor.createEditorIfNeeded()};
    auto& editor = dynamic_cast<Brontal6AudioProcessorEditor&>(*window);
    auto& analysis = owner.binding->analysis();
    ASSERT_TRUE(test::pumpUntil([&] {
        // Polled within the wait, because nothing else in this test does it while the analysis is
        // under way.
        owner.binding->poll();
        return analysis.completedPasses() >= 1 && analysis.outstandingJobs() == 0;
    }));

    auto& editView = editor.context().shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView;
    // Sends one silent block through the processor, which reads the play head during a block, then
    // ticks the editor so that the pill is brought up to date, and returns its text.
    const auto statusWhile = [&](bool playing) {
        head.info.setIsPlaying(playing);
        head.info.setTimeInSamples(0);
        juce::AudioBuffer<float> buffer(2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        editor.timerCallback();
        return processingChipText(editView);
    };
    EXPECT_EQ(statusWhile(true), "") << "the lane is analysed";

    auto& coverage = processor.context().map.store.trackCoverage;
    // Marks the whole timeline of the current lane as not analysed. The status is then read
    // without a turn of the message loop in between, before a new analysis can be taken in.
    coverage.markStale(processor.context().currentLane.load(), {0, coverage.timelineLength});
    EXPECT_EQ(statusWhile(true), core::utf8("Analyzing…"));
    EXPECT_EQ(statusWhile(false), "") << "nothing plays that could wait for the analysis";
    // The play head was declared after the owner and is destroyed before it, so the processor must
    // not keep a pointer to it.
    processor.setPlayHead(nullptr);
}

TEST(HostTrackEditor, TheMidiViewSteersTheHostsTransportWhereTheHostLetsIt)
{
    Document document;
    document.host.steerable = true;
    document.addTrack("Snare", 1);
    auto owner = document.owner(0);
    std::unique_ptr<juce::AudioProcessorEditor> window{owner.processor->createEditorIfNeeded()};
    auto& editor = dynamic_cast<Brontal6AudioProcessorEditor&>(*window);
    auto& roll =
        editor.context().shell.workspace.page<ui::shell::MidiPage>(ui::shell::ViewId::Midi)->view().pianoRoll();
    // A reference to the host's own list of requests, so whatever the roll asks for later shows up
    // here in order.
    auto& asked = document.host.playback.requests;

    // Unprepared, the instance counts samples at 48 kHz.
    ASSERT_TRUE(roll.onSeek);
    // 96000 samples at 48 kHz are 2 seconds. The loop from 48000 to 72000 reaches the host as its
    // start, 1 second, and its length, 0.5 seconds, not as its end. Turning the loop off sends no
    // range at all.
    roll.onSeek(96000);
    roll.onLoopChange(48000, 72000, true);
    roll.onLoopChange(0, 0, false);
    EXPECT_EQ(asked, (std::vector<std::string>{"position 2.0000", "cycle 1.0000 0.5000", "cycle on", "cycle off"}));

    // When the host withdraws its consent, the next tick takes the callbacks out of the roll. An
    // empty callback is how the roll is told that it cannot steer.
    document.host.steerable = false;
    editor.timerCallback();
    EXPECT_FALSE(roll.onSeek);
    EXPECT_FALSE(roll.onLoopChange);
}

} // namespace
} // namespace bt6::ara
