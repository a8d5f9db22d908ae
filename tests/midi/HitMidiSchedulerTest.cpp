/*
 * Feeds hits to the scheduler block by block, as an audio callback would, and checks the events
 * that come back. Player cuts a list of hits into blocks and joins the events again on one time
 * line, so the same hits can run at different block sizes. The scheduler keeps sounding notes and
 * delayed hits between calls of play(), which the tests for flushing and for many notes rely on.
 */
#include "midi/HitMidiScheduler.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace bt6::midi {

// Stands outside the unnamed namespace so that GoogleTest can find it by the event's own
// namespace. The unary plus turns bytes into ints, which print as numbers instead of characters.
void PrintTo(const MidiEvent& event, std::ostream* out)
{
    *out << event.time << ": " << +event.message.status << ' ' << +event.message.data1 << ' ' << +event.message.data2;
}

namespace {

using Events = std::vector<MidiEvent>;

/// Plays hits whose offsets count from the start, and gives events whose times do too.
struct Player {
    Player() { scheduler.prepare(48000.0); }

    // Times restart at zero with each call while the scheduler carries on, so a note left sounding
    // by one call ends in a later one.
    Events play(const std::vector<MidiHit>& hits, int length, int blockSize)
    {
        Events events;
        for (int start = 0; start < length; start += blockSize) {
            std::vector<MidiHit> block;
            for (auto hit : hits)
                if (hit.offset -= start; hit.offset >= 0 && hit.offset < blockSize)
                    block.push_back(hit);

            std::size_t count = 0;
            {
                // Guards the scheduler's call alone, since the vectors around it allocate.
                const test::AllocationGuard audioThread;
                count = scheduler.writeBlock(block, map, velocityOffset, blockSize, buffer);
            }
            for (const auto& event : std::span(buffer).first(count))
                events.push_back({start + event.time, event.message});
        }
        return events;
    }

    HitMidiScheduler scheduler;
    NoteMap map;
    core::PerLane<float> velocityOffset{};
    Events buffer = Events(HitMidiScheduler::outputCapacity);
};

void expectEveryNoteEnds(const Events& events)
{
    std::map<std::pair<int, int>, bool> sounding;
    for (const auto& [time, message] : events) {
        const int kind = message.status & 0xF0;
        if (kind == ChannelMessage::Controller)
            continue;
        auto& isSounding = sounding[{message.status & 0x0F, message.data1}];
        // A note may start when it is silent and stop when it sounds, so a retrigger without a
        // note-off in between fails too.
        ASSERT_EQ(isSounding, kind == ChannelMessage::NoteOff) << "at " << time;
        isSounding = !isSounding;
    }
    for (const auto& [note, isSounding] : sounding)
        EXPECT_FALSE(isSounding) << note.second;
}

// The fixed seed repeats the same hits for the same arguments. Some lengths are 0, which brings in
// the default of 960 samples at 48 kHz.
std::vector<MidiHit> randomHits(int count, int spacing)
{
    std::mt19937 random(3);
    const auto upTo = [&](int most) { return std::uniform_int_distribution(0, most)(random); };
    std::vector<MidiHit> hits;
    for (int i = 0; i < count; ++i)
        hits.push_back({.lane = static_cast<std::uint8_t>(upTo(5)),
                        .offset = i * spacing,
                        .velocity = upTo(100) / 100.0f,
                        .articulationValue = upTo(100) / 100.0f,
                        .lengthSamples = upTo(3) * 700,
                        .delaySamples = upTo(2) * 500});
    return hits;
}

} // namespace

TEST(HitMidiScheduler, WritesNotesRetriggersAndTheOpennessWhenItChanges)
{
    Player player;
    player.velocityOffset = {0, -20, 40};
    const std::vector<MidiHit> hits{
        {.lane = core::Lane::Kick, .offset = 100, .velocity = 0.5f},
        {.lane = core::Lane::Snare, .offset = 120, .velocity = 0.1f, .delaySamples = 4000},
        {.lane = core::Lane::Hat, .offset = 200, .velocity = 0.9f, .articulationValue = 0.6f},
        {core::Lane::Hat, kNoArticulation, 300, 0.0f, 0.6f, 50}};
    // The snare's 0.1 is 12.7 of 127, and the offset of -20 takes it below the floor of 1. The
    // second hat hit cuts the first at 300 and, with the openness still 0.6, sends no second
    // controller event.
    EXPECT_EQ(player.play(hits, 8192, 512), (Events{{100, {0x99, 36, 64}},
                                                    {200, {0xB9, 4, 76}},
                                                    {200, {0x99, 44, 127}},
                                                    {300, {0x89, 44, 0}},
                                                    {300, {0x99, 44, 40}},
                                                    {350, {0x89, 44, 0}},
                                                    {1060, {0x89, 36, 0}},
                                                    {4120, {0x99, 38, 1}},
                                                    {5080, {0x89, 38, 0}}}));
}

TEST(HitMidiScheduler, IsTheSameForAnyBlockSize)
{
    const auto hits = randomHits(200, 100);
    // The last hit is at 19900 and ends by 19900 + 1000 + 2100 = 23000 at the latest, so 24000
    // samples hold every note-off.
    const auto expected = Player().play(hits, 24000, 1);
    EXPECT_GT(expected.size(), 400u);
    expectEveryNoteEnds(expected);
    for (const int blockSize : {7, 64, 500, 4096})
        EXPECT_EQ(Player().play(hits, 24000, blockSize), expected) << blockSize;
}

TEST(HitMidiScheduler, FlushingOrPreparingEndsTheSoundingNotesAndForgetsDelayedHits)
{
    for (const bool byPreparing : {false, true}) {
        Player player;
        // The first note would last until 140000 and the second hit would start at 110000, both
        // past the end of this call.
        player.play({{.offset = 90'000, .lengthSamples = 50'000}, {.lane = 1, .offset = 90'000, .delaySamples = 20'000}},
                    100'000, 1000);
        byPreparing ? player.scheduler.prepare(44100.0) : player.scheduler.requestFlush();
        EXPECT_EQ(player.play({}, 200'000, 1000), (Events{{0, {0x89, 36, 0}}}));
    }
}

TEST(HitMidiScheduler, EveryNoteEndsWhenABlockOverflows)
{
    Player player;
    // All 300 hits start within the first 2990 samples, so one block gets them together and takes
    // 256.
    expectEveryNoteEnds(player.play(randomHits(300, 10), 3 * 8192, 8192));
    EXPECT_EQ(player.scheduler.droppedHits(), 300 - 256);
}

TEST(HitMidiScheduler, EveryNoteEndsWhenMoreSoundThanItCanRemember)
{
    Player player;
    Events events;
    for (int i = 0; i < 200; ++i) {
        // Gives each hit its own pair of note and channel, so that none retriggers another.
        player.map.lanes[core::Lane::Kick] = {static_cast<std::uint8_t>(i / 2), static_cast<std::uint8_t>(1 + i % 2)};
        std::ranges::copy(player.play({{.lengthSamples = 1000}}, 1, 1), std::back_inserter(events));
    }
    // The last note starts at sample 199 and is due at 1199, the very last of these 1000 samples.
    std::ranges::copy(player.play({}, 1000, 1000), std::back_inserter(events));
    EXPECT_EQ(events.size(), 400u);
    expectEveryNoteEnds(events);
}

} // namespace bt6::midi
