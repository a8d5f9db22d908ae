/*
 * Puts a plug-in session through repeated cycles and reports after each what the process used and
 * what went wrong. During a cycle two audio threads play a song and an ARA document, while the
 * calling thread pumps messages and loads sounds, switches modes, works in the editor, and saves
 * and restores the state at fixed fractions of the song. The song player's frame count is the
 * clock: the calling thread waits for marks on it and the document's thread keeps level with it.
 * Once the threads have ended and loading has settled, the cycle's counts go into a report, and
 * trendOf turns a row of reports into slopes.
 */
#include "support/soak/LongRun.h"

#include "drums/Sets.h"
#include "drums/Track.h"
#include "params/InputMode.h"
#include "params/host/ParameterTree.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/Loadout.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/KitSession.h"
#include "support/gui/ScriptedChoosers.h"
#include "support/soak/DocumentPlay.h"
#include "support/soak/ViewRounds.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace bt6::test {
namespace {

constexpr double bpm = 120.0;
constexpr int trackBars = 32;
constexpr double segmentSeconds = 5.0;
/// The user stops the transport before each cycle ends.
constexpr double stoppedTailSeconds = 2.0;
// Shorter than a segment, so a loop has time to jump back before the transport chooses again.
constexpr double loopSeconds = 4.0;
constexpr double noteSpacingSeconds = 2.0;
constexpr int midiBufferBytes = 4096;
constexpr double cycleRates[] = {48000.0, 44100.0};

/// A wait that only a hung session would outlast.
constexpr int patienceMs = 600'000;

/// The host's audio callback. Song time runs on even while the transport is stopped, as a host's clock does; every few
/// seconds of it the transport chooses anew whether to loop a stretch, play on from a jump, or stand still.
class SongPlayer final : private juce::AudioPlayHead {
public:
    explicit SongPlayer(juce::AudioProcessor& target) : plugin(target) { plugin.setPlayHead(this); }
    ~SongPlayer() override { plugin.setPlayHead(nullptr); }

