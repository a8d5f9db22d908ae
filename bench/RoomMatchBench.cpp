/*
 * Times the pairing of room samples with direct samples on a made-up set whose names follow one
 * scheme, so that each room name has a direct sample to belong to.
 */
#include "FigureTable.h"
#include "rooms/MatchTypes.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

using namespace bt6::rooms;

/// 500 direct samples in ten dynamics words and 50 takes, and 1,000 room samples on three channels.
MatchInput largeRoomSet()
{
    constexpr std::array<const char*, 10> dynamics{"soft", "softer", "medium", "mid", "hard",
                                                   "harder", "loud", "louder", "quiet", "heavy"};
    constexpr std::array<const char*, 3> mics{"OH", "Room", "Amb"};
    MatchInput input;
    Uid uid = 1;
    // Direct sample d, from 0, gets word d / 50 and take d % 50 + 1.
    for (const char* word : dynamics)
        for (int take = 1; take <= 50; ++take)
            input.samples.push_back({.uid = uid++, .name = std::string("Snare ") + word + " " + std::to_string(take)});
    for (int room = 0; room < 1000; ++room) {
        const int channel = room % 3 + 1;
        // Two neighbouring rooms share a direct sample and always differ in channel, so each of
        // the 500 gets two rooms. Room 207 goes to channel 1 and direct sample 103, which makes
        // "Snare medium OH 4".
        const int direct = room / 2 % 500;
        const std::string name = std::string("Snare ") + dynamics[static_cast<std::size_t>(direct / 50)] + " " +
                                 mics[static_cast<std::size_t>(channel - 1)] + " " + std::to_string(direct % 50 + 1);
        input.samples.push_back({.uid = uid++, .name = name, .channel = channel});
    }
    return input;
}

void matchLargeRoomSet(benchmark::State& state)
{
    // Built once, outside the timed loop.
    const MatchInput input = largeRoomSet();
    std::size_t pairs = 0;
    for (auto _ : state)
        pairs = matchRoomSamples(input).pairs.size();
    // Shows beside the time how many pairs came out, so that a run which matched little is not
    // taken for a fast one.
    state.counters["pairs"] = static_cast<double>(pairs);
}

BENCHMARK(matchLargeRoomSet)->Unit(benchmark::kMillisecond);

using bt6::bench::Aim;
BT6_FIGURE({"1,500-sample set with 1,000 rooms on three channels, matched", "matchLargeRoomSet", bt6::bench::wallMs,
            Aim::Below, 100.0, "ms", "the set editor matches again after each edit"});

} // namespace
