#include "core/log/Log.h"
#include "dsp/math/Decibels.h"
#include "dsp/math/Levels.h"
#include "import/AudioFileReader.h"
#include "support/Results.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "engine/capture/TrackMatcher.h"
#include "engine/lane/TakeShift.h"
#include "processor/Loadout.h"
#include "processor/RunningInstance.h"
#include "processor/block/BlockRenderer.h"
#include "processor/midi/ClipFolder.h"
#include "processor/midi/LaneClips.h"
#include "processor/toms/TomSplitFitter.h"
#include "processor/transport/HostTimeline.h"
#include "support/MessageLoop.h"
#include "support/PartsWithBleed.h"
#include "support/PrivateHome.h"
#include "support/gui/NoteOns.h"
#include "support/gui/StateBytes.h"

#include <cmath>
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <functional>
#include <future>
#include <iterator>
#include <numeric>
#include <thread>
#include <type_traits>

namespace bt6::test {

namespace {

/// An instance in Drum mode with a set in one lane, which is the one it plays.
struct LaneInstance : RunningInstance {
    /// `frames`: the host's block size.
    LaneInstance(int lane, const std::string& set, int frames = blockSize) : blockFrames(frames)
    {
        host.restoreState(stateOf({laneSetsChunk({{lane, set}}), currentLaneChunk(lane)}));
        host.prepare(rate, std::max(frames, blockSize));
    }

    /// The main output's left channel in `channels`. `beforeTick` is told the frame that each tick begins on.
    Rendered playFromStart(const Signal& input, const std::function<void(std::size_t)>& beforeTick = {})
    {
        host.positionSamples = 0;
        Rendered all{{{}}};
        for (std::size_t at = 0; at + tickFrames <= input.size(); at += tickFrames) {
            if (beforeTick)
                beforeTick(at);
            const auto part = host.play(std::span(input).subspan(at, tickFrames));
            all.channels.front().insert(all.channels.front().end(), part.channels.front().begin(),
                                        part.channels.front().end());
            all.midi.addEvents(part.midi, 0, -1, static_cast<int>(at));
            keepUp();
        }
        stop();
        keepUp();
        return all;
    }

    /// Plays `input` from `from` to `to` on the timeline, `rounds` times over, as a host loop that sends no loop
    /// points. The note-ons are placed where they sound on the timeline: one that comes out in a round's first blocks,
    /// before its start once the latency is taken off, sounds at the end of the round before.
    std::vector<NoteOn> playStretch(const Signal& input, std::size_t from, std::size_t to, int rounds = 1)
    {
        std::vector<NoteOn> notes;
        for (int round = 0; round < rounds; ++round)
            std::ranges::copy(playOn(input, from, to, round > 0), std::back_inserter(notes));
        stop();
        keepUp();
        return notes;
    }

    /// Plays `input` from `from` to `to` on the timeline and leaves the host playing, so that what comes next follows
    /// on as the host moves on from there. `wraps`: the stretch is a loop's later round, and a note-on that sounds
    /// before `from` belongs to the end of the round before.
    std::vector<NoteOn> playOn(const Signal& input, std::size_t from, std::size_t to, bool wraps = false)
    {
        const auto length = static_cast<int>((to - from) / blockFrames * blockFrames);
        std::vector<NoteOn> notes;
        host.positionSamples = static_cast<std::int64_t>(from);
        for (std::size_t at = from; at + blockFrames <= to; at += blockFrames) {
            const auto part = host.play(std::span(input).subspan(at, blockFrames));
            for (auto note : noteOnsOf(part.midi)) {
                note.time += static_cast<int>(at) - host.plugin().getLatencySamples();
                if (wraps && note.time < static_cast<int>(from))
                    note.time += length;
                notes.push_back(note);
            }
            keepUp();
        }
        return notes;
    }

    /// Plays `input` from `from` to `to`, `rounds` times over, as a host loop with those loop points: a block that runs
    /// past `to` goes on from `from`, and the last block may run on into the round after. The note-ons are placed where
    /// they sound on the timeline, as `playStretch` does.
    std::vector<NoteOn> playLoop(const Signal& input, std::size_t from, std::size_t to, int rounds)
    {
        const auto length = static_cast<std::int64_t>(to - from);
        const auto frames = static_cast<std::size_t>(blockFrames);
        Signal looped;
        for (int round = 0; round <= rounds; ++round)
            looped.insert(looped.end(), input.begin() + static_cast<std::ptrdiff_t>(from),
                          input.begin() + static_cast<std::ptrdiff_t>(to));
        looped.resize((static_cast<std::size_t>(rounds * length) + frames - 1) / frames * frames);
        host.looping = true;
        host.loopPoints = {static_cast<std::int64_t>(from), static_cast<std::int64_t>(to)};
        host.positionSamples = static_cast<std::int64_t>(from);
        std::vector<NoteOn> notes;
        for (std::size_t at = 0; at < looped.size(); at += frames) {
            const auto part = host.play(std::span(looped).subspan(at, frames));
            for (auto note : noteOnsOf(part.midi)) {
                const auto played = static_cast<std::int64_t>(at) + note.time - host.plugin().getLatencySamples();
                const auto sounds = static_cast<std::int64_t>(from) + std::max<std::int64_t>(played, 0) % length;
                note.time = static_cast<int>(sounds);
                notes.push_back(note);
            }
            keepUp();
        }
        host.looping = false;
        host.loopPoints.reset();
        stop();
        keepUp();
        return notes;
    }

    /// Plays `input` from `from` to `jumpAt` on the timeline, then jumps to `target` and plays on to `to`, as the user
    /// moves the play head while the host plays. The note-ons are placed where they sound on the timeline: one that
    /// comes out after the jump but sounds, once the latency is taken off, before it belongs before the jump.
    std::vector<NoteOn> playAcrossAJump(const Signal& input, std::size_t from, std::size_t jumpAt, std::size_t target,
                                        std::size_t to)
    {
        const auto before = static_cast<int>((jumpAt - from) / blockSize * blockSize);
        std::vector<NoteOn> notes;
        int played = 0;
        const auto playPart = [&](std::size_t start, std::size_t end) {
            host.positionSamples = static_cast<std::int64_t>(start);
            for (std::size_t at = start; at + blockSize <= end; at += blockSize) {
                const auto part = host.play(std::span(input).subspan(at, blockSize));
                for (auto note : noteOnsOf(part.midi)) {
                    note.time += played - host.plugin().getLatencySamples();
                    note.time += static_cast<int>(note.time < before ? from : target - static_cast<std::size_t>(before));
                    notes.push_back(note);
                }
                played += blockSize;
                keepUp();
            }
        };
        playPart(from, from + static_cast<std::size_t>(before));
        playPart(target, to);
        stop();
        keepUp();
        return notes;
    }

    /// Lets the timer run and waits until the map's background work is done, as it would be between two blocks on a
    /// machine with time to spare: a real-time block never waits for it, so on a busy machine a stroke that the map
    /// has yet to measure plays live, and two plays that should sound alike would differ by how the threads ran.
    void keepUp()
    {
        processor.timerCallback();
        pumpUntil([&] { return !context.map.plans.measuring.laneJobRunning() && context.finishPool.isIdle(); });
    }

    static constexpr std::size_t tickFrames = 3 * blockSize;
    int blockFrames;
};

/// An instance with a snare set in its snare lane. The set's own samples load whole: the plays run many times faster
/// than real time, which on a busy machine can leave the streamer behind a voice that has rung past its loaded head,
/// and the voice then fades out where another play's rings on.
struct SnareInstance : LaneInstance {
    explicit SnareInstance(const std::string& set = {})
        : LaneInstance(core::Lane::Snare,
                       set.empty() ? drums::writeSet(scratchPath("snare.qub"), {.headMs = std::nullopt}) : set)
    {}
};

struct TrackMapTest : testing::Test, SnareInstance {
    const drums::Track track = drums::renderTrack(drums::pulse({}, 6, 0.5, 1.0), rate, 5.0);
};

} // namespace

TEST_F(TrackMapTest, WhatWasPlayedOnceIsPlayedFromTheMapAndCanBeDraggedOut)
{
    EXPECT_FALSE(processor.clips().hasHits());
    EXPECT_EQ(processor.clips().exportLaneMidiClip(core::Lane::Snare), juce::File());

    const auto first = noteOnsOf(playFromStart(track.mix).midi);
    const auto second = noteOnsOf(playFromStart(track.mix).midi);
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(second.size(), 6u) << "no hit is played both live and from the map";
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR(second[i].time, first[i].time, 0.001 * rate);

    const auto clip = processor.clips().exportLaneMidiClip(core::Lane::Snare);
    EXPECT_EQ(clip.getFileName(), "Snare.mid");
    juce::MidiFile file;
    ASSERT_TRUE(file.readFrom(*clip.createInputStream()));
    file.convertTimestampTicksToSeconds();
    std::vector<double> seconds;
    for (const auto* event : *file.getTrack(1))
        if (event->message.isNoteOn())
            seconds.push_back(event->message.getTimeStamp());
    EXPECT_THAT(seconds, testing::Pointwise(testing::DoubleNear(0.005), {1.0, 1.5, 2.0, 2.5, 3.0, 3.5}));

    set("snare.midi.veloff", 20.0f);
    const auto edited = processor.clips().exportLaneMidiClip(core::Lane::Snare);
    ASSERT_TRUE(edited.existsAsFile());
    EXPECT_NE(edited, clip);
    const juce::File ownFolder = edited.getParentDirectory().getParentDirectory();
    EXPECT_EQ(ownFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1) << "only the newest clip stays";

    const auto deadProcess = ownFolder.getSiblingFile("Brontal6 MIDI 99999999");
    deadProcess.createDirectory();
    removeClipsOfEarlierRuns();
    EXPECT_FALSE(deadProcess.exists());
    EXPECT_TRUE(edited.exists());
}

// A take recorded the other way up, played where another was mapped: the lane judges its polarity afresh and chooses
// its samples, as an instance that never heard the first would, so that its first play sounds as that instance's to
// the bit, and so does its second, from the map.
TEST(NewTake, IsReplacedTheWayUpItWasRecorded)
{
    const auto first = drums::renderTrack(drums::snarePart(8, 120.0), RunningInstance::rate).mix;
    auto take = drums::renderTrack(drums::snarePart(8, 126.0, 0.4), RunningInstance::rate,
                                   static_cast<double>(first.size()) / RunningInstance::rate)
                    .mix;
    std::ranges::transform(take, take.begin(), std::negate{});
    const auto noteTimes = [](const auto& played) {
        std::vector<int> times;
        for (const NoteOn& note : noteOnsOf(played.midi))
            times.push_back(note.time);
        return times;
    };
    const auto correlation = [](const Signal& a, const Signal& b) {
        return std::inner_product(a.begin(), a.end(), b.begin(), 0.0) /
               std::sqrt(std::inner_product(a.begin(), a.end(), a.begin(), 0.0) *
                         std::inner_product(b.begin(), b.end(), b.begin(), 0.0));
    };

    SnareInstance swapped, fresh;
    swapped.playFromStart(first);
    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped);
        const auto expected = fresh.playFromStart(take), actual = swapped.playFromStart(take);
        ASSERT_GT(noteOnsOf(expected.midi).size(), 20u);
        EXPECT_EQ(noteTimes(actual), noteTimes(expected));
        EXPECT_GT(correlation(actual.channels.front(), expected.channels.front()), 0.95);
        EXPECT_LT(errorDb(actual.channels.front(), expected.channels.front()), -100.0);
    }

    // The first take, heard again after the flipped one, chooses its first stroke the way up it was recorded.
    SnareInstance freshFirst;
    const auto expected = freshFirst.playFromStart(first), actual = swapped.playFromStart(first);
    EXPECT_EQ(noteTimes(actual), noteTimes(expected));
    EXPECT_LT(errorDb(actual.channels.front(), expected.channels.front()), -100.0);
}

// The phase switch turns the replacement over and moves nothing: set before the take, or while the take plays live or
// from the map, on a take recorded either way up, every stroke plays at the time and level it plays at without it,
// only the other way up, and the lane's notes stay as they were.
TEST(PhaseFlip, TurnsEveryStrokeOverInPlaceLiveAndFromTheMap)
{
    constexpr int rate = RunningInstance::rate;
    const auto notes = drums::pulse({.drum = drums::Drum::Snare, .force = 0.9f}, 8, 0.5);
    constexpr std::size_t switchFrame = 2 * rate + rate / 2; // between two strokes' replacements
    constexpr int plays = 2;
    for (const bool inverted : {false, true}) {
        auto take = drums::renderTrack(notes, rate, 4.5).mix;
        if (inverted)
            std::ranges::transform(take, take.begin(), std::negate{});
        SnareInstance plainInstance;
        std::vector<Rendered> plain;
        for (int play = 0; play < plays; ++play)
            plain.push_back(plainInstance.playFromStart(take));
        const int latency = plainInstance.host.plugin().getLatencySamples();

        for (int switchPlay = 0; switchPlay < plays; ++switchPlay)
            for (const std::size_t switchAt : {std::size_t{0}, switchFrame}) {
                SnareInstance instance;
                for (int play = 0; play < plays; ++play) {
                    SCOPED_TRACE(testing::Message() << (inverted ? "inverted" : "upright") << " take, switched in play "
                                                    << switchPlay << " at " << switchAt << ", play " << play);
                    const auto flippedFrom = play < switchPlay ? take.size() : play == switchPlay ? switchAt : 0;
                    const auto flipped = instance.playFromStart(take, [&](std::size_t at) {
                        instance.set("snare.phase", at >= flippedFrom ? 1.0f : 0.0f);
                    });
                    EXPECT_EQ(noteOnsOf(flipped.midi), noteOnsOf(plain[play].midi));
                    const auto& expected = plain[play].channels.front();
                    const auto& actual = flipped.channels.front();
                    for (const auto& note : notes) {
                        const auto start = static_cast<std::size_t>(std::llround(note.seconds * rate)) + latency - 64;
                        const auto length = std::size_t{rate / 5};
                        auto wanted = Signal(expected.begin() + start, expected.begin() + start + length);
                        ASSERT_GT(peak(wanted), 0.05f) << note.seconds;
                        if (start >= flippedFrom)
                            std::ranges::transform(wanted, wanted.begin(), std::negate{});
                        EXPECT_LT(errorDb(std::span(actual).subspan(start, length), wanted), -60.0) << "stroke at " << note.seconds;
                    }
                }
            }
    }
}

