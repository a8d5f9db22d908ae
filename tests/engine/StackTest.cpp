#include "drums/Track.h"
#include "import/AudioFileReader.h"
#include "support/EngineRig.h"
#include "support/Results.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

namespace bt6::test {
namespace {

using drums::Drum;
using engine::StackRouting;

const Signal snare = shortStroke(Drum::Snare);

/// Told apart in the output by its pitch.
Signal ping(double hz, double seconds = 0.2)
{
    auto tone = sine(static_cast<std::size_t>(seconds * 44100), hz, 44100, 0.4f);
    mixInto(tone, noise(64), 0);
    return tone;
}

bool sounds(const Signal& output, std::int64_t onset, double hz)
{
    return amplitudeAt(part(output, onset + 3528 + 1500, 4410), hz, 44100) > 0.03;
}

/// A set with one ping for each articulation.
engine::InstrumentPtr articulatedPings(const EngineRig& rig, const std::vector<Signal>& pings)
{
    auto instrument = rig.instrumentOf(pings);
    std::vector<engine::LayerTable::Record> records;
    for (int sample = 1; sample <= std::ssize(pings); ++sample) {
        records.push_back({.band = 1, .position = 1, .articulation = sample, .sample = sample});
        instrument->places[sample - 1] = {1, static_cast<std::uint8_t>(sample)};
    }
    instrument->layers = engine::LayerTable(1, std::array{0.5f}, records);
    return instrument;
}

void route(EngineRig& rig, const StackRouting& routing)
{
    rig.compiler->updateTables(rig.lane, [&](engine::LaneTables& tables) { tables.routing = routing; });
}

const StackRouting tomRouting{
    .mode = StackRouting::Mode::Toms, .enabled = true, .splits = {105.0f, 150.0f, 210.0f}, .zoneSlots = {1, 2, 3, 0}};
const StackRouting hatRouting{.mode = StackRouting::Mode::HiHat, .enabled = true, .splits = {0.465f, 0.798f}};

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

drums::Track threeToms()
{
    std::vector<drums::Note> notes;
    for (const float hz : {drums::highTomHz, drums::floorTomHz, drums::midTomHz})
        notes.push_back({0.25 + 1.5 * static_cast<double>(notes.size()), {.drum = Drum::Tom, .pitchHz = hz}});
    return drums::renderTrack(notes, 44100, 4.0);
}

TEST(Stack, SlotsStandInForTheLaneWithinTheirVelocityWindows)
{
    for (const bool live : {false, true}) {
        EngineRig rig;
        if (live)
            rig.goLive();
        rig.load(ping(500.0));
        rig.engine->exchangeSlotInstrument(rig.lane, 0, rig.instrumentOf({ping(900.0)}));
        rig.engine->exchangeSlotInstrument(rig.lane, 1, rig.instrumentOf({ping(1400.0)}));
        rig.set("snare.stack2.lo", 64.0f);
        auto input = trackOf(snare, {8000}, 66150, 0.35f);
        mixInto(input, snare, 44100);
        const auto output = rig.render(input);

        const auto early = 3528 - rig.engine->latency();
        EXPECT_FALSE(sounds(output, 44100 - early, 500.0));
        EXPECT_TRUE(sounds(output, 8000 - early, 900.0));
        EXPECT_TRUE(sounds(output, 44100 - early, 900.0));
        EXPECT_FALSE(sounds(output, 8000 - early, 1400.0));
        EXPECT_TRUE(sounds(output, 44100 - early, 1400.0));
    }
}

TEST(Stack, EachSlotAlignsItsOwnSampleAtItsOwnLevel)
{
    Signal lateSnare(200);
    lateSnare.insert(lateSnare.end(), snare.begin(), snare.end());
    EngineRig rig;
    rig.load(ping(500.0));
    rig.engine->exchangeSlotInstrument(rig.lane, 0, rig.instrumentOf({snare}));
    rig.engine->exchangeSlotInstrument(rig.lane, 1, rig.instrumentOf({lateSnare}));
    rig.set("snare.stack1.level", 75.0f);
    rig.set("snare.stack2.level", 25.0f);
    const auto input = trackOf(snare, {8000, 20011, 33333}, 50000);
    EXPECT_LT(errorDb(rig.render(input), rig.delayedByLatency(input)), -20.0);
}

TEST(Stack, CopiesOfOneSetPlayTheSameTakes)
{
    const auto input = drums::renderTrack(drums::pulse({}, 8, 0.3), 44100, 3.0).mix;
    const engine::InstrumentPtr set = drums::makeInstrument({.bands = 1, .takes = 6});
    EngineRig alone, stacked;
    alone.engine->exchangeLaneInstrument(alone.lane, set);
    stacked.engine->exchangeLaneInstrument(stacked.lane, set);
    for (const int slot : {0, 1}) {
        stacked.engine->exchangeSlotInstrument(stacked.lane, slot, set);
        stacked.set("snare.stack" + std::to_string(slot + 1) + ".level", 50.0f);
    }
    EXPECT_LT(errorDb(stacked.render(input), alone.render(input)), -60.0);
}

TEST(Stack, CopiesOfOneSetPlaceAFillOnItsOwnRingAlike)
{
    // A sample too unlike the toms to match: each stroke is placed by its onset, which on the last stroke's ring is
    // read from before the window where the stroke comes soon after the window begins.
    std::vector<drums::Note> fill;
    const std::array pitches{drums::floorTomHz, drums::midTomHz, drums::highTomHz};
    for (int stroke = 0; stroke < 24; ++stroke)
        fill.push_back({0.25 + 0.125 * stroke + 0.002 * (stroke % 5),
                        {.drum = Drum::Tom,
                         .force = 0.95f - 0.1f * static_cast<float>(stroke % 4),
                         .pitchHz = pitches[static_cast<std::size_t>(stroke) % pitches.size()]}});
    const auto input = drums::renderTrack(fill, 44100, 4.0).mix;
    EngineRig alone, stacked;
    alone.load(ping(500.0));
    stacked.load(ping(500.0));
    for (const int slot : {0, 1}) {
        stacked.engine->exchangeSlotInstrument(stacked.lane, slot, stacked.instrumentOf({ping(500.0)}));
        stacked.set("snare.stack" + std::to_string(slot + 1) + ".level", 50.0f);
    }
    EXPECT_LT(errorDb(stacked.render(input), alone.render(input)), -60.0);
}

TEST(Zones, EachTomPlaysTheArticulationOfItsPitch)
{
    EngineRig rig;
    rig.lane = core::Lane::Toms;
    rig.engine->exchangeLaneInstrument(rig.lane, articulatedPings(rig, {ping(500.0), ping(900.0), ping(1400.0)}));
    route(rig, tomRouting);
    const auto track = threeToms();
    const auto output = rig.render(track.mix);

    ASSERT_EQ(rig.played.size(), 3u);
    const std::array zones{2, 0, 1};
    const std::array pings{500.0, 900.0, 1400.0};
    for (std::size_t hit = 0; hit < zones.size(); ++hit) {
        EXPECT_EQ(rig.played[hit].zone, zones[hit]);
        EXPECT_NEAR(rig.played[hit].zoneValue, track.notes[hit].stroke.pitchHz, 12.0f);
        for (int zone = 0; zone < 3; ++zone)
            EXPECT_EQ(sounds(output, track.onsets()[hit], pings[zone]), zone == zones[hit]) << hit << ' ' << zone;
    }
}

TEST(Zones, AClassSlotTakesItsZoneAndLeavesTheRest)
{
    EngineRig rig;
    rig.lane = core::Lane::Toms;
    rig.load(ping(500.0));
    route(rig, tomRouting);
    rig.engine->exchangeSlotInstrument(rig.lane, 60, rig.instrumentOf({ping(900.0)}));
    rig.compiler->setSlotRecord(rig.lane, 60, {.classKind = engine::SlotClass::Toms, .classIndex = 1});
    rig.compiler->setSlotWord(rig.lane, 60, engine::zoneBit(0));
    const auto track = threeToms();
    const auto output = rig.render(track.mix);

    for (std::size_t hit = 0; hit < track.notes.size(); ++hit) {
        const bool isFloorTom = track.notes[hit].stroke.pitchHz == drums::floorTomHz;
        EXPECT_EQ(sounds(output, track.onsets()[hit], 900.0), isFloorTom);
        EXPECT_EQ(sounds(output, track.onsets()[hit], 500.0), !isFloorTom);
    }
}

TEST(Zones, AClosedHiHatChokesAnOpenOne)
{
    EngineRig rig;
    rig.lane = core::Lane::Hat;
    rig.engine->exchangeLaneInstrument(rig.lane, articulatedPings(rig, {ping(500.0), ping(1400.0, 2.0)}));
    route(rig, hatRouting);
    auto* tap = rig.engine->laneBank().reporter.tapOf(core::Lane::Hat);
    tap->attached = true;
    const std::array notes{drums::Note{0.25, {.drum = Drum::HiHat, .force = 1.0f, .openness = 1.0f}},
                           drums::Note{1.25, {.drum = Drum::HiHat, .force = 1.0f}}};
    const auto output = rig.render(drums::renderTrack(notes, 44100, 2.0).mix);

    ASSERT_EQ(rig.played.size(), 2u);
    EXPECT_GT(rig.played[0].zoneValue, rig.played[1].zoneValue);
    EXPECT_TRUE(sounds(output, 11025, 1400.0));
    EXPECT_TRUE(sounds(output, 45000, 1400.0));
    EXPECT_TRUE(sounds(output, 55125, 500.0));
    EXPECT_FALSE(sounds(output, 55125 + 4410, 1400.0));
    EXPECT_NEAR(tap->hits.pop()->position, 11025, 100);
}

// A closed stroke 270 ms after an open one stands too little above the open one's ring for its own decay to be rated,
// so it plays the openness in force, the open one's. Its report, which chooses its MIDI note, says so, as the kit map
// does when it keeps that openness for the next play.
TEST(Zones, AHiHatStrokeThatCannotBeRatedIsReportedWithTheOpennessThatItPlays)
{
    EngineRig rig;
    rig.lane = core::Lane::Hat;
    constexpr std::array pingHz{500.0, 900.0, 1400.0};
    rig.engine->exchangeLaneInstrument(rig.lane,
                                       articulatedPings(rig, {ping(pingHz[0]), ping(pingHz[1]), ping(pingHz[2])}));
    route(rig, hatRouting);
    constexpr std::array<std::int64_t, 2> onsets{11025, 22932};
    Signal input(66150);
    mixInto(input, recordedHat("Open-Med"), onsets[0], 0.45f);
    mixInto(input, recordedHat("Closed-Hard"), onsets[1], 0.45f);
    const auto output = rig.render(input);

    ASSERT_EQ(rig.played.size(), 2u);
    EXPECT_GE(rig.played[0].zoneValue, 0.0f);
    EXPECT_EQ(rig.played[1].zoneValue, rig.played[0].zoneValue);
    EXPECT_EQ(rig.played[1].zone, rig.played[0].zone);
    for (const double hz : pingHz)
        EXPECT_EQ(sounds(output, onsets[1], hz), sounds(output, onsets[0], hz)) << hz;
}

TEST(Zones, MidiNotesGoByTheirZoneOrElseByThePedal)
{
    EngineRig rig;
    rig.lane = core::Lane::Hat;
    rig.engine->exchangeLaneInstrument(rig.lane, articulatedPings(rig, {ping(500.0), ping(900.0), ping(1400.0)}));
    route(rig, hatRouting);
    rig.set("input.midiTrigger", 1.0f);
    const auto output = rig.render(Signal(44100), [&](std::int64_t frame) {
        if (frame == 256)
            rig.engine->laneBank().setHatOpenness(0.5f);
        if (frame == 2560 || frame == 25600)
            rig.engine->addMidiTrigger(
                {.lane = core::Lane::Hat, .velocity = 1.0f, .zone = std::int8_t(frame == 2560 ? 2 : -1)});
    });
    EXPECT_TRUE(sounds(output, 2560, 1400.0));
    EXPECT_TRUE(sounds(output, 25600, 900.0));
}

TEST(Zones, ATomsNoteWaitsForItsPitchOnlyWhereThePitchChoosesTheNote)
{
    // Live mode looks ahead 2 ms and Drum mode 80 ms, less than the 94 ms in which a tom's pitch is measured. Where
    // the lane sorts its hits into zones, a live note waits for the pitch that chooses it; otherwise every note
    // leaves with its hit, and the pitch follows to the trigger range overlay.
    const auto track = threeToms();
    const auto stroke = track.onsets()[1];
    for (const bool live : {true, false}) {
        for (const bool zones : {true, false}) {
            SCOPED_TRACE(std::string(live ? "live" : "drum") + (zones ? ", zones" : ", no zones"));
            EngineRig rig;
            rig.lane = core::Lane::Toms;
            if (live)
                rig.goLive();
            rig.engine->exchangeLaneInstrument(rig.lane,
                                               drums::makeInstrument({.drum = Drum::Tom, .bands = 1, .takes = 1}));
            if (zones)
                route(rig, tomRouting);
            auto* tap = rig.engine->laneBank().reporter.tapOf(rig.lane);
            tap->attached = true;
            rig.render(track.mix);

            ASSERT_EQ(rig.played.size(), 3u);
            const bool waits = live && zones;
            const auto due = stroke + (waits ? static_cast<std::int64_t>(0.094 * 44100) : rig.engine->latency());
            EXPECT_NEAR(rig.played[1].frame, due, waits ? 512 : 0.005 * 44100);
            if (waits) {
                EXPECT_NEAR(rig.played[1].zoneValue, drums::floorTomHz, 8.0f);
            }

            std::vector<float> shown;
            while (const auto hit = tap->hits.pop())
                shown.push_back(hit->value);
            ASSERT_EQ(shown.size(), 3u);
            EXPECT_NEAR(shown[1], drums::floorTomHz, 8.0f);
        }
    }
}

/// A tom whose body swells, so that it reaches half its peak some way after it is struck.
Signal swellingTom(float pitchHz)
{
    constexpr double swellSeconds = 0.04;
    Signal tom = drums::render({.drum = Drum::Tom, .force = 0.8f, .pitchHz = pitchHz}, 44100);
    tom.resize(static_cast<std::size_t>(0.4 * 44100));
    for (std::size_t i = 0; i < tom.size() / 2; ++i)
        tom[tom.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(tom.size() / 2);
    const auto swell = static_cast<std::size_t>(swellSeconds * 44100);
    for (std::size_t i = 0; i < swell; ++i)
        tom[i] *= 0.15f + 0.85f * static_cast<float>(i) / static_cast<float>(swell);
    return tom;
}

// A tom's pitch window begins where it reaches half its peak, which on a swelling stroke lies so late that the
// window would end after the look-ahead. Measured on the window that has come by the hit's start, each stroke's note
// goes out with its sound, with the same zone and pitch wherever the host cuts its blocks.
TEST(Zones, ASwellingTomIsReportedWithItsSoundAtAnyBlockSize)
{
    const std::vector<std::int64_t> strokes{11025, 33075, 55125, 77175};
    const auto input = trackOf(swellingTom(drums::floorTomHz), strokes, 99225);

    const auto notes = [&](int framesPerBlock) {
        EngineRig rig(44100, framesPerBlock);
        rig.lane = core::Lane::Toms;
        rig.engine->exchangeLaneInstrument(
            rig.lane, articulatedPings(rig, {swellingTom(drums::floorTomHz), swellingTom(drums::midTomHz),
                                             swellingTom(drums::highTomHz)}));
        route(rig, tomRouting);
        const auto output = rig.render(input);
        std::vector<std::tuple<std::int64_t, int, float>> found;
        for (const auto& hit : rig.played) {
            const auto from = hit.frame - 2048;
            EXPECT_NEAR(hit.frame, from + firstSound(part(output, from, 4096)), 0.002 * 44100) << framesPerBlock;
            found.emplace_back(hit.frame, hit.zone, hit.zoneValue);
        }
        return found;
    };

    const auto expected = notes(512);
    ASSERT_EQ(expected.size(), strokes.size());
    for (const auto& [frame, zone, pitch] : expected) {
        EXPECT_EQ(zone, 0);
        EXPECT_NEAR(pitch, drums::floorTomHz, 8.0f);
    }
    for (const int framesPerBlock : {64, 333, 2048})
        EXPECT_EQ(notes(framesPerBlock), expected) << framesPerBlock;
}

/// The sample, sounding `leadSeconds` into its file.
Signal withLead(Signal sample, double leadSeconds)
{
    sample.insert(sample.begin(), static_cast<std::size_t>(leadSeconds * 44100), 0.0f);
    return sample;
}

// Samples that sound 60 ms into their files start that much before the strokes that they play for. Each stroke's
// openness is still rated on its own sound, not on the quiet before it: the closed strokes are rated closed and the
// open ones are not, at any block size.
TEST(Zones, AHiHatStrokeIsRatedOnItsOwnSoundWhenTheSampleSoundsLateInItsFile)
{
    const std::vector<std::int64_t> openStrokes{11025, 99225}, closedStrokes{55125, 143325};
    Signal input(187425);
    for (const auto onset : openStrokes)
        mixInto(input, recordedHat("Open-Med"), onset, 0.45f);
    for (const auto onset : closedStrokes)
        mixInto(input, recordedHat("Closed-Hard"), onset, 0.45f);
    const auto near = [](const std::vector<std::int64_t>& onsets, std::int64_t frame) {
        return std::ranges::any_of(onsets, [&](std::int64_t onset) { return std::abs(frame - onset) < 4410; });
    };

    for (const int framesPerBlock : {64, 512, 2048}) {
        EngineRig rig(44100, framesPerBlock);
        rig.lane = core::Lane::Hat;
        rig.engine->exchangeLaneInstrument(
            rig.lane, articulatedPings(rig, {withLead(ping(500.0), 0.06), withLead(ping(900.0), 0.06),
                                             withLead(ping(1400.0), 0.06)}));
        route(rig, hatRouting);
        rig.render(input);
        int closedRated = 0;
        for (const auto& hit : rig.played) {
            if (near(closedStrokes, hit.frame)) {
                EXPECT_LT(hit.zoneValue, hatRouting.splits[0]) << framesPerBlock << " " << hit.frame;
                ++closedRated;
            } else if (near(openStrokes, hit.frame)) {
                EXPECT_GE(hit.zoneValue, hatRouting.splits[0]) << framesPerBlock << " " << hit.frame;
            }
        }
        EXPECT_EQ(closedRated, 2) << framesPerBlock;
    }
}

} // namespace
} // namespace bt6::test
