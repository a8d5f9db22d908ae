#include "drums/Track.h"
#include "processor/LoadoutFixture.h"
#include "support/gui/NoteOns.h"

#include "dsp/math/UnitRange.h"

#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace bt6::test {

namespace {

/// The three synthetic toms in turn, soft and hard, now and then 125 ms after another.
drums::Track tomTake()
{
    const std::array<float, 3> pitches{drums::highTomHz, drums::midTomHz, drums::floorTomHz};
    std::vector<drums::Note> notes;
    double at = 0.25;
    for (int i = 0; i < 36; ++i) {
        notes.push_back({at,
                         {.drum = drums::Drum::Tom,
                          .force = 0.45f + 0.5f * static_cast<float>((i * 5) % 9) / 8.0f,
                          .seed = static_cast<std::uint32_t>(i + 1),
                          .pitchHz = pitches[static_cast<std::size_t>((i * 7 / 3) % 3)]}});
        at += i % 4 == 3 ? 0.125 : 0.45;
    }
    return drums::renderTrack(notes, 44100.0, at + 1.0);
}

/// Zero crossings per second of the output from 20 to 70 ms after a stroke: the pitch of the sample that it played.
float crossingsPerSecond(const Signal& out, std::int64_t onset)
{
    const auto from = static_cast<std::size_t>(onset + 882), to = std::min(from + 2205, out.size());
    int crossings = 0;
    for (auto k = from; k + 1 < to; ++k)
        crossings += (out[k] < 0.0f) != (out[k + 1] < 0.0f);
    return static_cast<float>(crossings) * 20.0f;
}

} // namespace

class TomRoutes : public LoadoutFixture {
protected:
    /// Plays the take from the start and stops, which lets the splits be fitted to its toms.
    Signal playAndStop() { return playAndStop(take.mix).channels.at(0); }

    Rendered playAndStop(const Signal& mix)
    {
        host.positionSamples = 0;
        host.playing = true;
        auto rendered = host.play(mix);
        processor.timerCallback();
        host.playing = false;
        host.play(Signal(1024));
        processor.timerCallback();
        EXPECT_TRUE(pumpUntil([this] { return context.finishPool.isIdle(); }));
        settle();
        processor.timerCallback();
        settle();
        return rendered;
    }

    /// The median pitch of what each tom of the take played, by the tom's own pitch.
    std::map<float, float> playedPitchByTom(const Signal& out) const
    {
        const auto onsets = take.onsets();
        std::map<float, std::vector<float>> byTom;
        for (std::size_t i = 0; i < onsets.size(); ++i)
            byTom[take.notes[i].stroke.pitchHz].push_back(
                crossingsPerSecond(out, onsets[i] + processor.getLatencySamples()));
        std::map<float, float> medians;
        for (auto& [tom, pitches] : byTom) {
            std::ranges::nth_element(pitches, pitches.begin() + std::ssize(pitches) / 2);
            medians[tom] = pitches[pitches.size() / 2];
        }
        return medians;
    }

    /// Plays the take and checks that toms whose zones are routed alike sound alike, and others do not. Returns how
    /// many samples the toms were routed to.
    int playEachTomItsZonesSample()
    {
        const auto splits = context.retainedState.noteMap.map.tomSplits;
        const auto playedRoutes = routes();
        const auto routeOf = [&](float tomHz) {
            return playedRoutes[static_cast<std::size_t>(dsp::zoneOfValue(tomHz, splits))];
        };
        const auto pitches = playedPitchByTom(playAndStop());
        std::set<std::uint8_t> distinct;
        for (const auto& [tom, played] : pitches) {
            distinct.insert(routeOf(tom));
            for (const auto& [other, otherPlayed] : pitches) {
                const bool sameSample = std::abs(played - otherPlayed) <= 0.1f * std::min(played, otherPlayed);
                EXPECT_EQ(sameSample, routeOf(tom) == routeOf(other)) << "toms at " << tom << " and " << other << " Hz";
            }
        }
        return static_cast<int>(distinct.size());
    }