// The mapped take with a dropout in some of its strokes, as a comp's crossfade or a host's glitch leaves: each differs
// from the track for a block or two, so the lane judges the stroke there again, as it would a new take's first. A
// stroke that the map holds is the take's own, though cut short it can match its sample the other way up: the take
// plays as it did, to the bit, either way up it was recorded, a snare part alone or the kick of a beat, at any block
// size.
TEST(PatchedTake, DropoutsAtItsStrokesKeepTheWayUpItPlays)
{
    constexpr int rate = RunningInstance::rate;
    struct Case {
        std::vector<drums::Note> part;
        drums::Drum drum;
        int lane, blockSize;
        std::string set;
    };
    const Case cases[] = {
        {drums::snarePart(8, 120.0), drums::Drum::Snare, core::Lane::Snare, RunningInstance::blockSize, {}},
        {drums::rockBeat(8, 110.0), drums::Drum::Kick, core::Lane::Kick, 64,
         buildPath("Brontal 6.vst3/Contents/Resources/Qub Files/Bass Drums/Starter Kick.qub")},
    };
    for (const Case& each : cases)
        for (const bool inverted : {false, true}) {
            SCOPED_TRACE(testing::Message() << "lane " << each.lane << (inverted ? ", inverted" : ", upright"));
            auto take = drums::renderTrack(each.part, rate).mix;
            if (inverted)
                std::ranges::transform(take, take.begin(), std::negate{});
            LaneInstance instance(each.lane, each.set.empty() ? drums::writeSet(scratchPath("snare.qub")) : each.set);
            instance.host.prepare(rate, each.blockSize);
            instance.playFromStart(take);
            const auto asMapped = instance.playFromStart(take);

            // 30 ms from 10 ms into a loud stroke, far enough apart that the track is heard as itself between them.
            auto touched = take;
            double lastSeconds = -1.0;
            for (const drums::Note& note : each.part) {
                if (note.stroke.drum != each.drum || note.stroke.force < 0.45f || note.seconds < 1.0 ||
                    note.seconds - lastSeconds < 0.7)
                    continue;
                lastSeconds = note.seconds;
                const auto start = static_cast<std::ptrdiff_t>((note.seconds + 0.01) * rate);
                std::fill_n(touched.begin() + start, 3 * rate / 100, 0.0f);
            }
            const auto played = instance.playFromStart(touched);
            EXPECT_EQ(noteOnsOf(played.midi), noteOnsOf(asMapped.midi));
            EXPECT_TRUE(played.channels.front() == asMapped.channels.front());
        }
}