    /// With no audio running.
    void prepare(const Signal& input, int blockSize, unsigned seed)
    {
        // Only the address is kept, so the signal has to outlive the cycle.
        track = &input;
        frames = blockSize;
        // JUCE processes in place, so the block needs as many channels as the wider of input and
        // output.
        storage.setSize(std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        midi.ensureSize(midiBufferBytes);
        // The session passes the cycle number, so a given cycle makes the same random draws in
        // every run.
        random.seed(seed);
        played = 0;
        // Zero makes the first block choose a segment at once, just as the zero below sends a note
        // in it.
        segmentEnd = 0;
        nextNote = 0;
    }

    /// Audio thread.
    void play(std::int64_t songFrames)
    {
        // Whole blocks only: with 512 frames to a block and 1000 asked for, `played` ends at 1024.
        while (played < songFrames) {
            steer(songFrames);
            renderBlock();
            played += frames;
        }
    }

    // Written by the audio thread and read by the others as their clock, hence atomic; the tallies
    // below are plain and are read once that thread has been joined.
    std::atomic<std::int64_t> played{0};
    std::int64_t blocks = 0;
    int blocksNotFinite = 0;
    float loudest = 0.0f;

private:
    enum class Segment { Loop, PlayOn, Stopped };

    std::int64_t secondsToFrames(double seconds) const
    {
        return static_cast<std::int64_t>(seconds * plugin.getSampleRate());
    }

    std::int64_t anywhere() { return static_cast<std::int64_t>(random() % track->size()); }

    void steer(std::int64_t songFrames)
    {
        // Tested first, so the stopped tail wins over a segment that is still running or due. In a
        // cycle of 60 seconds the transport stands still from second 58 on.
        if (played >= songFrames - secondsToFrames(stoppedTailSeconds)) {
            playing = looping = false;
        } else if (played >= segmentEnd) {
            segmentEnd = played + secondsToFrames(segmentSeconds);
            const auto chance = random() % 20;
            // Of the twenty outcomes, 0 to 9 loop, 10 to 16 play on and 17 to 19 stop: 50, 35 and
            // 15 percent.
            const auto segment = chance < 10 ? Segment::Loop : chance < 17 ? Segment::PlayOn : Segment::Stopped;
            playing = segment != Segment::Stopped;
            looping = segment == Segment::Loop;
            if (playing) {
                position = anywhere();
                loopStart = position;
                // May lie beyond the end of the track; renderBlock wraps its reads, so the loop
                // then runs on into the track's beginning.
                loopEnd = position + secondsToFrames(loopSeconds);
            }
        }
        // Looked at between blocks only, so a loop may overrun its end by less than one block.
        if (looping && position >= loopEnd)
            position = loopStart;
    }

    void renderBlock()
    {
        // Refers to the storage's channels instead of allocating samples for each block.
        juce::AudioBuffer<float> block(storage.getArrayOfWritePointers(), storage.getNumChannels(), frames);
        block.clear();
        // While the transport stands still the cleared block stays silent, but it is processed all
        // the same.
        for (int channel = 0; playing && channel < plugin.getTotalNumInputChannels(); ++channel)
            for (int frame = 0; frame < frames; ++frame)
                block.setSample(channel, frame, (*track)[static_cast<std::size_t>(position + frame) % track->size()]);

        midi.clear();
        // Goes by song time and not by the transport's position, so notes keep coming while it is
        // stopped or jumps back. Note-on and note-off fall in the same block, half a block apart.
        if (played >= nextNote) {
            midi.addEvent(juce::MidiMessage::noteOn(10, 38, 0.8f), 0);
            midi.addEvent(juce::MidiMessage::noteOff(10, 38), frames / 2);
            nextNote = played + secondsToFrames(noteSpacingSeconds);
        }

        {
            const juce::ScopedLock lock(plugin.getCallbackLock());
            plugin.processBlock(block, midi);
        }

        ++blocks;
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            blocksNotFinite += !allFinite({block.getReadPointer(channel), static_cast<std::size_t>(frames)});
        // Measures the first channel only.
        loudest = std::max(loudest, block.getMagnitude(0, 0, frames));
        position += playing ? frames : 0;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        // Quarter notes since the start: frame 96,000 at 48 kHz is 2 seconds, which at 120 beats a
        // minute makes 4.0.
        const auto toPpq = [this](std::int64_t frame) {
            return static_cast<double>(frame) / plugin.getSampleRate() * bpm / 60.0;
        };
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setIsLooping(looping);
        info.setLoopPoints(LoopPoints{toPpq(loopStart), toPpq(loopEnd)});
        info.setTimeInSamples(position);
        info.setTimeInSeconds(static_cast<double>(position) / plugin.getSampleRate());
        info.setPpqPosition(toPpq(position));
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature{});
        return info;
    }

    juce::AudioProcessor& plugin;
    const Signal* track = nullptr;
    int frames = 0;
    juce::AudioBuffer<float> storage;
    juce::MidiBuffer midi;
    std::mt19937 random;

    std::int64_t segmentEnd = 0, nextNote = 0;
    std::int64_t position = 0, loopStart = 0, loopEnd = 0;
    bool playing = false, looping = false;
};

struct Sound {
    int lane;
    std::string path;
};

/// Sets of every kind of drum, a shipped one, and plain audio files at two rates. A cycle loads half of them.
std::vector<Sound> soundsToLoad()
{
    using drums::Drum;
    const auto set = [](const std::string& name, drums::SetRecipe recipe) {
        return drums::writeSet(scratchPath(name + ".qub"), recipe);
    };
    const auto wav = [](const std::string& name, Drum drum, int rate) {
        return drums::writeWav(scratchPath(name + ".wav"), drums::render({.drum = drum}, rate), rate);
    };
    return {{core::Lane::Kick, set("Kick", {.drum = Drum::Kick})},
            {core::Lane::Snare, set("Snare", {.drum = Drum::Snare, .withRoom = true})},
            {core::Lane::Hat, set("Hat", {.drum = Drum::HiHat, .articulations = drums::hiHatArticulations()})},
            {core::Lane::Snare, wav("Snare Hit", Drum::Snare, 44100)},
            {core::Lane::Toms, set("Toms", {.drum = Drum::Tom, .articulations = drums::tomArticulations()})},
            {core::Lane::Snare, buildPath("Resources/Qub Files/Snare Drums/Starter Snare.qub")},
            {core::Lane::Kick, wav("Kick Hit", Drum::Kick, 96000)},
            {core::Lane::Ride, set("Ride", {.drum = Drum::Ride, .takes = 1})}};
}

} // namespace