    std::array<std::uint8_t, 4>& routes()
    {
        return context.retainedState.editPanel.lanes[core::Lane::Toms].routing.zoneSlots;
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        return state;
    }

    void restore(const juce::MemoryBlock& state)
    {
        processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        settle();
        processor.timerCallback();
    }

    void saveAndRestore() { restore(save()); }

    const drums::Track take = tomTake();
    const std::string starterToms = buildPath("Resources/Qub Files/Toms/Starter Toms.qub");
    const std::string starterSnare = buildPath("Resources/Qub Files/Snare Drums/Starter Snare.qub");
};

TEST_F(TomRoutes, EachTomPlaysTheSampleOfItsZoneBeforeAndAfterTheSplitsFitTheSong)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    const auto defaultSplits = context.retainedState.noteMap.map.tomSplits;
    // Before the fit the mid and high toms share a zone's sample; after it each tom has a sample of its own.
    EXPECT_EQ(playEachTomItsZonesSample(), 2);
    EXPECT_NE(context.retainedState.noteMap.map.tomSplits, defaultSplits);
    EXPECT_EQ(playEachTomItsZonesSample(), 3);
}

// A tom take played on the snare's lane and then given a set of toms, which moves it onto the toms lane: its very first
// play there gives each tom the sample of its own zone, measured from the audio that the snare's lane heard, and the
// splits are fitted to those toms already.
TEST_F(TomRoutes, ATakeMovedOntoTheTomsLanePlaysEachTomTheSampleOfItsZoneInItsFirstPlayThere)
{
    ASSERT_EQ(load(core::Lane::Snare, starterSnare).error, "");
    ASSERT_EQ(context.currentLane, core::Lane::Snare);
    playAndStop();
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    ASSERT_EQ(context.currentLane, core::Lane::Toms);
    processor.timerCallback();
    settle();
    processor.timerCallback();
    EXPECT_EQ(playEachTomItsZonesSample(), 3);
}

TEST_F(TomRoutes, RoutesChosenFromTheSongsTomsFollowTheSplitsWhenTheyAreFitted)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    set("toms.art.fit", 0.0f);
    playAndStop();
    loadout.sync.fillTomRoutes();
    const auto chosenAtDefaultSplits = routes();
    set("toms.art.fit", 1.0f);
    EXPECT_NE(context.retainedState.noteMap.map.tomSplits, midi::NoteMap().tomSplits);
    EXPECT_NE(routes(), chosenAtDefaultSplits);
    EXPECT_EQ(playEachTomItsZonesSample(), 3);
}

TEST_F(TomRoutes, ASetOfRoutesThatTheProgramDidNotChooseIsKeptInTheSessionAndThroughAFit)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    const auto defaultSplits = context.retainedState.noteMap.map.tomSplits;
    routes() = {1, 2, 3, 3};
    processor.loadout().publisher.applyAllLaneStacks();
    saveAndRestore();
    playAndStop();
    EXPECT_NE(context.retainedState.noteMap.map.tomSplits, defaultSplits);
    EXPECT_EQ(routes(), (std::array<std::uint8_t, 4>{1, 2, 3, 3}));
}

TEST_F(TomRoutes, RoutesThatTheProgramChoseStillFollowTheSplitsAfterASessionIsRestored)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    set("toms.art.fit", 0.0f);
    playAndStop();
    loadout.sync.fillTomRoutes();
    saveAndRestore();
    set("toms.art.fit", 1.0f);
    EXPECT_NE(context.retainedState.noteMap.map.tomSplits, midi::NoteMap().tomSplits);
    EXPECT_EQ(playEachTomItsZonesSample(), 3);
}

TEST_F(TomRoutes, ASessionThatLeftTheRoutesUnsetHasThemFilledWhenItsSetLoads)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    routes() = {};
    const auto session = save();
    // As in a new instance, which loads the session's set.
    processor.loadout().sets.unloadLane(core::Lane::Toms);
    restore(session);
    ASSERT_EQ(context.retainedState.noteMap.map.tomSplits, midi::NoteMap().tomSplits);
    // Before the splits are fitted the mid and high toms share a zone's sample, but the floor tom has its own.
    EXPECT_EQ(playEachTomItsZonesSample(), 2);
}

} // namespace bt6::test

