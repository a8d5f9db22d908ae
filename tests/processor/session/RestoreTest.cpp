/*
 * Restores session states into a processor and checks which sets play, which values hold and which
 * bytes are saved back. The fixture's tests restore on the test's own thread, from readable
 * states, from one that names an outdated cache entry and from damaged ones. The test of older
 * states calls the repair functions directly and needs no processor. The last two tests start
 * threads of their own: one restores away from the message thread, the other keeps audio, saving
 * and restoring going while the main thread loads sets.
 */
#include "drums/Track.h"
#include "library/cache/AudioFileCache.h"
#include "processor/LoadoutFixture.h"
#include "processor/session/StateKeeper.h"
#include "processor/session/StateRepair.h"
#include "support/gui/StateBytes.h"

#include <thread>

namespace bt6::test {

using Restore = LoadoutFixture;

TEST_F(Restore, OutsideKitModeOnlyTheCurrentLaneLoadsAndASetThatPlaysIsKept)
{
    const auto kick = setNamed("Kick"), snare = setNamed("Snare");
    const auto names = laneSetsChunk({{core::Lane::Kick, kick}, {core::Lane::Snare, snare}});
    // The two restores sit on either side of the kit mode's edge: 1.5 still counts as kit mode and
    // fills the kick lane, 1.49 does not and empties it again.
    host.restoreState(stateOf({parametersChunk({{"input.mode", 1.5f}}), names}));
    EXPECT_EQ(playing(core::Lane::Kick), kick);
    // A path would read the same after a reload of the same file; comparing the instrument itself
    // shows whether the lane was left alone.
    const auto instrument = context.engine.laneInstrument(core::Lane::Snare);

    // Asks for another set on the snare lane just before the restore. The last expectation holds
    // only if this request loses to the state and the restore does not load the snare's own set
    // anew.
    loadout.loader.loadQubAsync({core::Lane::Snare, kick, QubLoadOrigin::User});
    host.restoreState(stateOf({parametersChunk({{"input.mode", 1.49f}}), names}));
    settle();
    EXPECT_EQ(playing(core::Lane::Kick), "");
    EXPECT_FALSE(session.laneSets[core::Lane::Kick].present);
    EXPECT_EQ(context.engine.laneInstrument(core::Lane::Snare), instrument);
}

TEST_F(Restore, ARetiredCacheEntryLeadsBackToItsAudioFile)
{
    const auto wav = drums::writeWav(scratchPath("Hit.wav"), noise(3000), 44100);
    const auto entry = core::AudioFileCache::acquireSource(wav)->cachePath;
    // The same path now holds 4000 frames instead of 3000, so the entry made from the first
    // content no longer matches the file, and the next acquire has to make another.
    drums::writeWav(wav, noise(4000), 44100);
    ASSERT_TRUE(core::AudioFileCache::acquireSource(wav));

    // The state names the outdated cache entry, not the audio file. Both the playing set and the
    // lane's stored path must come out as the WAV, or the next save would carry the dead path on.
    host.restoreState(stateOf({laneSetsChunk({{core::Lane::Snare, entry}})}));
    EXPECT_EQ(playing(core::Lane::Snare), wav);
    EXPECT_EQ(loadout.sets.path(core::Lane::Snare), wav);
}

TEST_F(Restore, AStateThatCannotBeReadIsSavedBackAsItCameUntilTheUserChangesSomething)
{
    const auto good = stateOf({parametersChunk({{"kick.pan", 0.5f}})});
    // Cuts the good state to `size` bytes, then overwrites the byte at `at` if it still lies
    // inside. An `at` equal to the full size therefore changes no byte and leaves just the cut.
    const auto changed = [&](std::size_t at, char byte, std::size_t size) {
        juce::MemoryBlock bytes(good.getData(), std::min(size, good.getSize()));
        if (at < bytes.getSize())
            static_cast<char*>(bytes.getData())[at] = byte;
        return bytes;
    };
    // One damage for each stage of reading: the last byte belongs to the chunk's checksum, the
    // first to the block's opening mark, and a block three bytes short no longer holds the length
    // that it declares.
    const std::pair<juce::MemoryBlock, std::string> damaged[]{
        {changed(good.getSize() - 1, '\x7F', good.getSize()), "PRM6: crc32c mismatch"},
        {changed(0, 'X', good.getSize()), "not a BT6S state block"},
        {changed(good.getSize(), 0, good.getSize() - 3), "payload length exceeds the block"},
    };
    const auto& keeper = processor.stateKeeper();
    for (int count = 1; const auto& [bytes, reason] : damaged) {
        host.restoreState(bytes);
        EXPECT_EQ(value("kick.pan"), 0.0f) << reason;
        EXPECT_EQ(host.saveState(), bytes) << reason;
        // Saved a second time because the first save must not use up the kept bytes: a host may
        // save often before the user touches anything.
        EXPECT_EQ(host.saveState(), bytes) << reason;
        EXPECT_EQ(keeper.refusal().text.toStdString(),
                  "Brontal could not read the session that the host saved (" + reason +
                      "). It keeps that session as it was, and saves it unchanged until you "
                      "change something.");
        // Goes up by one for each refused restore; the two saves in between add nothing.
        EXPECT_EQ(keeper.refusal().count, count++);
    }

    set("kick.pan", -1.0f);
    // The change of the pan ends the keeping, so this save describes the live session, and
    // restoring it brings the pan of -1 back.
    const auto saved = host.saveState();
    EXPECT_NE(saved, damaged[2].first);
    host.restoreState(saved);
    EXPECT_NEAR(value("kick.pan"), -1.0f, 1e-4f);

    // A state that reads replaces the one that was kept.
    host.restoreState(damaged[0].first);
    host.restoreState(good);
    EXPECT_NE(host.saveState(), damaged[0].first);
    // Three refusals in the loop and one just above; the good state adds none.
    EXPECT_EQ(keeper.refusal().count, 4);
}

TEST(OlderStates, KeepTheirOwnLayerLevelsAndTomSplits)
{
    using state::RoomMixMode;
    const auto old = std::make_unique<state::SessionState>();
    old->laneSets[core::Lane::Kick] = {true, "Kick.qub"};
    EXPECT_EQ(state::resolveRoomMixMode(*old, core::Lane::Kick), RoomMixMode::TakeFromSet);
    for (const auto& [level, mode] : {std::pair{99.6f, RoomMixMode::WholePercent}, {37.5f, RoomMixMode::Measured}}) {
        // The saved level alone picks the mode here: 99.6 gives WholePercent and 37.5 gives
        // Measured, while the state without any level took the mode from the set.
        old->parameters = {{"kick.layer2.level", level}};
        EXPECT_EQ(state::resolveRoomMixMode(*old, core::Lane::Kick), mode);
    }

    old->noteMap.map.tomSplits = {115.2f, 155.0f, 300.0f};
    // The splits of the map stay the same and only the saved third split varies: 209.8 fits, 211.0
    // does not, and a NaN counts as no fit. The answer is appended, hence the look at the last
    // parameter.
    for (const auto& [split3, fit] : {std::pair{209.8f, 1.0f}, {211.0f, 0.0f}, {NAN, 0.0f}}) {
        old->parameters = {{"toms.split3", split3}};
        addMissingTomFit(*old);
        EXPECT_EQ(old->parameters.back(), (params::ParamValue{"toms.art.fit", fit})) << split3;
    }
}

TEST(DeferredRestore, UnderAaxTheLastStateWaitsForTheMessageThread)
{
    // JUCE hands this type to the next processor constructed, so it must be set before the host is
    // made and put back at once, or later instances would take themselves for AAX too.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_AAX);
    PluginHost host(std::make_unique<Brontal6AudioProcessor>());
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    auto& processor = static_cast<Brontal6AudioProcessor&>(host.plugin());
    const auto pan = [&] { return processor.context().laneValue(core::Lane::Kick, "pan"); };
    const auto panned = [](float value) { return stateOf({parametersChunk({{"kick.pan", value}})}); };
    const auto restoreFromAnotherThread = [&](float value) {
        // The unnamed thread joins at the end of this statement, so the restore call has returned
        // before the caller goes on, while the message loop has not yet run.
        std::jthread([&] {
            host.restoreState(panned(value));
            EXPECT_TRUE(core::offthreadrestore::restoreWasDeferred);
        });
    };

    restoreFromAnotherThread(-1.0f);
    restoreFromAnotherThread(1.0f);
    EXPECT_EQ(pan(), 0.0f);
    EXPECT_TRUE(processor.stateKeeper().isRenderHeld());
    // A save made while a state waits must give that state, the later of the two, and not the old
    // values that are still live.
    EXPECT_EQ(host.saveState(), panned(1.0f));
    pumpPending();
    EXPECT_NEAR(pan(), 1.0f, 1e-4f);
    EXPECT_FALSE(processor.stateKeeper().isRenderHeld());

    restoreFromAnotherThread(-1.0f);
    // Restored directly while -1 still waits: the newer state must also drop the waiting one, or
    // the pump below would bring -1 back.
    host.restoreState(panned(0.0f));
    pumpPending();
    EXPECT_EQ(pan(), 0.0f);
}

TEST(DuringPlayback, LoadingSavingRestoringAndClosingGoOnAtOnce)
{
    const std::array sets{drums::writeSet(scratchPath("A.qub")), drums::writeSet(scratchPath("B.qub"), {.takes = 1})};
    const auto input = drums::renderTrack(drums::pulse({}, 4, 0.1, 0.01), 44100.0, 0.5).mix;
    const auto instance = std::make_unique<Brontal6AudioProcessor>();
    auto& processor = *instance;
    auto& context = processor.context();
    processor.setRateAndBufferSizeDetails(44100.0, 256);
    processor.prepareToPlay(44100.0, 256);

    std::atomic<int> blocks{0}, restores{0};
    std::jthread audio([&](std::stop_token stop) {
        juce::AudioBuffer<float> buffer(processor.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        while (!stop.stop_requested()) {
            // Both channels get the same input. The remainder by size minus 256 keeps a whole
            // block inside the take however long the thread runs.
            for (const int channel : {0, 1})
                buffer.copyFrom(channel, 0, &input[blocks * 256 % (input.size() - 256)], 256);
            {
                const juce::ScopedLock lock(processor.getCallbackLock());
                processor.processBlock(buffer, midi);
            }
            EXPECT_TRUE(allFinite({buffer.getReadPointer(0), 256}));
            ++blocks;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::jthread hostThread([&](std::stop_token stop) {
        for (; !stop.stop_requested(); ++restores) {
            juce::MemoryBlock saved;
            processor.getStateInformation(saved);
            // Even passes restore a state that names a set, A on pass 0 and B on pass 2; odd
            // passes give back what was just saved.
            if (restores % 2 == 0)
                saved = stateOf({laneSetsChunk({{core::Lane::Snare, sets[restores / 2 % 2]}})});
            processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    for (int round = 0; round < 8; ++round) {
        const int blocksBefore = blocks, restoresBefore = restores;
        // Waits without the state lock, so that the other threads can get on. A stalled audio or
        // host thread fails here instead of passing unnoticed.
        ASSERT_TRUE(pumpUntil([&] { return blocks > blocksBefore + 40 && restores > restoresBefore; }));
        const juce::ScopedLock lock(context.stateLock);
        processor.loadout().stacks.addToLaneStack(context.currentLane, sets[0]);
        params::setValueNotifying(context.parameters, "input.mode", static_cast<float>(round % 3));
        processor.timerCallback();
        // Nothing waits for the last of these loads. The threads are declared after the processor,
        // so they stop and join first, and it then closes with a load possibly still under way.
        processor.loadout().loader.loadQubAsync({round % core::laneCount, sets[round % 2], QubLoadOrigin::User});
    }
}

} // namespace bt6::test