namespace {

/// A snare take with ghost notes played on one of Debian's hydrogen drum kits, the kick and a tom bleeding in 20 dB
/// under it, its peak at -14 dBFS. A stroke's sample is the kit's layer for its level, scaled to it.
struct RecordedSnareKit {
    std::string folder;
    std::vector<std::string> snare, kick, tom;
};

Signal snareTake(const RecordedSnareKit& kit, std::initializer_list<std::pair<double, float>> strokes)
{
    constexpr int rate = RunningInstance::rate;
    const auto layer = [&](const std::vector<std::string>& files, float level) {
        const auto name = files[std::min(files.size() - 1, static_cast<std::size_t>(level * files.size()))];
        const auto take = valueOf(core::readAudioFile("/usr/share/hydrogen/data/drumkits/" + kit.folder + "/" + name));
        const auto interleaved = take.toFloat();
        Signal mono(interleaved.size() / static_cast<std::size_t>(take.channels));
        for (std::size_t i = 0; i < interleaved.size(); ++i)
            mono[i / static_cast<std::size_t>(take.channels)] += interleaved[i];
        const float peak = std::ranges::max(mono, {}, [](float x) { return std::abs(x); });
        for (float& x : mono)
            x /= std::abs(peak);
        return mono;
    };
    Signal take(16 * rate);
    const auto add = [&](const std::vector<std::string>& files, double at, float level) {
        const auto sample = layer(files, level);
        const auto start = static_cast<std::size_t>(at * rate);
        for (std::size_t i = 0; i < sample.size() && start + i < take.size(); ++i)
            take[start + i] += level * sample[i];
    };
    for (const auto& [at, level] : strokes)
        add(kit.snare, at, level);
    constexpr float bleed = 0.1f;
    for (int beat = 0; beat < 14; ++beat)
        add(kit.kick, 0.503 + beat, bleed * 0.9f);
    for (const double at : {0.62, 4.12, 7.62, 11.12})
        add(kit.tom, at, bleed * 0.6f);
    const float peak = std::ranges::max(take, {}, [](float x) { return std::abs(x); });
    for (float& x : take)
        x *= std::pow(10.0f, -14.0f / 20.0f) / std::abs(peak);
    return take;
}

/// The take on the GM kit, backbeats with a ghost note before each.
Signal gmSnareTake()
{
    const auto gm = [](const char* drum) {
        std::vector<std::string> layers;
        for (const char* level : {"Softest", "Soft", "Med", "Hard", "Hardest"})
            layers.push_back(std::string(drum) + "-" + level + ".wav");
        return layers;
    };
    return snareTake(
        {"GMRockKit", gm("Snare"), gm("Kick"), gm("Tom2")},
        {{0.75, 0.247f}, {1, 0.985f},     {1.75, 0.177f}, {2, 0.829f},     {2.75, 0.125f}, {3, 0.767f},    {3.75, 0.152f},
         {4, 0.961f},    {4.75, 0.191f},  {5, 0.915f},    {5.75, 0.222f},  {6, 0.982f},    {6.75, 0.201f}, {7, 0.786f},
         {7.75, 0.222f}, {8, 0.974f},     {9, 0.759f},    {9.75, 0.141f},  {10, 1.0f},     {10.75, 0.152f}, {11, 0.839f},
         {11.75, 0.233f}, {12, 0.909f},   {12.75, 0.185f}, {13, 0.77f},    {13.75, 0.15f}, {14, 0.76f}});
}

/// The take on a close-miked acoustic kit, 26 strokes.
Signal colomboSnareTake()
{
    return snareTake(
        {"ColomboAcousticDrumkit",
         {"snare-opaque-normal-mic-normal_shot2.flac", "snare-opaque-normal-mic-normal_shot3.flac",
          "snare-opaque-2mics_normal-shot1.flac"},
         {"bassdrum-4mics-br-stereo-soft2.flac", "bassdrum-4mics-br-stereo-soft4.flac",
          "bassdrum-4mics-br-stereo-normal3.flac"},
         {"tom-mid-1.flac"}},
        {{0.75, 0.219f}, {1, 0.97f},     {2, 0.81f},     {3, 0.924f},     {3.75, 0.147f}, {4, 0.797f},    {4.75, 0.209f},
         {5, 0.828f},    {5.75, 0.131f}, {6, 0.968f},    {6.75, 0.222f},  {7, 0.902f},    {7.75, 0.145f}, {8, 0.986f},
         {8.75, 0.188f}, {9, 0.78f},     {9.75, 0.211f}, {10, 0.972f},    {10.75, 0.223f}, {11, 0.965f},  {11.75, 0.221f},
         {12, 0.823f},   {12.75, 0.145f}, {13, 0.752f},  {13.75, 0.218f}, {14, 0.976f}});
}

std::string starterSnare()
{
    return buildPath("Brontal 6.vst3/Contents/Resources/Qub Files/Snare Drums/Starter Snare.qub");
}

/// Bounces the take from the top as a host does the moment its last bounce ended: the transport stands for a block and
/// plays again, and the message thread comes round only once the render waits for it.
Rendered bounceRightAway(LaneInstance& instance, const Signal& take, int blockSize)
{
    auto& host = instance.host;
    const auto& counts = instance.processor.renderer().mapWaiter.counts();
    const auto waitsBegun = [&] { return counts.playbackEndWaits.load() + counts.waits.load(); };
    const auto before = waitsBegun();
    auto rendering = std::async(std::launch::async, [&] {
        host.playing = false;
        host.play(Signal(static_cast<std::size_t>(blockSize)));
        host.playing = true;
        host.positionSamples = 0;
        return host.play(take);
    });
    const auto done = [&] { return rendering.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    while (!done() && waitsBegun() == before)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pumpUntil(done);
    return rendering.get();
}

} // namespace

// A host bounces the mapped take again the moment the bounce before has ended, before its message thread has come
// round: the new bounce waits for the map to take in the one before, so that it plays from the map, to the bit as
// that one sounded, at any block size.
TEST(BouncedTake, SoundsTheSameRightAfterTheBounceBefore)
{
    const auto take = gmSnareTake();
    for (const int blockSize : {512, 2048}) {
        SCOPED_TRACE(blockSize);
        SnareInstance instance(starterSnare());
        instance.host.prepare(RunningInstance::rate, blockSize, true);
        const auto first = bounceRightAway(instance, take, blockSize);
        const auto notes = noteOnsOf(first.midi);
        ASSERT_GT(notes.size(), 20u);
        for (int again = 0; again < 2; ++again) {
            const auto next = bounceRightAway(instance, take, blockSize);
            EXPECT_EQ(noteOnsOf(next.midi), notes) << "bounce " << again + 2;
            EXPECT_TRUE(next.channels.front() == first.channels.front()) << "bounce " << again + 2;
        }
    }
}

// Another take's quiet stretches can sign alike by chance between two spans that tell it apart. What the lanes heard
// there is mapped in place of the old take's hits: from the second play on, the new take plays as in an instance that
// never heard the old one.
TEST(NewTake, IsMappedAsItWasHeardBetweenTheSpansThatToldItApart)
{
    const auto colombo = colomboSnareTake();
    const auto take = gmSnareTake();
    const auto set = starterSnare();

    SnareInstance swapped(set), fresh(set);
    ASSERT_GT(noteOnsOf(swapped.playFromStart(colombo).midi).size(), 20u);
    fresh.playFromStart(take);
    swapped.playFromStart(take);
    const auto expected = fresh.playFromStart(take), actual = swapped.playFromStart(take);
    const auto freshNotes = noteOnsOf(expected.midi);
    ASSERT_GT(freshNotes.size(), 20u);
    const auto times = [](const std::vector<NoteOn>& notes) {
        std::vector<int> all;
        for (const NoteOn& note : notes)
            all.push_back(note.time);
        return all;
    };
    EXPECT_EQ(times(noteOnsOf(actual.midi)), times(freshNotes));
    EXPECT_LT(errorDb(actual.channels.front(), expected.channels.front()), -100.0);
}

// A host loop set a little after a backbeat, as on a bar line that the drummer played early, brings the snare's ring in
// after the loop's quiet end at every wrap. The wires make the ring go on as unevenly as a stroke's touch, so the lane
// may play a note at the loop's start; but the map keeps none there, and a straight play afterwards plays the take's
// strokes where a fresh instance plays them, the backbeat the loop started after too. The loop's other strokes play on
// every pass, and a loop that starts on the backbeat's first touch plays it from the second pass.
TEST(SnareTake, AHostLoopThatStartsInTheRingOfABackbeatMapsNothingAtItsStart)
{
    constexpr double rate = RunningInstance::rate;
    const auto set = starterSnare();
    const auto timesOf = [](const std::vector<NoteOn>& notes) {
        std::vector<double> times;
        for (const NoteOn& note : notes)
            times.push_back(note.time);
        return times;
    };
    const auto near = testing::DoubleNear(0.002 * rate);
    const auto end = static_cast<std::size_t>(5.2 * rate);
    for (const auto& take : {gmSnareTake(), colomboSnareTake()}) {
        SnareInstance fresh(set);
        const auto strokes = timesOf(noteOnsOf(fresh.playFromStart(take).midi));
        ASSERT_GT(strokes.size(), 20u);
        const auto latency = static_cast<double>(fresh.host.plugin().getLatencySamples());
        auto touch = static_cast<std::size_t>(4.0 * rate);
        while (std::abs(take[touch]) < 0.002f)
            ++touch;
        bool saysItLoops = false;
        for (const double afterMs : {0.0, 5.0, 10.0, 15.0, 20.0, 30.0, 50.0, 90.0, 150.0}) {
            saysItLoops = !saysItLoops;
            SCOPED_TRACE(testing::Message() << afterMs << " ms after the backbeat's first touch"
                                            << (saysItLoops ? ", a host that says it loops" : ""));
            const auto from = static_cast<double>(touch) + afterMs * 0.001 * rate;
            // The loop's strokes, on the timeline: the backbeat only if the loop starts on its first touch.
            std::vector<double> loopStrokes;
            for (const double stroke : strokes)
                if (const double at = stroke - latency; at >= from - 0.002 * rate &&
                                                        at < static_cast<double>(end) - 0.1 * rate &&
                                                        (afterMs == 0.0 || at > from + 0.002 * rate))
                    loopStrokes.push_back(at);
            ASSERT_GE(loopStrokes.size(), 2u);
            SnareInstance instance(set);
            instance.host.looping = saysItLoops;
            const auto notes = timesOf(instance.playStretch(take, static_cast<std::size_t>(from), end, 3));
            // From the loop's first stroke on, which the first pass plays once the lane has heard a stroke of its own;
            // a note at a later pass's start is the lane's to play where the loop starts in the ring. One that sounds
            // just before it is placed at the end of the pass before.
            const auto length = static_cast<double>((end - static_cast<std::size_t>(from)) / SnareInstance::blockSize *
                                                    SnareInstance::blockSize);
            const auto atLoopStart = [&](double at) {
                return std::abs(at - from) < 0.002 * rate || std::abs(at - from - length) < 0.002 * rate;
            };
            std::vector<double> played;
            const auto firstStroke = static_cast<double>(loopStrokes[afterMs == 0.0 ? 1 : 0]);
            for (auto note =
                     std::ranges::find_if(notes, [&](double at) { return std::abs(at - firstStroke) < 0.002 * rate; });
                 note != notes.end(); ++note)
                if (afterMs == 0.0 || !atLoopStart(*note))
                    played.push_back(*note);
            std::vector<double> expected;
            for (int pass = 0; pass < 3; ++pass)
                expected.insert(expected.end(), loopStrokes.begin() + (pass == 0 && afterMs == 0.0 ? 1 : 0),
                                loopStrokes.end());
            EXPECT_THAT(played, testing::Pointwise(near, expected)) << testing::PrintToString(notes);
            instance.host.looping = false;
            const auto straight = timesOf(noteOnsOf(instance.playFromStart(take).midi));
            EXPECT_THAT(straight, testing::Pointwise(near, strokes)) << testing::PrintToString(straight);
        }
    }
}

namespace {

// A beat played on one of Debian's hydrogen kits: a kick and a snare in turn on the quarters, a closed hi-hat on the
// eighths, from `firstSeconds` on. The seed chooses each stroke's level, and how far it lies off the beat, up to
// `jitterMs` either way.
Signal hydrogenBeat(double firstSeconds, std::uint32_t seed, double eighthSeconds = 0.25, double jitterMs = 0.0)
{
    constexpr int rate = RunningInstance::rate;
    const auto sample = [](const std::string& name) {
        const auto take = valueOf(core::readAudioFile("/usr/share/hydrogen/data/drumkits/GMRockKit/" + name));
        const auto interleaved = take.toFloat();
        Signal mono(interleaved.size() / static_cast<std::size_t>(take.channels));
        for (std::size_t i = 0; i < interleaved.size(); ++i)
            mono[i / static_cast<std::size_t>(take.channels)] += interleaved[i] * 0.5f;
        return mono;
    };
    const Signal kick = sample("Kick-Med.wav"), snare = sample("Snare-Med.wav"), hat = sample("HatClosed-Soft.wav");
    Signal beat(8 * rate);
    std::uint32_t state = seed;
    const auto add = [&](const Signal& drum, double at) {
        state = state * 1664525u + 1013904223u;
        const float level = 0.5f + 0.5f * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        const double pushed = at + jitterMs / 1000.0 * (static_cast<float>(state & 0xff) / 127.5f - 1.0f);
        const auto start = static_cast<std::size_t>(pushed * rate);
        for (std::size_t i = 0; i < drum.size() && start + i < beat.size(); ++i)
            beat[start + i] += level * drum[i];
    };
    for (int eighth = 0; firstSeconds + eighth * eighthSeconds < 7.5; ++eighth) {
        const double at = firstSeconds + eighth * eighthSeconds;
        add(hat, at);
        if (eighth % 2 == 0)
            add(eighth % 4 == 0 ? kick : snare, at);
    }
    return beat;
}

} // namespace

// Another take of the part passes for the analysed one here and there by chance, block by block. Once it has been
// told apart, the input is heard as other audio to its end, so that the lanes play what they hear throughout.
TEST(NewTake, IsHeardAsOtherAudioThroughStretchesThatPassForTheMappedOne)
{
    constexpr int rate = RunningInstance::rate, frames = engine::fingerprintFrames;
    // The same beat a little faster, with its strokes at other levels.
    const auto mapped = hydrogenBeat(0.5, 1), take = hydrogenBeat(0.5, 2, 0.24);
    auto rings = std::make_unique<engine::CaptureRings>();
    engine::TrackMatcher matcher(*rings);
    map::TriggerPlan plan;
    plan.analysedRanges[0] = {{0, std::ssize(mapped)}};
    for (std::int64_t at = 0; at + frames <= std::ssize(mapped); at += frames)
        matcher.write(engine::ConstStereoSpan(mapped.data() + at, mapped.data() + at, frames), at, rate, nullptr);
    rings->fingerprints.drain([&](const auto& block) { plan.fingerprintBlocks.push_back(block.fingerprint); });
    matcher.reset();

    std::vector<std::int64_t> heardAsTrack;
    bool told = false;
    for (std::int64_t at = 0; at + frames <= std::ssize(take); at += frames) {
        matcher.write(engine::ConstStereoSpan(take.data() + at, take.data() + at, frames), at, rate, &plan);
        told |= matcher.hearsOtherAudio();
        if (told && !matcher.hearsOtherAudio())
            heardAsTrack.push_back(at);
    }
    EXPECT_TRUE(told);
    EXPECT_EQ(heardAsTrack, std::vector<std::int64_t>{});

    // The same take with two seconds of the other spliced in: the span reaches back to the splice over the blocks that
    // passed for the track by chance before three differed in a row.
    auto spliced = mapped;
    constexpr std::int64_t spliceAt = 90000, spliceEnd = spliceAt + 2 * rate;
    std::copy(take.begin() + spliceAt, take.begin() + spliceEnd, spliced.begin() + spliceAt);
    matcher.reset();
    rings->mismatches.clear();
    for (std::int64_t at = 0; at + frames <= std::ssize(spliced); at += frames)
        matcher.write(engine::ConstStereoSpan(spliced.data() + at, spliced.data() + at, frames), at, rate, &plan);
    matcher.reset();
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    rings->mismatches.drain([&](const auto& span) { spans.emplace_back(span.start, span.end); });
    ASSERT_FALSE(spans.empty());
    EXPECT_LE(std::abs(spans.front().first - spliceAt), frames) << spans.front().first;
    EXPECT_GE(spans.back().second, spliceEnd - frames) << spans.back().second;

    // The track itself, after five blocks of silence in it, is the track again once five blocks sign alike.
    auto patched = mapped;
    std::fill_n(patched.begin() + 40 * frames, 5 * frames, 0.0f);
    matcher.reset();
    std::vector<std::int64_t> other;
    for (std::int64_t at = 0; at + frames <= std::ssize(patched); at += frames) {
        matcher.write(engine::ConstStereoSpan(patched.data() + at, patched.data() + at, frames), at, rate, &plan);
        if (matcher.hearsOtherAudio())
            other.push_back(at / frames);
    }
    EXPECT_EQ(other, (std::vector<std::int64_t>{42, 43, 44, 45, 46, 47, 48}));
}

// A user's clip gain or a fader before the insert brings the mapped take in louder than it was analysed, as the track
// still. A short patch of another take in it is other audio no further than at the take's own gain, so the hits and
// edits after it stay.
TEST(NewTake, PatchInTheMappedTakeAtAnotherGainEndsAsAtItsOwn)
{
    constexpr int rate = RunningInstance::rate, frames = engine::fingerprintFrames;
    const auto mapped = hydrogenBeat(0.5, 1), take = hydrogenBeat(0.5, 2, 0.24);
    auto rings = std::make_unique<engine::CaptureRings>();
    engine::TrackMatcher matcher(*rings);
    map::TriggerPlan plan;
    plan.analysedRanges[0] = {{0, std::ssize(mapped)}};
    for (std::int64_t at = 0; at + frames <= std::ssize(mapped); at += frames)
        matcher.write(engine::ConstStereoSpan(mapped.data() + at, mapped.data() + at, frames), at, rate, nullptr);
    rings->fingerprints.drain([&](const auto& block) { plan.fingerprintBlocks.push_back(block.fingerprint); });

    constexpr std::int64_t patchAt = 3 * rate, patchEnd = patchAt + rate / 2;
    const auto spansAt = [&](float gainDb) {
        auto played = mapped;
        std::copy(take.begin() + patchAt, take.begin() + patchEnd, played.begin() + patchAt);
        for (auto& sample : played)
            sample *= std::pow(10.0f, gainDb / 20.0f);
        matcher.reset();
        rings->mismatches.clear();
        for (std::int64_t at = 0; at + frames <= std::ssize(played); at += frames)
            matcher.write(engine::ConstStereoSpan(played.data() + at, played.data() + at, frames), at, rate, &plan);
        EXPECT_FALSE(matcher.hearsOtherAudio()) << gainDb;
        matcher.reset();
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;
        rings->mismatches.drain([&](const auto& span) { spans.emplace_back(span.start, span.end); });
        return spans;
    };
    const auto own = spansAt(0.0f);
    ASSERT_FALSE(own.empty());
    EXPECT_LE(std::abs(own.front().first - patchAt), frames) << own.front().first;
    EXPECT_LE(own.back().second, patchEnd + 2 * frames) << own.back().second;
    for (const float gainDb : {2.0f, 6.0f})
        EXPECT_EQ(spansAt(gainDb), own) << gainDb;
}

// The user moves the fader while a patch of another take plays in the mapped one, and stops playback a second after
// it, or plays on. The mapped take after the patch is heard as itself, at its new gain, as soon as it would be at its
// own: none of it is marked as other audio, and the map plays its hits and the user's edits there again as early.
TEST(NewTake, PatchWhileTheFaderMovesEndsAsAtTheTakesOwnGain)
{
    constexpr int rate = RunningInstance::rate, frames = engine::fingerprintFrames;
    const auto mapped = hydrogenBeat(0.5, 1), take = hydrogenBeat(0.5, 2, 0.24);
    auto rings = std::make_unique<engine::CaptureRings>();
    engine::TrackMatcher matcher(*rings);
    map::TriggerPlan plan;
    plan.analysedRanges[0] = {{0, std::ssize(mapped)}};
    for (std::int64_t at = 0; at + frames <= std::ssize(mapped); at += frames)
        matcher.write(engine::ConstStereoSpan(mapped.data() + at, mapped.data() + at, frames), at, rate, nullptr);
    rings->fingerprints.drain([&](const auto& block) { plan.fingerprintBlocks.push_back(block.fingerprint); });

    struct Heard {
        std::vector<std::pair<std::int64_t, std::int64_t>> spans;
        std::int64_t otherAudioUntil = 0;
    };
    constexpr std::int64_t patchAt = 3 * rate;
    const auto play = [&](std::int64_t patchEnd, float gainDb, std::int64_t stopAt) {
        auto played = mapped;
        std::copy(take.begin() + patchAt, take.begin() + patchEnd, played.begin() + patchAt);
        const float gain = std::pow(10.0f, gainDb / 20.0f);
        std::for_each(played.begin() + patchAt + rate / 4, played.end(), [gain](float& sample) { sample *= gain; });
        matcher.reset();
        rings->mismatches.clear();
        Heard heard;
        for (std::int64_t at = 0; at + frames <= stopAt; at += frames) {
            matcher.write(engine::ConstStereoSpan(played.data() + at, played.data() + at, frames), at, rate, &plan);
            if (matcher.hearsOtherAudio())
                heard.otherAudioUntil = at + frames;
        }
        matcher.reset();
        rings->mismatches.drain([&](const auto& span) { heard.spans.emplace_back(span.start, span.end); });
        return heard;
    };
    for (const std::int64_t patchEnd : {patchAt + rate / 2, patchAt + 2 * rate}) {
        const auto own = play(patchEnd, 0.0f, std::ssize(mapped));
        ASSERT_FALSE(own.spans.empty()) << patchEnd;
        ASSERT_LE(own.spans.back().second, patchEnd + 2 * frames) << patchEnd;
        for (const float gainDb : {0.0f, 4.0f, -5.0f}) {
            SCOPED_TRACE(testing::Message() << "patch to " << patchEnd << ", fader " << gainDb << " dB");
            const auto moved = play(patchEnd, gainDb, std::ssize(mapped));
            EXPECT_EQ(moved.spans, own.spans);
            EXPECT_LE(moved.otherAudioUntil, own.otherAudioUntil + frames);
            const auto stopped = play(patchEnd, gainDb, patchEnd + rate);
            ASSERT_FALSE(stopped.spans.empty());
            EXPECT_LE(stopped.spans.back().second, patchEnd + 2 * frames);
        }
    }
}

// Another drummer's pass at the part, at its tempo and on the same kit, is patched in for six seconds, with the fader
// where it was or 4 dB down: its strokes lie louder or softer than the mapped take's by chance, so that its blocks sign
// alike with the track's at one stroke's gain or another now and then. It is heard as other audio through the patch,
// and where playback stops within it, what it played is marked as other audio.
TEST(NewTake, PassOfAnotherDrummerIsHeardAsOtherAudioThroughAPatch)
{
    constexpr int rate = RunningInstance::rate, frames = engine::fingerprintFrames;
    const auto mapped = hydrogenBeat(0.5, 1);
    auto rings = std::make_unique<engine::CaptureRings>();
    engine::TrackMatcher matcher(*rings);
    map::TriggerPlan plan;
    plan.analysedRanges[0] = {{0, std::ssize(mapped)}};
    for (std::int64_t at = 0; at + frames <= std::ssize(mapped); at += frames)
        matcher.write(engine::ConstStereoSpan(mapped.data() + at, mapped.data() + at, frames), at, rate, nullptr);
    rings->fingerprints.drain([&](const auto& block) { plan.fingerprintBlocks.push_back(block.fingerprint); });

    constexpr std::int64_t patchAt = rate, patchEnd = 7 * rate, stopAt = 4 * rate;
    for (const std::uint32_t seed : {5u, 7u})
        for (const float gainDb : {0.0f, -4.0f}) {
            SCOPED_TRACE(testing::Message() << "drummer " << seed << ", fader " << gainDb << " dB");
            const auto other = hydrogenBeat(0.5, seed, 0.25, 8.0);
            auto played = mapped;
            std::copy(other.begin() + patchAt, other.begin() + patchEnd, played.begin() + patchAt);
            for (auto& sample : played)
                sample *= std::pow(10.0f, gainDb / 20.0f);

            matcher.reset();
            std::int64_t heardAsOther = 0;
            for (std::int64_t at = 0; at + frames <= std::ssize(played); at += frames) {
                matcher.write(engine::ConstStereoSpan(played.data() + at, played.data() + at, frames), at, rate, &plan);
                heardAsOther += at >= patchAt && at + frames <= patchEnd && matcher.hearsOtherAudio();
            }
            EXPECT_GE(heardAsOther * frames, 5 * (patchEnd - patchAt) / 6);

            matcher.reset();
            rings->mismatches.clear();
            for (std::int64_t at = 0; at + frames <= stopAt; at += frames)
                matcher.write(engine::ConstStereoSpan(played.data() + at, played.data() + at, frames), at, rate, &plan);
            matcher.reset();
            std::int64_t marked = 0;
            rings->mismatches.drain([&](const auto& span) { marked += span.end - std::max(span.start, patchAt); });
            EXPECT_GE(marked, 5 * (stopAt - patchAt) / 6);
        }
}

// A comp of two sessions: a take recorded through a converter that adds an offset, then one recorded without. The
// second gives the notes that it gives after a take without the offset, from its second stroke on.
TEST(NewTake, RecordedWithoutAnOffsetAfterOneWithItGivesItsOwnNotes)
{
    const auto take = drums::renderTrack(drums::snarePart(4, 120.0), RunningInstance::rate).mix;
    const auto notesOfSecond = [&](float firstOffset) {
        SnareInstance instance;
        auto played = take;
        for (float& sample : played)
            sample += firstOffset;
        played.insert(played.end(), take.begin(), take.end());
        played.resize(played.size() / SnareInstance::tickFrames * SnareInstance::tickFrames);
        std::vector<NoteOn> second;
        for (const auto& note : noteOnsOf(instance.playFromStart(played).midi))
            if (note.time >= std::ssize(take))
                second.push_back(note);
        return second;
    };
    const auto clean = notesOfSecond(0.0f);
    ASSERT_GT(clean.size(), 10u);
    const auto afterOffset = notesOfSecond(0.01f);
    ASSERT_EQ(afterOffset.size(), clean.size());
    // The first stroke comes before the second take has rested long enough to tell; what is left of the level within
    // the noise floor may move a crossing by a sample.
    for (std::size_t i = 1; i < clean.size(); ++i) {
        EXPECT_NEAR(afterOffset[i].time, clean[i].time, 2) << "note " << i;
        EXPECT_EQ(afterOffset[i].velocity, clean[i].velocity) << "note " << i << " at " << clean[i].time;
    }
}

// A user nudges the mapped take for phase, or drags in an alternate take that lines up with it: the replacement moves
// with the audio, from the hits that tell it has moved on. Played as it was mapped again, the take plays from the map
// as before, to the bit. A take moved by 30 ms, as to follow a drummer's push, is followed as well, though none of its
// live hits lies near enough to a mapped one to be matched with it.
TEST(NudgedTake, IsReplacedWhereItIsHeard)
{
    const auto take = drums::renderTrack(drums::snarePart(8, 120.0), RunningInstance::rate).mix;
    SnareInstance mappedOnly, nudged;
    mappedOnly.playFromStart(take);
    const auto asMapped = mappedOnly.playFromStart(take);
    const auto notes = noteOnsOf(asMapped.midi);
    ASSERT_GT(notes.size(), 20u);

    nudged.playFromStart(take);
    const auto playsWhereHeard = [&](int shift) {
        SCOPED_TRACE(shift);
        Signal moved(take.size());
        for (std::size_t i = 0; i < take.size(); ++i)
            if (const auto from = static_cast<std::ptrdiff_t>(i) - shift; from >= 0 && from < std::ssize(take))
                moved[i] = take[static_cast<std::size_t>(from)];
        const auto heard = noteOnsOf(nudged.playFromStart(moved).midi);
        ASSERT_EQ(heard.size(), notes.size()) << "no hit is played both from the map and live, none is lost";
        // The first hits are played before the lane can tell that the take has moved.
        constexpr std::size_t hitsBeforeTold = 2;
        for (std::size_t i = hitsBeforeTold; i < heard.size(); ++i)
            EXPECT_NEAR(heard[i].time, notes[i].time + shift, 2) << "note " << i;
    };
    for (const int shift : {44, 220, -220})
        playsWhereHeard(shift);
    EXPECT_EQ(noteOnsOf(nudged.playFromStart(take).midi), notes);

    for (const int shift : {1323, -1323})
        playsWhereHeard(shift);
}

// A take mapped where it lay nudged 30 ms late, then played where it was recorded: most of it differs from the mapped
// one, but a stroke on its own may pass for it, with the decays around it, between two stretches that differ. Once
// that play has stopped, every stroke plays where the take has it, as it does from the state saved after.
TEST(NudgedTake, IsMappedWhereItIsOnceItWasPlayedThere)
{
    auto beat = drums::rockBeat(16, 100.0);
    std::erase_if(beat, [](const drums::Note& note) { return note.stroke.drum != drums::Drum::Kick; });
    auto take = drums::renderTrack(beat, RunningInstance::rate).mix;
    const float gain = 0.2f / peak(take);
    std::ranges::for_each(take, [gain](float& sample) { sample *= gain; });
    constexpr std::size_t shift = 1323;
    Signal nudged(shift, 0.0f);
    nudged.insert(nudged.end(), take.begin(), take.end() - shift);

    const auto kick = drums::writeSet(scratchPath("kick.qub"), {.drum = drums::Drum::Kick});
    LaneInstance fresh(core::Lane::Kick, kick), moved(core::Lane::Kick, kick), restored(core::Lane::Kick, kick);
    const auto expected = noteOnsOf(fresh.playFromStart(take).midi);
    ASSERT_GT(expected.size(), 40u);
    moved.playFromStart(nudged);
    moved.playFromStart(take);
    const auto playsWhereItIs = [&](LaneInstance& instance) {
        const auto played = noteOnsOf(instance.playFromStart(take).midi);
        ASSERT_EQ(played.size(), expected.size());
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(played[i].time, expected[i].time, 88) << "note " << i;
    };
    playsWhereItIs(moved);
    restored.host.restoreState(moved.host.saveState());
    playsWhereItIs(restored);
}

// The user edits a stroke's velocity and moves another by hand, and then nudges the take by 5 ms and by 30 ms: the other
// strokes follow the take, and the two edited ones sound as the user left them.
TEST(NudgedTake, KeepsTheUsersEdits)
{
    const auto take = drums::renderTrack(drums::snarePart(8, 120.0), RunningInstance::rate).mix;
    SnareInstance instance;
    instance.playFromStart(take);
    const auto mapped = noteOnsOf(instance.playFromStart(take).midi);
    ASSERT_GT(mapped.size(), 20u);
    constexpr std::size_t softened = 12, movedByHand = 16;
    {
        const juce::ScopedLock lock(instance.context.stateLock);
        const auto hits = instance.context.map.store.trackMap.hitsIn(core::Lane::Snare);
        ASSERT_EQ(hits.size(), mapped.size());
        instance.context.map.edits.velocityHitEdit(core::Lane::Snare, hits[softened].position, 0.2f);
        instance.context.map.edits.moveHitEdit(core::Lane::Snare, hits[movedByHand].position, 2000);
    }
    const auto edited = noteOnsOf(instance.playFromStart(take).midi);
    ASSERT_EQ(edited.size(), mapped.size());
    ASSERT_LT(edited[softened].velocity, mapped[softened].velocity);
    ASSERT_EQ(edited[movedByHand].time, mapped[movedByHand].time + 2000);

    for (const int shift : {220, 1323}) {
        SCOPED_TRACE(shift);
        Signal nudged(take.size());
        std::copy(take.begin(), take.end() - shift, nudged.begin() + shift);
        const auto heard = noteOnsOf(instance.playFromStart(nudged).midi);
        ASSERT_EQ(heard.size(), edited.size());
        for (std::size_t i = 2; i < heard.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "note " << i);
            if (i == softened || i == movedByHand)
                EXPECT_EQ(heard[i], edited[i]);
            else
                EXPECT_NEAR(heard[i].time, edited[i].time + shift, 2);
        }
    }
}