namespace bt6::test {

TEST_F(TomRoutes, ARestoredSessionFillsItsUnsetRoutesFromItsOwnSong)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    // Splits of the user's that give the floor, mid and high toms the three lowest zones.
    set("toms.art.fit", 0.0f);
    const std::array<float, 3> splits{105.0f, 150.0f, 260.0f};
    for (std::size_t i = 0; i < splits.size(); ++i)
        set("toms.split" + std::to_string(i + 1), splits[i]);
    playAndStop();
    ASSERT_EQ(context.retainedState.noteMap.map.tomSplits, splits);
    routes() = {};
    const auto session = save();

    // A new instance, which knows no song before the session brings its own.
    PluginHost fresh{std::make_unique<Brontal6AudioProcessor>()};
    fresh.prepare(44100.0, 512, true);
    auto& restored = static_cast<Brontal6AudioProcessor&>(fresh.plugin());
    restored.setStateInformation(session.getData(), static_cast<int>(session.getSize()));
    ASSERT_TRUE(pumpUntil([&] { return restored.context().loadPool.isIdle(); }));
    pumpPending();
    restored.timerCallback();

    const auto& state = restored.context().retainedState;
    ASSERT_EQ(state.noteMap.map.tomSplits, splits);
    // Each of the song's three toms has a zone of its own, and so a sound of its own.
    std::set<std::uint8_t> sounds;
    for (const float tomHz : {drums::highTomHz, drums::midTomHz, drums::floorTomHz})
        sounds.insert(state.editPanel.lanes[core::Lane::Toms].routing.zoneSlots[static_cast<std::size_t>(
            dsp::zoneOfValue(tomHz, splits))]);
    EXPECT_EQ(sounds.size(), 3u);
}

} // namespace bt6::test

namespace bt6::test {

TEST_F(TomRoutes, RoutesThatTheUserSetForANewSetAreKeptThroughAFit)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    set("toms.art.fit", 0.0f);
    playAndStop();
    loadout.sync.fillTomRoutes();
    const auto chosenForTheStarterToms = routes();

    // Names that do not tell the toms apart, so the program chooses nothing for them.
    drums::SetRecipe recipe{.drum = drums::Drum::Tom, .name = "Pads"};
    for (const auto& [name, hz] : {std::pair("Pad A", drums::midTomHz), std::pair("Pad B", drums::floorTomHz),
                                   std::pair("Pad C", drums::highTomHz)})
        recipe.articulations.push_back({name, {.drum = drums::Drum::Tom, .pitchHz = hz}});
    ASSERT_EQ(load(core::Lane::Toms, drums::writeSet(scratchPath("Pads.qub"), recipe)).error, "");
    // Loading the set fitted the splits already: they are put back, so that the next fit moves them.
    set("toms.art.fit", 0.0f);
    const auto defaults = midi::NoteMap().tomSplits;
    for (std::size_t i = 0; i < defaults.size(); ++i)
        set("toms.split" + std::to_string(i + 1), defaults[i]);
    // The user gives the new set's sounds the zones that the program gave the old set's.
    routes() = chosenForTheStarterToms;
    processor.loadout().publisher.applyAllLaneStacks();

    set("toms.art.fit", 1.0f);
    ASSERT_NE(context.retainedState.noteMap.map.tomSplits, midi::NoteMap().tomSplits);
    EXPECT_EQ(routes(), chosenForTheStarterToms);
}

} // namespace bt6::test