// Everything that lasts from cycle to cycle: both instances, the rendered tracks and the running
// counts. Members are built in the order they are declared and destroyed in reverse, and several
// lean on earlier ones.
struct LongRun::Session {
    explicit Session(const LongRunPlan& chosen) : plan(chosen)
    {
        processor->enableAllBuses();
        restore(starterKitState());
        switchMode(params::InputMode::Drum);
    }

    ~Session()
    {
        // The editor has to go before the processor it belongs to. Messages still queued are then
        // delivered while the members they may refer to exist.
        editor.reset();
        processor->releaseResources();
        pumpPending();
    }

    // Must run with no audio thread alive, since it releases and prepares both instances and swaps
    // the player's track.
    void prepareForCycle()
    {
        const double rate = cycleRates[cycle % 2];
        processor->releaseResources();
        // Two cycles in real time, then two offline; each pair plays at both rates.
        processor->setNonRealtime(cycle % 4 >= 2);
        processor->setRateAndBufferSizeDetails(rate, plan.blockSize);
        processor->prepareToPlay(rate, plan.blockSize);
        player.prepare(trackAt(rate), plan.blockSize, static_cast<unsigned>(cycle));
        document.prepare(rate, plan.blockSize);
    }

    const Signal& trackAt(double rate)
    {
        // The lookup adds an empty entry for a new rate, which is filled once and reused. Map
        // elements stay put when others are added, so the player's pointer to one remains valid.
        auto& track = tracks[rate];
        if (track.empty())
            track = drums::renderTrack(drums::rockBeat(trackBars, bpm), rate).mix;
        return track;
    }

    void awaitSong(double fraction, std::int64_t cycleFrames)
    {
        // A fraction of 0.25 in a cycle of 60 seconds at 48 kHz waits for frame 720,000. The cap
        // matters because the player stops at the cycle's end, and a later mark would last until
        // patience ran out.
        const auto mark = static_cast<std::int64_t>(fraction * static_cast<double>(cycleFrames));
        pumpUntil([&] { return player.played >= std::min(mark, cycleFrames); }, patienceMs);
    }

    void openEditor()
    {
        // The caller owns the editor that JUCE returns, so the unique pointer deletes it.
        editor.reset(processor->createEditorIfNeeded());
        editor->addToDesktop(0);
        editor->setVisible(true);
    }

    void closeEditor()
    {
        editor.reset();
        pumpPending();
    }

    /// A round in a view of the open editor; what went wrong is told once for each kind of fault.
    template <typename Round>
    void inEditor(const char* view, Round round)
    {
        // A cycle without an editor casts a null pointer and gets null, so the same schedule runs
        // with its editor rounds skipped.
        auto* open = dynamic_cast<Brontal6AudioProcessorEditor*>(editor.get());
        if (open == nullptr)
            return;
        const auto fault = round(*open);
        if (fault.empty())
            return;
        ++failedRounds;
        // The insertion succeeds only for a new pair of view and fault, so repeats are counted but
        // not printed.
        if (faultsTold.insert(std::string(view) + fault).second)
            std::fprintf(stderr, "%s, cycle %d: %s\n", view, cycle, fault.c_str());
    }