// The user loops the first seconds of a nudged take, as to set a replacement's phase by ear. Each pass plays the
// strokes where they are heard, as the passes before it did: a stroke that one pass played live, or from the map, is
// due again in the next.
TEST(NudgedTake, IsFollowedOnEveryPassOfALoop)
{
    const auto take = drums::renderTrack(drums::snarePart(8, 120.0), RunningInstance::rate).mix;
    SnareInstance instance;
    instance.playFromStart(take);
    const auto mapped = noteOnsOf(instance.playFromStart(take).midi);
    ASSERT_GT(mapped.size(), 4u);
    instance.host.looping = true;
    constexpr std::size_t tick = SnareInstance::tickFrames;
    // A live onset lies as near the stroke as a take is told to be in place.
    const int near = static_cast<int>(std::lround(engine::TakeShift::toleranceMs * RunningInstance::rate / 1000.0));
    for (const int shift : {220, 1323}) {
        for (const std::size_t seconds : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "nudged by " << shift << ", a loop of " << seconds << " s");
            const std::size_t loop = seconds * RunningInstance::rate / tick * tick;
            Signal nudged(take.size());
            std::copy(take.begin(), take.end() - shift, nudged.begin() + shift);
            const auto whereHeard = [&](const NoteOn& note) {
                return std::ranges::any_of(mapped, [&](const NoteOn& stroke) {
                    return std::abs(note.time - (stroke.time + shift)) <= near;
                });
            };
            std::vector<std::vector<int>> passes;
            for (int pass = 0; pass < 4; ++pass) {
                instance.host.positionSamples = 0;
                juce::MidiBuffer midi;
                for (std::size_t at = 0; at + tick <= loop; at += tick) {
                    midi.addEvents(instance.host.play(std::span(nudged).subspan(at, tick)).midi, 0, -1,
                                   static_cast<int>(at));
                    instance.processor.timerCallback();
                }
                std::vector<int> followed;
                for (const auto& note : noteOnsOf(midi)) {
                    EXPECT_TRUE(pass < 2 || whereHeard(note)) << "pass " << pass << ": " << note;
                    if (whereHeard(note))
                        followed.push_back(note.time);
                }
                passes.push_back(followed);
            }
            instance.stop();
            ASSERT_FALSE(passes[2].empty()) << "the loop's first stroke is followed";
            for (std::size_t pass = 1; pass < passes.size(); ++pass)
                for (const int time : passes[pass - 1])
                    EXPECT_TRUE(std::ranges::any_of(passes[pass],
                                                    [&](int again) { return std::abs(again - time) <= near; }))
                        << "pass " << pass << " loses the stroke at " << time;
        }
    }
}

// The user softens a stroke soon after a patch of another take in the mapped one, and moves the fader while the patch
// plays. The stroke sounds as the user left it where the take plays on past a short patch, and where playback stops
// a second after a long one and the take is played again.
TEST(PatchedTake, KeepsTheUsersEditsAfterThePatchWhateverTheFader)
{
    constexpr int rate = RunningInstance::rate;
    const auto take = drums::renderTrack(drums::snarePart(8, 120.0), rate).mix;
    const auto other = drums::renderTrack(drums::snarePart(8, 100.0), rate).mix;
    SnareInstance instance;
    instance.playFromStart(take);
    const auto mapped = noteOnsOf(instance.playFromStart(take).midi);
    // The loudest stroke between 7.5 and 8 s.
    auto softened = mapped.end();
    for (auto note = mapped.begin(); note != mapped.end(); ++note)
        if (note->time > 15 * rate / 2 && note->time < 8 * rate &&
            (softened == mapped.end() || note->velocity > softened->velocity))
            softened = note;
    ASSERT_NE(softened, mapped.end());
    const auto index = static_cast<std::size_t>(softened - mapped.begin());
    {
        const juce::ScopedLock lock(instance.context.stateLock);
        const auto hits = instance.context.map.store.trackMap.hitsIn(core::Lane::Snare);
        ASSERT_EQ(hits.size(), mapped.size());
        instance.context.map.edits.velocityHitEdit(core::Lane::Snare, hits[index].position, 0.2f);
    }
    const auto edited = noteOnsOf(instance.playFromStart(take).midi).at(index);
    ASSERT_LT(edited.velocity, softened->velocity);

    const auto patchEnd = static_cast<std::size_t>(edited.time - 3 * rate / 5);
    const auto patched = [&](std::size_t patchFrames) {
        auto played = take;
        const auto patchAt = patchEnd - patchFrames;
        std::copy(other.begin() + patchAt, other.begin() + patchEnd, played.begin() + patchAt);
        const float gain = std::pow(10.0f, 4.0f / 20.0f);
        std::for_each(played.begin() + patchAt + patchFrames / 2, played.end(),
                      [gain](float& sample) { sample *= gain; });
        return played;
    };
    const auto heardAt = [&](const Signal& input) {
        const auto notes = noteOnsOf(instance.playFromStart(input).midi);
        const auto near =
            std::ranges::find_if(notes, [&](const NoteOn& note) { return std::abs(note.time - edited.time) <= 2; });
        return near == notes.end() ? NoteOn{} : *near;
    };
    EXPECT_EQ(heardAt(patched(rate / 4)), edited) << "played on past a short patch";
    const auto longPatch = patched(2 * rate);
    instance.playFromStart(Signal(longPatch.begin(), longPatch.begin() + static_cast<std::ptrdiff_t>(patchEnd + rate)));
    EXPECT_EQ(heardAt(longPatch), edited) << "stopped a second after a long patch, played again";
}

// A quieter take, patched for two seconds with another take and played on at a raised fader that keeps it under full
// scale; playback stops a second after the patch and the take is played again. The patch's strokes are heard louder
// than the take was mapped at, and every one of the take's strokes after the patch, its ghost strokes too, still plays,
// also once the state is saved and restored.
TEST(PatchedTake, KeepsTheTakesSoftStrokesAfterAPatchAtARaisedFader)
{
    constexpr int rate = RunningInstance::rate;
    struct Case {
        float takeDb, faderDb;
    };
    const auto playsOn = [&](const Case level) {
        auto take = drums::renderTrack(drums::snarePart(8, 120.0), rate).mix;
        auto other = drums::renderTrack(drums::snarePart(8, 100.0), rate).mix;
        const float peak = std::ranges::max(take, {}, [](float sample) { return std::abs(sample); });
        const float scale = std::pow(10.0f, level.takeDb / 20.0f) / std::abs(peak);
        for (auto* signal : {&take, &other})
            std::ranges::for_each(*signal, [scale](float& sample) { sample *= scale; });
        SnareInstance instance;
        instance.playFromStart(take);
        const auto mapped = noteOnsOf(instance.playFromStart(take).midi);

        const std::size_t patchEnd = 7 * rate, patchFrames = 2 * rate;
        auto played = take;
        std::copy(other.begin() + patchEnd - patchFrames, other.begin() + patchEnd,
                  played.begin() + patchEnd - patchFrames);
        const float gain = std::pow(10.0f, level.faderDb / 20.0f);
        std::for_each(played.begin() + patchEnd - patchFrames / 2, played.end(),
                      [gain](float& sample) { sample *= gain; });
        ASSERT_LT(std::ranges::max(played, {}, [](float sample) { return std::abs(sample); }), 1.0f);

        instance.playFromStart(Signal(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(patchEnd + rate)));
        const auto after = [&](const NoteOn& note) { return note.time > static_cast<int>(patchEnd) + rate / 20; };
        std::vector<NoteOn> expected;
        std::ranges::copy_if(mapped, std::back_inserter(expected), after);
        ASSERT_GT(expected.size(), 10u);
        for (const bool restored : {false, true}) {
            SCOPED_TRACE(restored ? "the state saved and restored" : "played again");
            if (restored)
                instance.host.restoreState(instance.host.saveState());
            std::vector<NoteOn> got;
            std::ranges::copy_if(noteOnsOf(instance.playFromStart(played).midi), std::back_inserter(got), after);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].note, expected[i].note) << "note " << i;
                EXPECT_NEAR(got[i].time, expected[i].time, 2) << "note " << i;
            }
        }
    };
    for (const Case level : {Case{-8.0f, 4.0f}, Case{-10.0f, 8.0f}}) {
        SCOPED_TRACE(testing::Message() << "take at " << level.takeDb << " dB, fader +" << level.faderDb << " dB");
        playsOn(level);
    }
}