namespace bt6::test {

namespace {

struct Stroke {
    float tomHz = 0.0f;
    double afterFloorMs = 0.0; ///< 0 for a stroke struck alone
};

/// A hard floor tom, then 100, 150 or 200 ms later a high or mid tom, while the floor tom still rings; and the high
/// and mid toms struck alone. The strokes in take order.
std::pair<drums::Track, std::vector<Stroke>> afterFloorTake()
{
    std::vector<drums::Note> notes;
    std::vector<Stroke> strokes;
    double at = 0.25;
    const auto strike = [&](float hz, float force, double afterFloorMs) {
        notes.push_back({at,
                         {.drum = drums::Drum::Tom,
                          .force = force,
                          .seed = static_cast<std::uint32_t>(notes.size() + 1),
                          .pitchHz = hz}});
        strokes.push_back({hz, afterFloorMs});
    };
    for (const float tomHz : {drums::highTomHz, drums::midTomHz}) {
        for (const double gapMs : {100.0, 150.0, 200.0}) {
            strike(drums::floorTomHz, 0.95f, 0.0);
            at += gapMs / 1000.0;
            strike(tomHz, 0.7f, gapMs);
            at += 1.2;
        }
        for (const float force : {0.7f, 0.9f}) {
            strike(tomHz, force, 0.0);
            at += 1.0;
        }
    }
    return {drums::renderTrack(notes, 44100.0, at + 1.0), strokes};
}

/// The note that each onset sent: the nearest within 25 ms; -1 for none.
std::vector<int> notesAt(std::span<const std::int64_t> onsets, const juce::MidiBuffer& midi, int latency)
{
    const auto sent = noteOnsOf(midi);
    std::vector<int> notes;
    for (const auto onset : onsets) {
        int note = -1;
        std::int64_t nearest = 1103;
        for (const auto& on : sent)
            if (const auto off = std::abs(on.time - latency - onset); off < nearest) {
                nearest = off;
                note = on.note;
            }
        notes.push_back(note);
    }
    return notes;
}

} // namespace

// The first play knows only the default splits and the second those fitted to the take, so a tom's note may change
// from one to the other; but in each play a tom sends one note, whether a louder floor tom rings under it or not.
// Measured from that ring, the high tom went out as the floor tom.
TEST_F(TomRoutes, ATomStruckWhileALouderFloorTomRingsSendsItsOwnNoteInEachPlay)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    const auto [fill, strokes] = afterFloorTake();
    const auto onsets = fill.onsets();
    ASSERT_EQ(onsets.size(), strokes.size());
    for (const int play : {1, 2}) {
        const auto notes = notesAt(onsets, playAndStop(fill.mix).midi, processor.getLatencySamples());
        std::map<float, int> aloneNote;
        for (std::size_t i = 0; i < strokes.size(); ++i)
            if (strokes[i].afterFloorMs == 0.0)
                aloneNote.try_emplace(strokes[i].tomHz, notes[i]);
        ASSERT_EQ(aloneNote.size(), 3u);
        const std::set distinct{aloneNote[drums::highTomHz], aloneNote[drums::midTomHz], aloneNote[drums::floorTomHz]};
        EXPECT_EQ(distinct.size(), 3u) << "play " << play;
        for (std::size_t i = 0; i < strokes.size(); ++i)
            EXPECT_EQ(notes[i], aloneNote[strokes[i].tomHz])
                << strokes[i].tomHz << " Hz, " << strokes[i].afterFloorMs << " ms after a floor tom, play " << play;
    }
}

} // namespace bt6::test