    void loadNextSound()
    {
        // The running count wraps round the eight sounds. With four loads a cycle, cycle 0 takes
        // sounds 0 to 3, cycle 1 takes 4 to 7, and cycle 2 starts over.
        const auto& [lane, path] = sounds[static_cast<std::size_t>(soundsLoaded++) % sounds.size()];
        const juce::ScopedLock lock(processor->context().stateLock);
        // The outcome comes through the callback, which is why run settles before it reads
        // failedLoads.
        processor->loadout().loader.loadQubAsync({lane, path, QubLoadOrigin::User}, [this](const QubLoadOutcome& outcome) {
            failedLoads += !outcome.error.empty();
        });
    }

    void switchMode(params::InputMode mode)
    {
        params::setValueNotifying(processor->context().parameters, "input.mode", static_cast<float>(mode));
    }

    void restore(const juce::MemoryBlock& state)
    {
        processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    }

    void settle()
    {
        // An idle pool need not be the end: a message delivered after a job may start another one.
        // Going round four times follows such a chain for a few links.
        for (int hop = 0; hop < 4; ++hop) {
            pumpUntil([this] { return processor->context().loadPool.isIdle(); }, patienceMs);
            pumpPending();
        }
    }

    /// Of both instances.
    double captureWindowsMb() const
    {
        const auto& ring = processor->context().map.store.captureRing;
        return static_cast<double>(ring.filledSlots() * core::SerialRing::windowBytes) / double(1 << 20) +
               document.captureWindowsMb();
    }

    /// The threads that were there at the end of the previous cycle as well. Some come and go with the work that
    /// needs them, such as the threads that a maths library starts for a worker thread and ends with it, and any of
    /// them may or may not be there at the moment of counting; a thread that is never let go is there every time.
    int lastingThreads()
    {
        std::vector<int> ids;
        for (const auto& thread : processThreads())
            ids.push_back(thread.id);
        std::vector<int> lasting;
        // Needs both lists in ascending order, so processThreads has to give its ids sorted. With
        // 10, 11, 12 last time and 10, 12, 15 now, two threads last. The first count has nothing
        // to compare with and gives 0.
        std::ranges::set_intersection(ids, threadsAtLastCount, std::back_inserter(lasting));
        threadsAtLastCount = std::move(ids);
        return static_cast<int>(lasting.size());
    }

    CycleReport run()
    {
        prepareForCycle();
        const auto cycleFrames = static_cast<std::int64_t>(plan.cycleSeconds * processor->getSampleRate());
        // With editorEvery at 3, cycles 0, 3 and 6 have an editor; at 0 none has, and the first
        // test keeps the remainder from dividing by zero.
        const bool withEditor = plan.editorEvery > 0 && cycle % plan.editorEvery == 0;
        juce::MemoryBlock saved;
        // The document's counts run on through the whole session, so a cycle's share is the
        // difference; the session's own counts are zeroed after each report.
        const int editsBefore = document.editsMade();
        const int documentFaultsBefore = document.blocksNotFinite();
        {
            // Ends by itself after cycleFrames. The scope's closing brace joins it, and asks the
            // document's thread to stop before joining that one, so the counts read after the
            // scope are final.
            std::jthread audio([&] { player.play(cycleFrames); });
            // The document's instance keeps pace with the song.
            std::jthread documentAudio([&](std::stop_token stop) {
                for (std::int64_t played = 0; !stop.stop_requested();) {
                    // A block is played only while the document is behind the song, so it never
                    // gets more than one block ahead.
                    if (played >= player.played.load()) {
                        std::this_thread::yield();
                        continue;
                    }
                    document.playBlock();
                    played += plan.blockSize;
                }
            });
            const auto at = [&](double fraction) { awaitSong(fraction, cycleFrames); };

            if (withEditor)
                openEditor();
            at(0.1);
            loadNextSound();
            at(0.15);
            inEditor("set editor", [&](auto& open) { return rounds.editSet(open, cycle); });
            document.edit();
            at(0.2);
            inEditor("synth editor", [&](auto& open) { return rounds.editSynth(open, cycle); });
            at(0.25);
            switchMode(params::InputMode::Kit);
            at(0.3);
            inEditor("MIDI page", [&](auto& open) { return rounds.editMidi(open); });
            document.edit();
            at(0.35);
            // Saves on a thread of its own, while audio plays and the share round runs. It is
            // joined well before restore reads `saved`.
            std::jthread saver([&] { processor->getStateInformation(saved); });
            at(0.4);
            inEditor("share", [&](auto& open) { return rounds.share(open, cycle); });
            at(0.45);
            loadNextSound();
            saver.join();
            at(0.5);
            // The rest of the cycle runs with no editor open, so later loads, mode changes and the
            // restore are tried that way too.
            closeEditor();
            at(0.55);
            loadNextSound();
            at(0.6);
            switchMode(params::InputMode::Live);
            at(0.65);
            document.edit();
            at(0.7);
            // Brings back the state that the saver took, over the sounds and the mode chosen
            // since.
            restore(saved);
            at(0.8);
            loadNextSound();
            at(0.85);
            document.edit();
            at(0.9);
            // The mode that the constructor set, so each cycle starts in the same one.
            switchMode(params::InputMode::Drum);
            at(1.0);
        }
        settle();
        ++cycle;

        // The values go in by position and must follow the order of the report's fields.
        // lastingThreads replaces the list it compares with, so it may be called only once a
        // cycle.
        CycleReport report{processResources(),
                           lastingThreads(),
                           player.blocks,
                           player.blocksNotFinite + document.blocksNotFinite() - documentFaultsBefore,
                           player.loudest,
                           failedLoads,
                           captureWindowsMb(),
                           failedRounds,
                           document.editsMade() - editsBefore};
        player.blocks = 0;
        player.blocksNotFinite = 0;
        player.loudest = 0.0f;
        failedLoads = 0;
        failedRounds = 0;
        return report;
    }