// A user patches tom audio into a close-mic snare take, raises the fader a second into the patch, and stops playback a
// second after it, or plays on. The patch's strokes may judge themselves the other way up, but the take around the
// patch is still the recording its lane's polarity was judged on: the take played as mapped again sounds as its first
// play did, to the bit, up to where the patch's play stopped. After that the map plays the take's strokes with the
// samples that it chose over the patch's hits, until it has heard the take there again.
TEST(PatchedTake, PlaysTheTakeAgainAsItWasRecorded)
{
    constexpr int rate = RunningInstance::rate;
    const auto scaledTo = [](Signal signal, float peakDb) {
        const float peak = std::ranges::max(signal, {}, [](float sample) { return std::abs(sample); });
        const float scale = std::pow(10.0f, peakDb / 20.0f) / std::abs(peak);
        std::ranges::for_each(signal, [scale](float& sample) { sample *= scale; });
        return signal;
    };
    const auto take = scaledTo(colomboSnareTake(), -8.0f);
    // Tom strokes on the same kit, which bleeds into their microphone as into the snare's.
    const auto toms =
        scaledTo(snareTake({"ColomboAcousticDrumkit", {"tom-mid-1.flac"}, {"tom-mid-1.flac"}, {"tom-mid-1.flac"}},
                           {{0.1, 0.9f}, {0.5, 0.7f}, {0.9, 0.8f}, {1.3, 0.6f}, {1.7, 0.9f}}),
                 -8.0f);
    constexpr std::size_t patchAt = 63 * rate / 10, patchEnd = 83 * rate / 10, raisedAt = 73 * rate / 10,
                          stopAt = 93 * rate / 10;
    auto patched = take;
    std::copy(toms.begin(), toms.begin() + (patchEnd - patchAt), patched.begin() + patchAt);
    const float gain = std::pow(10.0f, 4.0f / 20.0f);
    std::for_each(patched.begin() + raisedAt, patched.end(), [gain](float& sample) { sample *= gain; });
    // The voices that a stopped play left sounding fade as the next begins.
    const auto fromFirstNoteToStop = [](const Rendered& played, const Rendered& firstPlay) {
        const auto start = static_cast<std::size_t>(noteOnsOf(firstPlay.midi).front().time);
        return std::span(played.channels.front()).subspan(start, stopAt - start);
    };

    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped a second after the patch" : "played on");
        SnareInstance instance(starterSnare());
        const auto first = instance.playFromStart(take);
        ASSERT_GT(noteOnsOf(first.midi).size(), 20u);
        instance.playFromStart(stopped ? Signal(patched.begin(), patched.begin() + stopAt) : patched);
        const auto again = instance.playFromStart(take);
        EXPECT_EQ(noteOnsOf(again.midi).size(), noteOnsOf(first.midi).size());
        EXPECT_LT(errorDb(fromFirstNoteToStop(again, first), fromFirstNoteToStop(first, first)), -100.0);
        EXPECT_LT(errorDb(instance.playFromStart(take).channels.front(), first.channels.front()), -100.0);
    }
}

/// A kick take of six strokes, half a second apart from 1 s on, played by a kick lane that hears it live or from its map.
struct KickTake : testing::Test {
    static constexpr double rate = RunningInstance::rate;
    static std::size_t at(double seconds) { return static_cast<std::size_t>(seconds * rate); }
    static std::vector<double> timesOf(const std::vector<NoteOn>& notes)
    {
        std::vector<double> times;
        for (const auto& note : notes)
            times.push_back(note.time);
        return times;
    }
    /// Runs `check` on a fresh instance that has not heard the take, then on one that has mapped it; a `check` that
    /// takes a second argument is told which.
    template <typename Check> void liveAndMapped(Check check)
    {
        for (const bool mapped : {false, true}) {
            SCOPED_TRACE(mapped ? "mapped" : "live");
            LaneInstance instance(core::Lane::Kick, kick);
            if (mapped) {
                ASSERT_EQ(noteOnsOf(instance.playFromStart(take.mix).midi).size(), 6u);
            }
            if constexpr (std::is_invocable_v<Check, LaneInstance&, bool>)
                check(instance, mapped);
            else
                check(instance);
        }
    }

    const std::string kick = drums::writeSet(scratchPath("kick.qub"), {.drum = drums::Drum::Kick});
    const drums::Track take =
        drums::renderTrack(drums::pulse({.drum = drums::Drum::Kick, .force = 0.95f}, 6, 0.5, 1.0), rate, 4.0);
};

// Playback that starts inside a stroke's ring hears that ring rise out of nothing: no stroke begins there, so none is
// played, whether the take was mapped or not; a stroke that begins after the start, a millisecond after it too, is
// played as on a straight play.
TEST_F(KickTake, APlayStartedInsideAStrokesRingPlaysOnlyTheStrokesThatFollow)
{
    liveAndMapped([&](LaneInstance& instance) {
        for (const double start : {2.05, 2.15, 2.45, 2.499}) {
            SCOPED_TRACE(start);
            const auto notes = instance.playStretch(take.mix, at(start), at(3.8));
            EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate),
                                                           std::vector<double>{2.5 * rate, 3.0 * rate, 3.5 * rate}))
                << testing::PrintToString(notes);
        }
    });
}

// A play started a little before a stroke's first touch hears the stroke rise out of the quiet before it, as a host
// that starts on the bar line a drummer plays just after does: the stroke plays, on its first pass and from the map.
TEST_F(KickTake, APlayStartedJustBeforeAStrokesFirstTouchPlaysThatStroke)
{
    const auto touch = static_cast<double>(take.onsets()[3]);
    for (const double leadMs : {2.0, 1.0, 0.5, 0.3}) {
        SCOPED_TRACE(testing::Message() << leadMs << " ms before the touch");
        liveAndMapped([&](LaneInstance& instance) {
            const auto from = static_cast<std::size_t>(std::llround(touch - leadMs * 0.001 * rate));
            const auto notes = instance.playStretch(take.mix, from, at(3.8));
            EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate),
                                                           std::vector<double>{touch, 3.0 * rate, 3.5 * rate}))
                << testing::PrintToString(notes);
        });
    }
}

// A host loop that sends no loop points jumps back at every wrap, to where playback started. A stroke 40 ms before the
// loop's end, whose replacement is still on its way at the wrap, sounds at its place; every round plays the loop's
// strokes. The last round's stroke before the end would sound after playback stopped. A wrap 50 ms into a stroke's
// ring brings that ring in after the loop's quiet end, as the wrap of a loop with loop points does: the ring swings up
// to its level as no stroke's first touch does, and plays nothing there.
TEST_F(KickTake, AHostLoopWithoutLoopPointsPlaysTheStrokesOfEachRound)
{
    struct Loop {
        double from, to;
        int lastRoundNotes;
    };
    liveAndMapped([&](LaneInstance& instance) {
        for (const Loop loop : {Loop{2.05, 3.2, 2}, Loop{2.2, 3.04, 1}}) {
            SCOPED_TRACE(testing::Message() << "loop from " << loop.from << " s to " << loop.to << " s");
            const auto notes = instance.playStretch(take.mix, at(loop.from), at(loop.to), 3);
            std::vector<double> expected{2.5 * rate, 3.0 * rate, 2.5 * rate, 3.0 * rate, 2.5 * rate, 3.0 * rate};
            expected.resize(expected.size() - 2 + static_cast<std::size_t>(loop.lastRoundNotes));
            EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate), expected))
                << testing::PrintToString(notes);
        }
    });
}

// The lanes play what they heard a latency before. A stroke heard before the host jumps, whether the user moves the
// play head or a loop without loop points wraps, is still on its way then: it sounds at its place before the jump,
// on a take that the lane has not mapped as on one that it has, and on every round of the loop but the last, which
// would sound after playback stopped.
TEST_F(KickTake, AStrokeHeardJustBeforeTheHostJumpsStillSounds)
{
    for (const double beforeJumpMs : {50.0, 60.0, 70.0}) {
        SCOPED_TRACE(testing::Message() << "stroke " << beforeJumpMs << " ms before the jump");
        const auto jumpAt = at(3.0 + beforeJumpMs / 1000.0);
        liveAndMapped([&](LaneInstance& instance) {
            const auto notes = instance.playAcrossAJump(take.mix, at(2.05), jumpAt, at(3.25), at(3.8));
            EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate),
                                                           std::vector<double>{2.5 * rate, 3.0 * rate, 3.5 * rate}))
                << testing::PrintToString(notes);
        });
        liveAndMapped([&](LaneInstance& instance) {
            const auto notes = instance.playStretch(take.mix, at(2.7), jumpAt, 3);
            EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate),
                                                           std::vector<double>(2, 3.0 * rate)))
                << "looped " << testing::PrintToString(notes);
        });
    }
}

// A host loop that sends no loop points and starts on a stroke's first touch, as a loop set on the bar line of a
// downbeat: the first pass hears the stroke only from its touch and plays no note for it. Every wrap steps back to
// where playback started, so every pass after the first hears the stroke rise out of the loop's end and plays it, as
// a loop with loop points does, and a play started there later plays it from the map.
TEST_F(KickTake, AHostLoopWithoutLoopPointsThatStartsOnAStrokePlaysItFromTheSecondPass)
{
    const auto touch = static_cast<double>(take.onsets()[3]);
    LaneInstance instance(core::Lane::Kick, kick);
    const auto notes = instance.playStretch(take.mix, static_cast<std::size_t>(touch), at(3.4), 4);
    EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate),
                                                   std::vector<double>{3.0 * rate, touch, 3.0 * rate, touch,
                                                                       3.0 * rate, touch, 3.0 * rate}))
        << testing::PrintToString(notes);

    const auto again = instance.playStretch(take.mix, static_cast<std::size_t>(touch), at(3.4));
    EXPECT_THAT(timesOf(again),
                testing::Pointwise(testing::DoubleNear(0.002 * rate), std::vector<double>{touch, 3.0 * rate}))
        << "from the map " << testing::PrintToString(again);
}

// A kick part whose mic hears the snare's backbeats 21 dB down. A first play that starts on a backbeat, or just
// before it, opens on the snare's bleed before the lane has heard a stroke of its own: it plays no kick there, and a
// state saved after it and reopened keeps none in its map.
struct KickUnderSnareBleed : KickTake {
    static std::vector<drums::Note> part()
    {
        auto notes = drums::pulse({.drum = drums::Drum::Kick, .force = 0.95f}, 6, 0.5, 1.0);
        for (auto bleed : drums::pulse({.drum = drums::Drum::Snare, .force = 0.9f}, 5, 0.5, 1.25)) {
            bleed.gain = 0.089f;
            notes.push_back(bleed);
        }
        std::ranges::sort(notes, {}, &drums::Note::seconds);
        return notes;
    }

    /// The kick's strokes from `seconds` on: every other onset, from the first.
    std::vector<double> kicksFrom(double seconds) const
    {
        std::vector<double> kicks;
        const auto onsets = bled.onsets();
        for (std::size_t i = 0; i < onsets.size(); i += 2)
            if (onsets[i] >= static_cast<std::int64_t>(at(seconds)))
                kicks.push_back(static_cast<double>(onsets[i]));
        return kicks;
    }

    const drums::Track bled = drums::renderTrack(part(), rate, 4.0);
};

TEST_F(KickUnderSnareBleed, AFirstPlayStartedOnTheBleedPlaysNoKickThere)
{
    for (const double leadMs : {0.0, 0.6, 10.0}) {
        SCOPED_TRACE(testing::Message() << leadMs << " ms before the backbeat");
        LaneInstance instance(core::Lane::Kick, kick);
        const double start = 2.25 - leadMs / 1000.0;
        const auto notes = instance.playStretch(bled.mix, at(start), at(3.8));
        EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate), kicksFrom(start)))
            << testing::PrintToString(notes);
    }
}

TEST_F(KickUnderSnareBleed, AStateSavedAfterSuchAPlayReopensWithoutTheBleedInItsMap)
{
    LaneInstance first(core::Lane::Kick, kick);
    first.host.positionSamples = 0;
    for (std::size_t from = 0; from + LaneInstance::blockSize <= at(2.24); from += LaneInstance::blockSize) {
        first.host.play(std::span(bled.mix).subspan(from, LaneInstance::blockSize));
        first.keepUp();
    }
    LaneInstance reopened(core::Lane::Kick, kick);
    reopened.host.restoreState(first.host.saveState());
    reopened.keepUp();
    const auto live = reopened.playStretch(bled.mix, at(2.24), bled.mix.size());
    EXPECT_THAT(timesOf(live), testing::Pointwise(testing::DoubleNear(0.002 * rate), kicksFrom(2.24)))
        << "from the play's start " << testing::PrintToString(live);
    const auto notes = reopened.playStretch(bled.mix, 0, bled.mix.size());
    EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate), kicksFrom(0.0)))
        << testing::PrintToString(notes);
}

/// A kick microphone in a kit, which hears the other drums: the snare 22 dB down, the toms, hi-hat and cymbals further.
/// Its fourth bar is a fill whose only kick after the loud one on its downbeat is a soft one.
struct KickMicOfAKit : testing::Test {
    static constexpr double rate = RunningInstance::rate;
    static std::size_t at(double seconds) { return static_cast<std::size_t>(seconds * rate); }
    static std::vector<double> timesOf(const std::vector<NoteOn>& notes)
    {
        std::vector<double> times;
        for (const auto& note : notes)
            times.push_back(note.time);
        return times;
    }
    static Signal micOf(const drums::Track& track)
    {
        Signal mic = track.stem(drums::Drum::Kick);
        const auto bleed = [&](drums::Drum drum, float gain, std::size_t delay) {
            const auto& stem = track.stem(drum);
            for (std::size_t i = 0; i + delay < mic.size() && i < stem.size(); ++i)
                mic[i + delay] += gain * stem[i];
        };
        bleed(drums::Drum::Snare, 0.08f, 22);
        bleed(drums::Drum::Tom, 0.05f, 28);
        bleed(drums::Drum::HiHat, 0.04f, 26);
        bleed(drums::Drum::Ride, 0.03f, 37);
        bleed(drums::Drum::Crash, 0.03f, 37);
        const float gain = 0.7f / std::abs(std::ranges::max(mic, {}, [](float x) { return std::abs(x); }));
        std::ranges::transform(mic, mic.begin(), [gain](float x) { return gain * x; });
        return mic;
    }
    /// The kicks that a fresh instance plays from `from` to `to`.
    std::vector<double> kicksIn(std::size_t from, std::size_t to) const
    {
        std::vector<double> in;
        std::ranges::copy_if(kicks, std::back_inserter(in), [&](double time) {
            return time >= static_cast<double>(from) && time < static_cast<double>(to);
        });
        return in;
    }