namespace bt6::test {

namespace {

/// The strokes rendered and cut `cutAt` seconds in: a stroke before the cut is heard only by its ring at the take's
/// start, and its onset lies before 0.
drums::Track cutTake(std::vector<drums::Note> notes, double cutAt, double seconds)
{
    auto track = drums::renderTrack(notes, 44100.0, cutAt + seconds);
    track.mix.erase(track.mix.begin(), track.mix.begin() + static_cast<std::ptrdiff_t>(std::llround(cutAt * 44100.0)));
    for (auto& note : track.notes)
        note.seconds -= cutAt;
    return track;
}

drums::Note tomAt(double seconds, float tomHz, float force, std::uint32_t seed)
{
    return {seconds, {.drum = drums::Drum::Tom, .force = force, .seed = seed, .pitchHz = tomHz}};
}

} // namespace

// A take that begins while a floor tom rings, struck before it, and a high tom 20 ms in. What rang before the high
// tom is only the take's first 20 ms: taken for 82 ms with silence before the take, the floor tom's ring seemed to
// begin with the high tom, and the high tom went out as the floor tom, live and from the map.
TEST_F(TomRoutes, AHighTomStruckAsATakeBeginsOnAFloorTomsRingSendsItsOwnNote)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    set("toms.art.fit", 0.0f);
    const auto take = cutTake({tomAt(0.0, drums::floorTomHz, 0.63f, 1), tomAt(0.191, drums::highTomHz, 0.48f, 2),
                               tomAt(2.171, drums::highTomHz, 0.7f, 3), tomAt(3.171, drums::floorTomHz, 0.7f, 4)},
                              0.171, 4.0);
    const auto onsets = take.onsets();
    for (const int play : {1, 2}) {
        const auto notes =
            notesAt(std::span(onsets).subspan(1), playAndStop(take.mix).midi, processor.getLatencySamples());
        ASSERT_NE(notes[1], notes[2]) << "play " << play;
        EXPECT_EQ(notes[0], notes[1]) << "play " << play;
    }
}

// A loop that begins 56 ms after a floor tom was struck, so that it rings into the loop, with a high tom 27 ms in; a
// floor tom rings at the loop's end. Playback begins at the loop's start, and after each wrap what rang before the
// high tom is the loop's first 27 ms only: read across the wrap, the loop's end told nothing of the floor tom ringing
// on, which then seemed to begin with the high tom, and the high tom went out as the floor tom in every round.
TEST_F(TomRoutes, AHighTomStruckJustAfterALoopsStartSendsItsOwnNoteInEveryRound)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    set("toms.art.fit", 0.0f);
    constexpr std::int64_t loopStart = 44032, loopEnd = 88064;
    const auto take = drums::renderTrack(std::vector{tomAt(0.9422, drums::floorTomHz, 0.88f, 1),
                                                     tomAt(1.0255, drums::highTomHz, 0.89f, 2),
                                                     tomAt(1.7386, drums::floorTomHz, 0.57f, 3)},
                                         44100.0, 2.5);
    constexpr int rounds = 3;
    Signal cycle;
    for (int round = 0; round < rounds; ++round)
        cycle.insert(cycle.end(), take.mix.begin() + loopStart, take.mix.begin() + loopEnd);
    cycle.resize(cycle.size() + static_cast<std::size_t>(processor.getLatencySamples()) + 4096);

    host.positionSamples = loopStart;
    host.looping = true;
    host.betweenBlocks = [this] {
        if (host.positionSamples >= loopEnd)
            host.positionSamples -= loopEnd - loopStart;
    };
    const auto midi = host.play(cycle).midi;
    host.betweenBlocks = nullptr;

    const auto onsets = take.onsets();
    std::vector<std::int64_t> inCycle;
    for (int round = 0; round < rounds; ++round)
        for (const std::size_t stroke : {1, 2})
            inCycle.push_back(onsets[stroke] - loopStart + round * (loopEnd - loopStart));
    const auto notes = notesAt(inCycle, midi, processor.getLatencySamples());
    for (int round = 0; round < rounds; ++round) {
        const auto high = notes[2 * static_cast<std::size_t>(round)],
                   floor = notes[2 * static_cast<std::size_t>(round) + 1];
        ASSERT_NE(floor, -1) << "round " << round + 1;
        EXPECT_NE(high, floor) << "round " << round + 1;
        EXPECT_EQ(high, notes[0]) << "round " << round + 1;
    }
}

} // namespace bt6::test