    const LongRunPlan plan;
    /// Before the instances, whose editors find it through the user's settings.
    const ShareService shares;
    const std::vector<Sound> sounds = soundsToLoad();
    static constexpr int editedLane = core::Lane::Crash;
    const std::string editedSet = drums::writeSet(scratchPath("Crash.qub"), {.drum = drums::Drum::Crash});
    ViewRounds rounds{editedLane, editedSet};
    DocumentPlay document{cycleRates[0]};
    std::map<double, Signal> tracks;
    const std::unique_ptr<Brontal6AudioProcessor> processor = std::make_unique<Brontal6AudioProcessor>(Extensions{
        .createEditor = [](Brontal6AudioProcessor& owner) -> juce::AudioProcessorEditor* {
            return new Brontal6AudioProcessorEditor(owner, std::make_unique<ScriptedChoosers>());
        }});
    // Declared after the processor, so it is destroyed first and can still detach itself as play
    // head.
    SongPlayer player{*processor};
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    int cycle = 0;
    std::vector<int> threadsAtLastCount;
    int soundsLoaded = 0;
    int failedLoads = 0;
    int failedRounds = 0;
    std::set<std::string> faultsTold;
};

LongRun::LongRun(const LongRunPlan& plan) : session(std::make_unique<Session>(plan)) {}

LongRun::~LongRun() = default;

CycleReport LongRun::runCycle()
{
    return session->run();
}

// Each slope is fitted over the reports in the order given, one value per cycle.
ResourceTrend trendOf(std::span<const CycleReport> cycles)
{
    const auto slopeOf = [&](auto measure) {
        std::vector<double> values;
        for (const auto& cycle : cycles)
            values.push_back(static_cast<double>(measure(cycle.resources)));
        return fittedSlope(values);
    };
    std::vector<double> lasting;
    for (const auto& cycle : cycles)
        lasting.push_back(cycle.lastingThreads);
    // Takes the capture windows out, so that a ring still filling does not pass for other growth:
    // 500 MB with 20 in windows and then 510 with 30 both leave 480.
    std::vector<double> besidesWindows;
    for (const auto& cycle : cycles)
        besidesWindows.push_back(cycle.resources.residentMb - cycle.captureWindowsMb);
    return {slopeOf([](const auto& r) { return r.residentMb; }), fittedSlope(besidesWindows), fittedSlope(lasting),
            slopeOf([](const auto& r) { return r.descriptors; })};
}

} // namespace bt6::test