    const Signal mic = micOf(drums::renderTrack(drums::rockBeat(5, 100), static_cast<int>(rate), 10.5));
    const std::string kick = drums::writeSet(scratchPath("kick.qub"), {.drum = drums::Drum::Kick});
    const std::vector<double> kicks = timesOf(LaneInstance(core::Lane::Kick, kick).playStretch(mic, 0, mic.size()));
};

// A host loop with loop points over the fill's bar, 20 ms after its loud kick, never hears the loud kicks that set the
// level a play from the top judges by, and the snare's strokes on the kick's microphone stand as far under the soft
// kick as the lane's own ghost strokes might. They add far less at 60 Hz than it does, and are spread as a snare's: no
// pass plays them, and a straight play afterwards plays the kicks that a fresh instance plays, none of the bleed.
TEST_F(KickMicOfAKit, AHostLoopOverAFillWithOneSoftKickPlaysOnlyTheKick)
{
    const auto from = at(7.47);
    const auto to = at(9.47);
    const auto inLoop = kicksIn(from, to);
    ASSERT_EQ(inLoop.size(), 1u) << testing::PrintToString(kicks);
    LaneInstance instance(core::Lane::Kick, kick);
    constexpr int rounds = 4;
    const auto looped = instance.playLoop(mic, from, to, rounds);
    EXPECT_THAT(timesOf(looped), testing::Pointwise(testing::DoubleNear(0.002 * rate),
                                                    std::vector<double>(rounds, inLoop.front())))
        << testing::PrintToString(looped);
    const auto straight = instance.playStretch(mic, 0, mic.size());
    EXPECT_THAT(timesOf(straight), testing::Pointwise(testing::DoubleNear(0.002 * rate), kicks))
        << "straight after the loop " << testing::PrintToString(straight);
}

// A kick part whose mic hears a fill of the high and the middle tom 26 dB down, 1.3 s without a kick. A first play
// started inside the fill hears only the toms' bleed until the lane's next stroke: it plays none of it, and a later
// play from the take's start plays only the kicks. (A floor tom adds at 60 Hz as a kick may, and is not told apart.)
struct KickUnderTomsFill : KickTake {
    static std::vector<drums::Note> part()
    {
        std::vector<drums::Note> notes;
        for (const double seconds : {0.25, 0.75, 1.25, 3.5, 4.0})
            notes.push_back({seconds, {.drum = drums::Drum::Kick, .force = 0.95f}});
        const std::array pitches{drums::highTomHz, drums::midTomHz};
        for (int i = 0; i < 8; ++i) {
            drums::Note tom{2.0 + 0.15 * i,
                            {.drum = drums::Drum::Tom,
                             .force = 0.9f,
                             .seed = static_cast<std::uint32_t>(i + 1),
                             .pitchHz = pitches[static_cast<std::size_t>(i / 4)]}};
            tom.gain = 0.05f;
            notes.push_back(tom);
        }
        std::ranges::sort(notes, {}, &drums::Note::seconds);
        return notes;
    }

    std::vector<double> kicksFrom(double seconds) const
    {
        std::vector<double> kicks;
        for (const auto onset : bled.onsets(drums::Drum::Kick))
            if (onset >= static_cast<std::int64_t>(at(seconds)))
                kicks.push_back(static_cast<double>(onset));
        return kicks;
    }

    const drums::Track bled = drums::renderTrack(part(), rate, 4.8);
};

TEST_F(KickUnderTomsFill, AFirstPlayStartedInsideTheFillPlaysNoneOfItsToms)
{
    LaneInstance instance(core::Lane::Kick, kick);
    const double start = 2.28;
    const auto first = instance.playStretch(bled.mix, at(start), bled.mix.size());
    EXPECT_THAT(timesOf(first), testing::Pointwise(testing::DoubleNear(0.002 * rate), kicksFrom(start)))
        << testing::PrintToString(first);
    const auto again = instance.playStretch(bled.mix, 0, bled.mix.size());
    EXPECT_THAT(timesOf(again), testing::Pointwise(testing::DoubleNear(0.002 * rate), kicksFrom(0.0)))
        << "from the take's start " << testing::PrintToString(again);
}

// A snare take put on the kick lane, as a user may to trigger a kick from a snare, is played from its first stroke,
// live and from the map.
TEST_F(KickTake, ASnareTakePutOnTheKickLanePlaysFromItsFirstStroke)
{
    const auto snare = drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, 6, 0.3), rate, 2.5);
    std::vector<double> strokes;
    for (const auto onset : snare.onsets())
        strokes.push_back(static_cast<double>(onset));
    LaneInstance instance(core::Lane::Kick, kick);
    for (const char* play : {"live", "mapped"}) {
        SCOPED_TRACE(play);
        const auto notes = instance.playStretch(snare.mix, 0, snare.mix.size());
        EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate), strokes))
            << testing::PrintToString(notes);
    }
}

/// A kick microphone's take: four kicks, a toms fill that it hears 26 dB under them, and three kicks after it, the
/// first of them 6 dB softer.
// A hi-hat part whose mic hears the kick 40 dB down, with a rest of the hats in which only the kicks bleed. A first
// play started in the rest hears nothing of the hats for more than a second: it plays none of the kicks, and a play
// from the take's start after it plays the hats alone.
struct HatOverKickBleed : KickTake {
    static std::vector<drums::Note> part()
    {
        auto notes = drums::pulse({.drum = drums::Drum::HiHat, .force = 0.9f}, 6, 0.25, 0.25);
        for (auto bleed : drums::pulse({.drum = drums::Drum::Kick, .force = 0.95f}, 8, 0.4, 2.0)) {
            bleed.gain = 0.01f;
            notes.push_back(bleed);
        }
        std::ranges::sort(notes, {}, &drums::Note::seconds);
        return notes;
    }

    const std::string hat = drums::writeSet(scratchPath("hat.qub"), {.drum = drums::Drum::HiHat});
    const drums::Track bled = drums::renderTrack(part(), rate, 5.6);
};

TEST_F(HatOverKickBleed, AFirstPlayStartedWhereOnlyTheKicksBleedPlaysNoneOfThem)
{
    LaneInstance instance(core::Lane::Hat, hat);
    const auto first = instance.playStretch(bled.mix, at(2.1), bled.mix.size());
    EXPECT_THAT(first, testing::IsEmpty()) << testing::PrintToString(first);
    std::vector<double> hats;
    for (const auto onset : bled.onsets(drums::Drum::HiHat))
        hats.push_back(static_cast<double>(onset));
    const auto again = instance.playStretch(bled.mix, 0, bled.mix.size());
    EXPECT_THAT(timesOf(again), testing::Pointwise(testing::DoubleNear(0.002 * rate), hats))
        << "from the take's start " << testing::PrintToString(again);
}

struct KickTakeWithFill : KickTake {
    static std::vector<drums::Note> notes()
    {
        std::vector<drums::Note> all;
        for (const double at : {1.0, 1.5, 2.0, 2.5})
            all.push_back({at, {.drum = drums::Drum::Kick, .force = 0.95f}});
        constexpr float bleed = 0.05f;
        const float pitches[] = {drums::highTomHz, drums::midTomHz, drums::floorTomHz};
        for (int stroke = 0; stroke < 8; ++stroke)
            all.push_back({2.95 + 0.15 * stroke,
                           {.drum = drums::Drum::Tom,
                            .force = 0.9f,
                            .seed = static_cast<std::uint32_t>(stroke + 1),
                            .pitchHz = pitches[stroke * 3 / 8]},
                           bleed});
        all.push_back({4.5, {.drum = drums::Drum::Kick, .force = 0.75f}});
        for (const double at : {5.0, 5.5})
            all.push_back({at, {.drum = drums::Drum::Kick, .force = 0.95f}});
        return all;
    }
    const drums::Track fill = drums::renderTrack(notes(), rate, 6.0);
};

// A seek into another drum's passage plays none of its bleed, as a straight play does not: the fill's toms lie under
// the floor that the softest of the lane's strokes before the seek would set. The lane's own strokes after the seek,
// the softer one too, play at their place, whether the seek lands in the fill or just before the stroke.
TEST_F(KickTakeWithFill, ASeekIntoAnotherDrumsPassagePlaysOnlyTheLanesOwnStrokes)
{
    LaneInstance straight(core::Lane::Kick, kick);
    const std::vector<double> kicks{1.0 * rate, 1.5 * rate, 2.0 * rate, 2.5 * rate, 4.5 * rate, 5.0 * rate, 5.5 * rate};
    ASSERT_THAT(timesOf(straight.playStretch(fill.mix, at(0.9), at(5.8))),
                testing::Pointwise(testing::DoubleNear(0.002 * rate), kicks));
    for (const double target : {3.0, 3.35, 4.45, 4.49}) {
        SCOPED_TRACE(testing::Message() << "seek to " << target << " s");
        LaneInstance instance(core::Lane::Kick, kick);
        const auto notes = instance.playAcrossAJump(fill.mix, at(0.9), at(2.8), at(target), at(5.8));
        EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate), kicks))
            << testing::PrintToString(notes);
    }
}

// A seek back into a quiet passage after the loud one that follows it plays every soft stroke there, as a play started
// there does, and keeps them in the map of the take played through: what the lane heard before the seek tells another
// drum's bleed, not how loud this passage's strokes must be. The crescendo opens 20 dB under the loud kicks.
TEST_F(KickTake, ASeekBackIntoAQuietPassageKeepsItsSoftStrokes)
{
    std::vector<drums::Note> notes;
    const std::vector<float> crescendo{0.1f, 0.14f, 0.2f, 0.28f, 0.4f, 0.56f, 0.8f};
    for (std::size_t stroke = 0; stroke < crescendo.size(); ++stroke)
        notes.push_back(
            {1.0 + 0.35 * static_cast<double>(stroke), {.drum = drums::Drum::Kick, .force = 0.95f}, crescendo[stroke]});
    for (const double seconds : {3.5, 4.0, 4.5, 5.0})
        notes.push_back({seconds, {.drum = drums::Drum::Kick, .force = 0.95f}});
    const auto take = drums::renderTrack(notes, rate, 5.6);
    std::vector<double> all;
    for (const auto onset : take.onsets())
        all.push_back(static_cast<double>(onset));
    const auto near = testing::Pointwise(testing::DoubleNear(0.002 * rate), all);

    LaneInstance instance(core::Lane::Kick, kick);
    ASSERT_THAT(timesOf(instance.playStretch(take.mix, 0, take.mix.size())), near);
    std::vector<NoteOn> jumped = instance.playAcrossAJump(take.mix, at(3.4), at(5.4), at(0.9), at(3.4));
    std::ranges::sort(jumped, {}, &NoteOn::time);
    EXPECT_THAT(timesOf(jumped), near) << testing::PrintToString(jumped);
    EXPECT_THAT(timesOf(instance.playStretch(take.mix, 0, take.mix.size())), near) << "the map after the seek";
}

// A seek from loud strokes back into a passage that opens 20 dB under every stroke the lane has heard may leave that
// first soft stroke unplayed live, taken for another drum's bleed; the map does not take that verdict, so a straight
// play from the start holds every stroke a fresh play holds.
TEST_F(KickTake, ASeekBackIntoAQuietPassageNeverHeardLeavesItsStrokesInTheMap)
{
    std::vector<drums::Note> notes;
    const std::vector<float> crescendo{0.1f, 0.14f, 0.2f, 0.28f, 0.4f, 0.56f, 0.8f};
    for (std::size_t stroke = 0; stroke < crescendo.size(); ++stroke)
        notes.push_back({1.0 + 0.35 * static_cast<double>(stroke), {.drum = drums::Drum::Kick, .force = 0.95f},
                         crescendo[stroke]});
    for (const double seconds : {3.5, 4.0, 4.5, 5.0})
        notes.push_back({seconds, {.drum = drums::Drum::Kick, .force = 0.95f}});
    const auto take = drums::renderTrack(notes, rate, 5.6);
    std::vector<double> all;
    for (const auto onset : take.onsets())
        all.push_back(static_cast<double>(onset));
    const auto near = testing::Pointwise(testing::DoubleNear(0.002 * rate), all);
    LaneInstance fresh(core::Lane::Kick, kick);
    ASSERT_THAT(timesOf(fresh.playStretch(take.mix, 0, take.mix.size())), near);

    LaneInstance instance(core::Lane::Kick, kick);
    const auto jumped = instance.playAcrossAJump(take.mix, at(3.4), at(5.4), at(0.9), at(3.4));
    const auto played = timesOf(jumped);
    for (const double onset : std::span(all).subspan(1))
        EXPECT_TRUE(std::ranges::any_of(played, [&](double time) { return std::abs(time - onset) < 0.002 * rate; }))
            << "live, the stroke at " << onset / rate << " s; " << testing::PrintToString(jumped);
    EXPECT_THAT(timesOf(instance.playStretch(take.mix, 0, take.mix.size())), near) << "the map after the seek";
}

// A host loop that starts inside a stroke's ring, as one set on a bar line that the drummer played a little early,
// brings that ring in after the loop's quiet end at every wrap, whether the host says that it loops or not. The ring
// goes on as smoothly as it rang, where a stroke's first touch climbs steeply: no pass plays a note there and the map
// learns no stroke there, on a take played through before the loop as on one that was not. Nor does the loop claim
// the place of the stroke that it heard only the ring of: a straight play afterwards, and one from a state saved after
// the loop, play the take's strokes where a fresh instance plays them. A loop that starts on the stroke's first touch
// plays it from the second pass, or from the first where the take is mapped.
TEST_F(KickTake, AHostLoopThatStartsInARingMapsNoStrokeAtItsStart)
{
    LaneInstance fresh(core::Lane::Kick, kick);
    const auto strokes = timesOf(noteOnsOf(fresh.playFromStart(take.mix).midi));
    ASSERT_EQ(strokes.size(), 6u);
    const auto touch = static_cast<double>(take.onsets()[2]);
    bool saysItLoops = false;
    for (const double afterTouchMs : {0.0, 15.0, 20.0, 25.0, 30.0, 50.0, 90.0, 150.0}) {
        saysItLoops = !saysItLoops;
        liveAndMapped([&](LaneInstance& instance, bool mapped) {
            SCOPED_TRACE(testing::Message() << "from " << afterTouchMs << " ms after a stroke"
                                            << (saysItLoops ? ", a host that says it loops" : ""));
            const auto from = static_cast<std::size_t>(std::llround(touch + afterTouchMs * 0.001 * rate));
            instance.host.looping = saysItLoops;
            const auto notes = instance.playStretch(take.mix, from, at(3.2), 3);
            std::vector<double> expected;
            for (int round = 0; round < 3; ++round) {
                if (afterTouchMs == 0.0 && (round > 0 || mapped))
                    expected.push_back(touch);
                expected.insert(expected.end(), {2.5 * rate, 3.0 * rate});
            }
            EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate), expected))
                << testing::PrintToString(notes);
            instance.host.looping = false;
            const auto straight = noteOnsOf(instance.playFromStart(take.mix).midi);
            EXPECT_THAT(timesOf(straight), testing::Pointwise(testing::DoubleNear(0.002 * rate), strokes))
                << testing::PrintToString(straight);

            LaneInstance restored(core::Lane::Kick, kick);
            restored.host.restoreState(instance.host.saveState());
            const auto fromState = noteOnsOf(restored.playFromStart(take.mix).midi);
            EXPECT_THAT(timesOf(fromState), testing::Pointwise(testing::DoubleNear(0.002 * rate), strokes))
                << "from the saved state " << testing::PrintToString(fromState);
        });
    }
}