namespace bt6::test {

// A drummer plays live while the host stands: there is no run of playback, and what rang before a tom is read from the
// lane's history as far as it reaches, wherever the host's blocks begin. Read only from the start of the block that the
// tom's window fell in, a floor tom's ring under a high or mid tom struck just after that start seemed to begin with
// it, and the tom went out as the floor tom.
TEST_F(TomRoutes, ATomStruckOnAFloorTomsRingWhileTheHostStandsSendsItsOwnNoteAtAnyBlockSize)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    constexpr int longBlock = 4096;
    std::vector<drums::Note> notes;
    std::vector<float> tomOf;
    const auto strike = [&](double seconds, float hz, float force) {
        notes.push_back({seconds,
                         {.drum = drums::Drum::Tom,
                          .force = force,
                          .seed = static_cast<std::uint32_t>(notes.size() + 1),
                          .pitchHz = hz}});
        tomOf.push_back(hz);
    };
    std::int64_t block = 8;
    for (const float hz : {drums::highTomHz, drums::midTomHz})
        for (const std::int64_t into : {150, 300, 600}) {
            const double at = static_cast<double>(block * longBlock + into) / 44100.0;
            strike(at - 0.15, drums::floorTomHz, 0.95f);
            strike(at, hz, 0.7f);
            block += 14;
        }
    for (const float hz : {drums::highTomHz, drums::midTomHz, drums::floorTomHz}) {
        strike(static_cast<double>(block * longBlock) / 44100.0, hz, 0.7f);
        block += 14;
    }
    const auto take = drums::renderTrack(notes, 44100.0, static_cast<double>(block * longBlock) / 44100.0);
    const auto onsets = take.onsets();
    ASSERT_EQ(onsets.size(), tomOf.size());
    for (const int blockSize : {512, longBlock}) {
        host.prepare(44100.0, blockSize, true);
        settle();
        host.playing = false;
        auto input = take.mix;
        input.resize(input.size() + static_cast<std::size_t>(processor.getLatencySamples() + 2 * longBlock));
        const auto sent = notesAt(onsets, host.play(input).midi, processor.getLatencySamples());
        const std::map<float, int> aloneNote{{drums::highTomHz, sent[sent.size() - 3]},
                                             {drums::midTomHz, sent[sent.size() - 2]},
                                             {drums::floorTomHz, sent[sent.size() - 1]}};
        ASSERT_EQ(std::set({sent[sent.size() - 3], sent[sent.size() - 2], sent[sent.size() - 1]}).size(), 3u);
        for (std::size_t i = 0; i + 3 < sent.size(); ++i)
            EXPECT_EQ(sent[i], aloneNote.at(tomOf[i])) << tomOf[i] << " Hz, stroke " << i << ", blocks of " << blockSize;
    }
}

} // namespace bt6::test

namespace bt6::test {

namespace {

/// The toms' close mic of a rock beat with its tom fills, the other drums bleeding in 17 to 29 dB down, peaks at
/// -16 dBFS, at `rate`.
Signal tomsMicOfABeat(double rate)
{
    const auto track = drums::renderTrack(drums::rockBeat(12, 132, 0.0), rate, 22.5);
    Signal mic(track.mix.size(), 0.0f);
    using enum drums::Drum;
    for (const auto& [drum, gain, delayMs] :
         {std::tuple(Tom, 1.0f, 0.0), std::tuple(Snare, 0.1f, 0.45), std::tuple(Kick, 0.07f, 0.6),
          std::tuple(HiHat, 0.05f, 0.55), std::tuple(Ride, 0.06f, 0.5), std::tuple(Crash, 0.06f, 0.5)}) {
        const auto delay = static_cast<std::size_t>(std::lround(delayMs * rate / 1000.0));
        const auto& stem = track.stem(drum);
        for (std::size_t i = delay; i < mic.size(); ++i)
            mic[i] += gain * stem[i - delay];
    }
    const float peak = std::ranges::max(mic, {}, [](float sample) { return std::abs(sample); });
    for (float& sample : mic)
        sample *= std::pow(10.0f, -16.0f / 20.0f) / std::abs(peak);
    return mic;
}

} // namespace

// A tom's note leaves where the tom is, with the same number and velocity, whatever the host's block size. Below the
// input rate the analysis signal trails the input; a slow tom's window, placed to end where its hit starts, had not
// all come by then in small blocks, and at 88.2 and 96 kHz in blocks of 32 such toms went out 30 ms late, one as
// another tom.
TEST(TomNotes, AreTheSameAtAnyBlockSizeAndRate)
{
    for (const double rate : {48000.0, 88200.0, 96000.0}) {
        auto mic = tomsMicOfABeat(rate);
        std::optional<std::vector<NoteOn>> reference;
        for (const int blockSize : {256, 32}) {
            PluginHost host{std::make_unique<Brontal6AudioProcessor>()};
            auto& processor = static_cast<Brontal6AudioProcessor&>(host.plugin());
            host.prepare(rate, blockSize, true);
            QubLoadOutcome outcome{"no answer"};
            processor.loadout().loader.loadQubAsync(
                {core::Lane::Toms, buildPath("Resources/Qub Files/Toms/Starter Toms.qub"), QubLoadOrigin::User},
                [&](const QubLoadOutcome& answer) { outcome = answer; });
            for (int hop = 0; hop < 4; ++hop) {
                ASSERT_TRUE(pumpUntil([&] { return processor.context().loadPool.isIdle(); }));
                pumpPending();
            }
            ASSERT_EQ(outcome.error, "");
            auto input = mic;
            input.resize(input.size() + static_cast<std::size_t>(processor.getLatencySamples() + 4096));
            const auto notes = noteOnsOf(host.play(input).midi);
            if (!reference) {
                ASSERT_GE(notes.size(), 10u) << rate << " Hz";
                reference = notes;
                continue;
            }
            const auto timeNumberVelocity = [](const NoteOn& on) { return std::tuple(on.time, on.note, on.velocity); };
            EXPECT_EQ(notes.size(), reference->size()) << rate << " Hz, blocks of " << blockSize;
            for (std::size_t i = 0; i < std::min(notes.size(), reference->size()); ++i)
                EXPECT_EQ(timeNumberVelocity(notes[i]), timeNumberVelocity((*reference)[i]))
                    << "note " << i << ", " << rate << " Hz, blocks of " << blockSize;
        }
    }
}

} // namespace bt6::test

namespace bt6::test {

// Live mode plays each tom with no look-ahead and its note waits until the tom's pitch has been heard. That note named
// the zone that the tom played before its pitch was known, so every tom went out as the mid tom.
TEST_F(TomRoutes, InLiveModeEachTomsNoteNamesItsOwnTom)
{
    ASSERT_EQ(load(core::Lane::Toms, starterToms).error, "");
    setMode(params::InputMode::Live);
    settle();
    std::vector<drums::Note> notes;
    const std::array<float, 3> toms{drums::highTomHz, drums::midTomHz, drums::floorTomHz};
    for (int i = 0; i < 12; ++i)
        notes.push_back({0.5 + 0.5 * i,
                         {.drum = drums::Drum::Tom,
                          .force = 0.8f,
                          .seed = static_cast<std::uint32_t>(i + 1),
                          .pitchHz = toms[static_cast<std::size_t>(i % 3)]}});
    const auto take = drums::renderTrack(notes, 44100.0, 7.0);
    const auto onsets = take.onsets();
    ASSERT_EQ(onsets.size(), notes.size());
    const auto sent = noteOnsOf(playAndStop(take.mix).midi);
    std::map<float, std::set<int>> notesOfTom;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const auto start = onsets[i] + processor.getLatencySamples();
        const auto first = std::ranges::find_if(sent, [&](const auto& on) { return on.time >= start - 220; });
        ASSERT_NE(first, sent.end()) << "stroke " << i;
        ASSERT_LT(first->time, start + 5292) << "stroke " << i;
        notesOfTom[notes[i].stroke.pitchHz].insert(first->note);
    }
    for (const auto& [tom, sentNotes] : notesOfTom)
        EXPECT_EQ(sentNotes.size(), 1u) << tom << " Hz";
    EXPECT_EQ((std::set{*notesOfTom[drums::highTomHz].begin(), *notesOfTom[drums::midTomHz].begin(),
                        *notesOfTom[drums::floorTomHz].begin()})
                  .size(),
              3u);
}

} // namespace bt6::test