// A host that sends loop points wraps inside a block, and a host's last block of a loop played four times over may
// run on a little past the wrap before playback stops: less than the window in which the lane hears the edge of the
// ring that the wrap brings in, and tells it from a stroke's first touch. Until the run has heard a stroke begin there,
// the stretch in which the hit of the stroke whose ring it is lies is not the run's to map: that stroke plays from a
// straight play afterwards, and from a state saved after the loop, as a fresh instance plays it, at every block size.
TEST_F(KickTake, AHostLoopWithLoopPointsThatStartsInARingKeepsTheStrokeMappedAtEveryBlockSize)
{
    LaneInstance fresh(core::Lane::Kick, kick);
    const auto strokes = timesOf(noteOnsOf(fresh.playFromStart(take.mix).midi));
    ASSERT_EQ(strokes.size(), 6u);
    const auto touch = static_cast<double>(take.onsets()[2]);
    constexpr int rounds = 4;
    // Four rounds end 1024 frames before a block edge of 2048 or 4096 frames.
    constexpr std::size_t loopFrames = (52 * 4096 - 1024) / rounds;
    for (const int frames : {64, 512, 2048, 4096}) {
        for (const double afterTouchMs : {15.0, 20.0, 100.0}) {
            SCOPED_TRACE(testing::Message() << "blocks of " << frames << ", from " << afterTouchMs
                                            << " ms after a stroke");
            LaneInstance instance(core::Lane::Kick, kick, frames);
            const auto from = static_cast<std::size_t>(std::llround(touch + afterTouchMs * 0.001 * rate));
            const auto notes = instance.playLoop(take.mix, from, from + loopFrames, rounds);
            std::vector<double> expected;
            for (int round = 0; round < rounds; ++round)
                expected.insert(expected.end(), {2.5 * rate, 3.0 * rate});
            EXPECT_THAT(timesOf(notes), testing::Pointwise(testing::DoubleNear(0.002 * rate), expected))
                << testing::PrintToString(notes);

            const auto straight = noteOnsOf(instance.playFromStart(take.mix).midi);
            EXPECT_THAT(timesOf(straight), testing::Pointwise(testing::DoubleNear(0.002 * rate), strokes))
                << testing::PrintToString(straight);
            LaneInstance restored(core::Lane::Kick, kick);
            restored.host.restoreState(instance.host.saveState());
            const auto fromState = noteOnsOf(restored.playFromStart(take.mix).midi);
            EXPECT_THAT(timesOf(fromState), testing::Pointwise(testing::DoubleNear(0.002 * rate), strokes))
                << "from the saved state " << testing::PrintToString(fromState);
        }
    }
}

// A first play that starts inside a stroke's ring, even where the ring crosses zero and its first frames are as quiet
// as silence, hears that ring rise out of nothing and plays no note there, and the map it leaves holds no stroke there
// either: its hits near the play's start are among those a play from the top maps, a play from the same place again
// plays what the first did, and a straight play after plays every stroke where a fresh instance plays it and none at
// the first play's start. A first play started on a stroke's first touch, or a few milliseconds into its attack,
// leaves that stroke to the plays that hear it from before: the straight play after still plays it.
struct RingStarts : KickTake {
    void expectNoStrokeMappedAtTheStartOfAFirstPlayInsideARing(const char* name, const Signal& mix);
};

void RingStarts::expectNoStrokeMappedAtTheStartOfAFirstPlayInsideARing(const char* name, const Signal& mix)
{
    const auto near = [](const std::vector<double>& times) {
        return testing::Pointwise(testing::DoubleNear(0.002 * rate), times);
    };
    const auto mappedIn = [](LaneInstance& instance, std::size_t from, std::size_t to) {
        const juce::ScopedLock lock(instance.context.stateLock);
        std::vector<double> positions;
        for (const auto& hit : instance.context.map.store.trackMap.hitsIn(
                 core::Lane::Kick, {static_cast<std::int64_t>(from), static_cast<std::int64_t>(to)}))
            positions.push_back(static_cast<double>(hit.position));
        return positions;
    };
    for (const int frames : {64, 512}) {
        LaneInstance fresh(core::Lane::Kick, kick, frames);
        const auto strokes = timesOf(fresh.playStretch(mix, 0, mix.size()));
        ASSERT_GE(strokes.size(), 4u) << name;
        const double struck = strokes[2];
        for (const double afterTouchMs : {0.0, 3.0, 15.0, 50.0, 100.0}) {
            SCOPED_TRACE(testing::Message()
                         << name << ", blocks of " << frames << ", from " << afterTouchMs << " ms after a stroke");
            LaneInstance instance(core::Lane::Kick, kick, frames);
            auto from = static_cast<std::size_t>(std::llround(struck + afterTouchMs * 0.001 * rate));
            while (afterTouchMs > 10.0 && (mix[from] > 0.0f) == (mix[from + 1] > 0.0f))
                ++from;
            const auto to = std::min(mix.size(), from + at(1.5));
            const auto first = timesOf(instance.playStretch(mix, from, to));
            // A hit lies at the end of its analysis window, less than 60 ms after its onset.
            const auto opening = from + at(0.06);
            const auto freshHits = mappedIn(fresh, from, opening);
            for (const double hit : mappedIn(instance, from, opening))
                EXPECT_TRUE(
                    std::ranges::any_of(freshHits, [&](double own) { return std::abs(own - hit) < 0.002 * rate; }))
                    << "a hit at " << hit << ", where a play from the top maps "
                    << testing::PrintToString(freshHits);
            const auto fromMap = instance.playStretch(mix, from, to);
            EXPECT_THAT(timesOf(fromMap), near(first)) << "from the map " << testing::PrintToString(fromMap);
            const auto straight = timesOf(instance.playStretch(mix, 0, mix.size()));
            const auto playedNear = [](const std::vector<double>& times, double time) {
                return std::ranges::any_of(times,
                                           [&](double other) { return std::abs(other - time) < 0.002 * rate; });
            };
            for (const double stroke : strokes)
                EXPECT_TRUE(playedNear(straight, stroke)) << "straight, the stroke at " << stroke;
            EXPECT_TRUE(std::ranges::none_of(straight,
                                             [&](double time) {
                                                 return std::abs(time - static_cast<double>(from)) < 0.01 * rate &&
                                                        !playedNear(strokes, time);
                                             }))
                << "straight " << testing::PrintToString(straight);
        }
    }
}

TEST_F(RingStarts, AFirstPlayStartedInsideAKickTakesRingLeavesNoStrokeInTheMapAtItsStart)
{
    expectNoStrokeMappedAtTheStartOfAFirstPlayInsideARing("a kick take", take.mix);
}

TEST_F(RingStarts, AFirstPlayStartedInsideARingUnderTheSnaresBleedLeavesNoStrokeInTheMapAtItsStart)
{
    expectNoStrokeMappedAtTheStartOfAFirstPlayInsideARing("a kick crescendo under the snare's bleed",
                                                          partWithBleed(drums::Drum::Kick, drums::Drum::Snare).mix);
}

TEST_F(RingStarts, AFirstPlayStartedInsideARingOfAKitsKickMicrophoneLeavesNoStrokeInTheMapAtItsStart)
{
    expectNoStrokeMappedAtTheStartOfAFirstPlayInsideARing(
        "a kit's kick microphone", KickMicOfAKit::micOf(drums::renderTrack(drums::rockBeat(3, 100), rate, 7.5)));
}

/// Two hi-hat parts that a lane hears otherwise once it has learned their later passages: six soft strokes and then,
/// three seconds after the first, eight loud ones, which raise the lane's level far over that of the soft ones; and
/// eight strokes that the snare's bleed opens, a quarter of a second before them.
struct HatTakes : KickTake {
    static std::vector<drums::Note> growingLouder()
    {
        auto notes = drums::pulse({.drum = drums::Drum::HiHat, .force = 0.25f}, 6, 0.5, 0.5);
        std::ranges::copy(drums::pulse({.drum = drums::Drum::HiHat, .force = 1.0f}, 8, 0.5, 3.5),
                          std::back_inserter(notes));
        return notes;
    }
    static std::vector<drums::Note> openedByBleed()
    {
        auto notes = drums::pulse({.drum = drums::Drum::Snare, .force = 0.9f}, 1, 0.5, 0.25);
        notes.front().gain = 0.1f;
        std::ranges::copy(drums::pulse({.drum = drums::Drum::HiHat, .force = 0.6f}, 8, 0.5, 0.5),
                          std::back_inserter(notes));
        return notes;
    }

    const std::string hat = drums::writeSet(scratchPath("hat.qub"), {.drum = drums::Drum::HiHat});
};

// Back at the start of a take played through, whether the user returns there or a host cycles over it without loop
// points, the lane hears it as it did the first time, though the soft strokes that opened it stand far under the level
// the loud ones left, and though it has accepted strokes of its own by the time the bleed before them comes again:
// every round plays the first one's notes, and the map keeps them, so a later play from the start plays what a fresh
// instance plays.
TEST_F(HatTakes, AReturnToTheStartPlaysWhatTheFirstPlayDid)
{
    struct Case {
        const char* name;
        std::vector<drums::Note> part;
        double playedSeconds;
        std::size_t notes;
    };
    for (const auto& [name, part, playedSeconds, notes] :
         {Case{"growing louder", growingLouder(), 7.5, 14}, Case{"opened by bleed", openedByBleed(), 4.5, 8}}) {
        SCOPED_TRACE(name);
        const auto take = drums::renderTrack(part, rate, playedSeconds + 0.5);
        LaneInstance fresh(core::Lane::Hat, hat);
        const auto first = fresh.playStretch(take.mix, 0, at(playedSeconds));
        ASSERT_EQ(first.size(), notes) << testing::PrintToString(first);

        LaneInstance instance(core::Lane::Hat, hat);
        const auto rounds = instance.playStretch(take.mix, 0, at(playedSeconds), 2);
        std::vector<double> twice = timesOf(first);
        twice.insert(twice.end(), twice.begin(), twice.end());
        EXPECT_THAT(timesOf(rounds), testing::Pointwise(testing::DoubleNear(0.002 * rate), twice))
            << testing::PrintToString(rounds);

        const auto again = instance.playStretch(take.mix, 0, at(playedSeconds));
        EXPECT_THAT(timesOf(again), testing::Pointwise(testing::DoubleNear(0.002 * rate), timesOf(first)))
            << "from the map " << testing::PrintToString(again);
    }
}

/// A kit take whose drums bleed into each other's microphones: a groove whose hi-hat alternates loud and soft strokes,
/// then plays only soft ones for a bar, a passage on the ride, a crescendo of the kick alone, a snare fill, and the
/// groove again. The snare's and the hi-hat's microphones hear the other drums 10 to 26 dB down.
struct KitTakeWithBleed : KickTake {
    static constexpr double hatsFrom = 0.5, softHatsFrom = 2.5, rideFrom = 4.5, kicksFrom = 8.75, fillFrom = 13.0,
                            grooveFrom = 14.0, seconds = 16.5;
    enum class Cymbal { Hats, SoftHats, Ride };

    static std::vector<drums::Note> notes()
    {
        std::vector<drums::Note> all;
        const auto add = [&](drums::Stroke stroke, double from, int count, double apart) {
            for (int i = 0; i < count; ++i)
                all.push_back({from + apart * i, stroke});
        };
        const auto groove = [&](double from, int beats, Cymbal cymbal) {
            for (int beat = 0; beat < beats; ++beat) {
                const double at = from + 0.5 * beat;
                all.push_back({at, {.drum = beat % 2 == 0 ? drums::Drum::Kick : drums::Drum::Snare, .force = 0.9f}});
                if (cymbal == Cymbal::Ride) {
                    add({.drum = drums::Drum::Ride, .force = 0.8f}, at, 2, 0.25);
                } else {
                    all.push_back({at, {.drum = drums::Drum::HiHat, .force = cymbal == Cymbal::Hats ? 0.9f : 0.45f}});
                    all.push_back({at + 0.25, {.drum = drums::Drum::HiHat, .force = 0.45f}});
                }
            }
        };
        groove(hatsFrom, 4, Cymbal::Hats);
        groove(softHatsFrom, 4, Cymbal::SoftHats);
        groove(rideFrom, 8, Cymbal::Ride);
        for (int kick = 0; kick < 14; ++kick)
            all.push_back(
                {kicksFrom + 0.3 * kick, {.drum = drums::Drum::Kick, .force = 0.3f + 0.7f * static_cast<float>(kick) / 13}});
        for (int stroke = 0; stroke < 8; ++stroke)
            all.push_back({fillFrom + 0.125 * stroke,
                           {.drum = stroke < 6 ? drums::Drum::Snare : drums::Drum::Tom,
                            .force = 0.5f + 0.05f * static_cast<float>(stroke),
                            .pitchHz = drums::floorTomHz}});
        all.push_back({grooveFrom, {.drum = drums::Drum::Crash, .force = 0.9f}});
        groove(grooveFrom, 4, Cymbal::Hats);
        std::ranges::sort(all, {}, &drums::Note::seconds);
        return all;
    }

    /// The microphone of `drum`, which hears each other drum at its gain.
    static Signal micOf(const drums::Track& track, drums::Drum drum, const std::array<float, drums::drumCount>& gains)
    {
        Signal mic(track.mix.size());
        for (int other = 0; other < drums::drumCount; ++other) {
            const auto& stem = track.stem(static_cast<drums::Drum>(other));
            const float gain = other == static_cast<int>(drum) ? 1.0f : gains[static_cast<std::size_t>(other)];
            const std::size_t delay = other == static_cast<int>(drum) ? 0 : 30;
            for (std::size_t i = 0; i + delay < mic.size() && i < stem.size(); ++i)
                mic[i + delay] += gain * stem[i];
        }
        return mic;
    }

    /// The notes that a play puts from `from` on, up to `to`.
    static std::vector<double> between(const std::vector<NoteOn>& notes, double from, double to)
    {
        std::vector<double> in;
        for (const double time : timesOf(notes))
            if (time >= from * rate && time < to * rate)
                in.push_back(time);
        std::ranges::sort(in);
        return in;
    }
    static std::vector<double> onsetsOf(const drums::Track& track, drums::Drum drum, double from, double to)
    {
        std::vector<double> in;
        for (const auto onset : track.onsets(drum))
            if (static_cast<double>(onset) >= from * rate && static_cast<double>(onset) < to * rate)
                in.push_back(static_cast<double>(onset));
        return in;
    }

    const drums::Track kit = drums::renderTrack(notes(), rate, seconds);
    //                                        kick   snare  hat    tom    ride   crash
    const Signal snareMic = micOf(kit, drums::Drum::Snare, {0.12f, 1.0f, 0.2f, 0.2f, 0.1f, 0.1f});
    const Signal hatMic = micOf(kit, drums::Drum::HiHat, {0.05f, 0.25f, 1.0f, 0.08f, 0.3f, 0.2f});
    const std::string snare = drums::writeSet(scratchPath("snare.qub"), {.headMs = std::nullopt});
    const std::string hat = drums::writeSet(scratchPath("hat.qub"), {.drum = drums::Drum::HiHat});
};

// A seek back into another drum's passage, after the lane has played the take through, plays none of that drum's
// bleed however long the passage lasts, and the map keeps none of it: the kick's crescendo on the snare's microphone.
TEST_F(KitTakeWithBleed, ASnareLanesSeekBackIntoTheKicksCrescendoPlaysNoneOfIt)
{
    LaneInstance fresh(core::Lane::Snare, snare);
    const auto straight = fresh.playStretch(snareMic, 0, snareMic.size());
    ASSERT_THAT(between(straight, kicksFrom - 0.1, fillFrom - 0.05), testing::IsEmpty())
        << testing::PrintToString(straight);

    LaneInstance instance(core::Lane::Snare, snare);
    instance.playOn(snareMic, 0, at(seconds - 0.3));
    const auto jumped = instance.playOn(snareMic, at(kicksFrom - 0.1), at(fillFrom - 0.05));
    instance.stop();
    EXPECT_THAT(between(jumped, kicksFrom - 0.1, fillFrom - 0.05), testing::IsEmpty()) << testing::PrintToString(jumped);
    EXPECT_THAT(timesOf(instance.playStretch(snareMic, 0, snareMic.size())),
                testing::Pointwise(testing::DoubleNear(0.002 * rate), timesOf(straight)))
        << "the map after the seek";
}

// A seek into the snare's fill, onto a stroke's first touch or between two, plays every snare of the fill from where it
// lands: soft as they are, they are spread as the lane's loud strokes are.
TEST_F(KitTakeWithBleed, ASnareLanesSeekIntoTheFillPlaysItsSnares)
{
    const auto hasEvery = [](const std::vector<double>& played, const std::vector<double>& snares) {
        return std::ranges::all_of(snares, [&](double snareAt) {
            return std::ranges::any_of(played, [&](double time) { return std::abs(time - snareAt) < 0.002 * rate; });
        });
    };
    LaneInstance fresh(core::Lane::Snare, snare);
    const auto straight = fresh.playStretch(snareMic, 0, snareMic.size());
    ASSERT_TRUE(hasEvery(timesOf(straight), onsetsOf(kit, drums::Drum::Snare, fillFrom - 0.1, grooveFrom)))
        << testing::PrintToString(straight);
    for (const double target : {fillFrom - 0.02, fillFrom - 0.001, fillFrom + 0.124, fillFrom + 0.2, fillFrom + 0.3}) {
        SCOPED_TRACE(testing::Message() << "seek to " << target << " s");
        LaneInstance instance(core::Lane::Snare, snare);
        instance.playOn(snareMic, 0, at(rideFrom + 1.0));
        const auto jumped = instance.playOn(snareMic, at(target), at(grooveFrom - 0.05));
        instance.stop();
        EXPECT_TRUE(hasEvery(between(jumped, target, grooveFrom), onsetsOf(kit, drums::Drum::Snare, target, grooveFrom)))
            << testing::PrintToString(jumped);
    }
}

// A hi-hat lane that has played the ride's bleed keeps its soft strokes after a seek back into them, and on every pass
// of a host loop over them: they are spread as the hi-hat's loud strokes are, whatever the lane heard last.
TEST_F(KitTakeWithBleed, AHatLaneThatPlayedTheRidesBleedKeepsItsSoftHatsAfterASeekBack)
{
    LaneInstance fresh(core::Lane::Hat, hat);
    const auto straight = fresh.playStretch(hatMic, 0, at(rideFrom + 4.0));
    const auto hats = onsetsOf(kit, drums::Drum::HiHat, hatsFrom - 0.05, rideFrom - 0.05);
    ASSERT_THAT(between(straight, hatsFrom - 0.05, rideFrom - 0.05),
                testing::Pointwise(testing::DoubleNear(0.002 * rate), hats));
    ASSERT_GT(between(straight, rideFrom, rideFrom + 4.0).size(), 8u) << "the ride's bleed, played as hats";

    LaneInstance instance(core::Lane::Hat, hat);
    instance.playOn(hatMic, 0, at(rideFrom + 4.0));
    const auto jumped = instance.playOn(hatMic, at(softHatsFrom + 0.2), at(rideFrom - 0.05));
    instance.stop();
    EXPECT_THAT(between(jumped, softHatsFrom + 0.2, rideFrom - 0.05),
                testing::Pointwise(testing::DoubleNear(0.002 * rate),
                                   onsetsOf(kit, drums::Drum::HiHat, softHatsFrom + 0.2, rideFrom - 0.05)))
        << testing::PrintToString(jumped);

    LaneInstance looping(core::Lane::Hat, hat);
    looping.playOn(hatMic, 0, at(rideFrom + 4.0));
    constexpr int rounds = 3;
    const double loopFrom = softHatsFrom + 0.2, loopTo = rideFrom - 0.05;
    const auto looped = looping.playStretch(hatMic, at(loopFrom), at(loopTo), rounds);
    std::vector<double> expected;
    for (int round = 0; round < rounds; ++round)
        std::ranges::copy(onsetsOf(kit, drums::Drum::HiHat, loopFrom, loopTo), std::back_inserter(expected));
    EXPECT_THAT(timesOf(looped), testing::Pointwise(testing::DoubleNear(0.002 * rate), expected))
        << testing::PrintToString(looped);
}

TEST_F(TrackMapTest, TheTomSplitsFollowTheSongUntilOneIsMovedByHand)
{
    processor.loadout().currentLane.setCurrentLane(core::Lane::Toms);
    auto& toms = context.map.store.trackMap;
    std::vector<map::Hit> hits;
    for (const float hz : {100.0f, 150.0f, 100.0f, 150.0f})
        hits.push_back({.position = std::ssize(hits) * rate + rate,
                        .velocity = 0.5f,
                        .strength = 0.5f,
                        .lane = core::Lane::Toms,
                        .openness = hz});
    toms.replaceHitsInRange(core::Lane::Toms, hits, 1, map::wholeTimeline);
    context.map.rebuildMap();

    processor.timerCallback();
    processor.timerCallback();
    EXPECT_NEAR(context.rawValue("toms.split2"), 122.47f, 0.1f);
    EXPECT_NEAR(context.noteMapMailbox.latest().tomSplits[1], 122.47f, 0.1f);
    EXPECT_TRUE(processor.tomSplits().isOn());

    set("toms.split2", 130.0f);
    processor.timerCallback();
    EXPECT_FALSE(processor.tomSplits().isOn());
    EXPECT_NEAR(context.rawValue("toms.split2"), 130.0f, 0.01f);

    set("toms.art.fit", 1.0f);
    processor.timerCallback();
    EXPECT_NEAR(context.rawValue("toms.split2"), 122.47f, 0.1f);
}

TEST_F(TrackMapTest, OnlyATimelineThatSaysMoreThanTheTempoIsKept)
{
    playFromStart(Signal(rate));
    EXPECT_EQ(processor.timeline().timeMap(), nullptr);

    host.ppqAtSampleZero = 1.5;
    host.play(Signal(rate));
    processor.timerCallback();
    ASSERT_NE(processor.timeline().timeMap(), nullptr);
    EXPECT_NEAR(processor.timeline().timeMap()->ppqAt(1.5 * rate), 4.5, 1e-6);
}

TEST_F(TrackMapTest, ANewKitThresholdMakesTheLanesAnalysisStale)
{
    auto& coverage = context.map.store.kitCoverage;
    for (const int lane : {core::Lane::Kick, core::Lane::Snare}) {
        coverage.markQueued(lane, {0, 1000});
        coverage.markAnalysed(lane, {0, 1000}, 1);
    }
    processor.timerCallback();
    set("kick.kit.threshold", -24.0f);
    processor.timerCallback();

    EXPECT_EQ(coverage.stateAt(core::Lane::Kick, 500), map::CoverageState::Stale);
    EXPECT_EQ(coverage.stateAt(core::Lane::Snare, 500), map::CoverageState::Analysed);
}

TEST_F(TrackMapTest, TheLogSaysWhyALaneIsNotHeardOnceItsBlendHasSettled)
{
    processor.timerCallback();
    set("snare.mute", 1.0f);
    for (const float blend : {10.0f, 20.0f, 37.0f}) {
        set("snare.blend", blend);
        processor.timerCallback();
        clock.advanceMs(200.0);
    }
    clock.advanceMs(50.0);
    processor.timerCallback();

    EXPECT_THAT(log::recentText(), testing::HasSubstr("D 0x0530 1 37 7 1 1 1 1 0 0 0 0 0"));
    EXPECT_THAT(log::recentText(), testing::Not(testing::HasSubstr("D 0x0530 1 20")));
}

namespace {

/// A recorded hi-hat stroke of Debian's hydrogen-drumkits, mono at 44.1 kHz.
Signal recordedHat(const std::string& name)
{
    const auto take =
        valueOf(core::readAudioFile("/usr/share/hydrogen/data/drumkits/The Black Pearl 1.0/SabianHat" + name + ".wav"));
    const auto interleaved = take.toFloat();
    Signal mono(interleaved.size() / static_cast<std::size_t>(take.channels));
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        mono[i / static_cast<std::size_t>(take.channels)] += interleaved[i] / static_cast<float>(take.channels);
    return mono;
}

} // namespace

// A closed stroke 270 ms after an open one stands too little above the open one's ring for its own decay to be rated,
// so the lane plays it, and sends its note, with the openness in force. The track map keeps that openness, so the
// take's second play sends the same notes as its first.
TEST(HatTake, AStrokeThatCannotBeRatedPlaysFromTheMapAsItPlayedLive)
{
    constexpr int rate = RunningInstance::rate;
    const Signal open = recordedHat("Open-Med"), closed = recordedHat("Closed-Hard");
    Signal take(8 * rate);
    const auto add = [&](const Signal& stroke, std::size_t start) {
        for (std::size_t i = 0; i < stroke.size() && start + i < take.size(); ++i)
            take[start + i] += 0.45f * stroke[i];
    };
    constexpr int bars = 7;
    for (int bar = 0; bar < bars; ++bar) {
        add(open, static_cast<std::size_t>((0.5 + bar) * rate));
        add(closed, static_cast<std::size_t>((0.77 + bar) * rate));
    }
    LaneInstance instance(core::Lane::Hat,
                          buildPath("Brontal 6.vst3/Contents/Resources/Qub Files/Hi-Hats/Starter Hi-Hat.qub"));

    const auto live = instance.playFromStart(take), mapped = instance.playFromStart(take);
    const auto liveNotes = noteOnsOf(live.midi), mappedNotes = noteOnsOf(mapped.midi);
    ASSERT_GE(liveNotes.size(), 2u * bars);
    ASSERT_EQ(mappedNotes.size(), liveNotes.size());
    for (std::size_t i = 0; i < liveNotes.size(); ++i)
        EXPECT_EQ(mappedNotes[i].note, liveNotes[i].note) << "note " << i << " at " << liveNotes[i].time;
}

namespace {

/// A kick sample cut from a take just before its stroke, so that it begins with 5.5 ms of the stroke before it,
/// ringing 24 dB under its peak.
std::vector<float> kickAfterARing(double rate)
{
    const auto stroke = drums::render({.drum = drums::Drum::Kick, .force = 0.95f}, rate);
    const auto ringFrom = static_cast<std::size_t>(0.2 * rate), ringFrames = static_cast<std::size_t>(0.0055 * rate);
    std::vector<float> sample(stroke.begin() + static_cast<std::ptrdiff_t>(ringFrom),
                              stroke.begin() + static_cast<std::ptrdiff_t>(ringFrom + ringFrames));
    const float ringPeak = dsp::peakAbs(sample), strokePeak = dsp::peakAbs(stroke);
    for (float& value : sample)
        value *= strokePeak * dsp::dbToGain(-24.0f) / ringPeak;
    sample.insert(sample.end(), stroke.begin(), stroke.end());
    return sample;
}

} // namespace

// A sample cut from a take begins with what rang before its stroke: the aligner lays its attack on the take's stroke,
// and its notes lie there too, those the lane sends as it plays, on the first pass and from the map, and those of the
// clip dragged out of the map.
TEST_F(KickTake, ASampleThatBeginsOnARingHasItsNotesOnItsAttack)
{
    LaneInstance instance(core::Lane::Kick,
                          drums::writeSet(scratchPath("ringed.qub"), drums::makeSetOf({kickAfterARing(rate)})));
    std::vector<double> strokes;
    for (const auto onset : take.onsets())
        strokes.push_back(static_cast<double>(onset));
    const auto onTheStrokes = testing::Pointwise(testing::DoubleNear(0.0005 * rate), strokes);

    EXPECT_THAT(timesOf(instance.playStretch(take.mix, 0, take.mix.size())), onTheStrokes) << "live";
    EXPECT_THAT(timesOf(instance.playStretch(take.mix, 0, take.mix.size())), onTheStrokes) << "from the map";
    const auto clip = instance.processor.clips().buildMidiClipRequest(core::Lane::Kick);
    std::vector<double> clipped;
    for (const auto& note : clip.notes[core::Lane::Kick])
        clipped.push_back(static_cast<double>(note.samplePos));
    EXPECT_THAT(clipped, onTheStrokes) << "dragged out";
}

} // namespace bt6::test
