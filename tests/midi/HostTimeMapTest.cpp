/*
 * Checks the map between samples, quarters and bars against values worked out by hand, and the
 * chunked list that holds its segments against a plain sorted vector. The text forms of the
 * transport trace and the render-ahead setting are pinned to exact strings and numbers. The tests
 * share no state.
 */
#include "midi/time/HostTimeMap.h"

#include "midi/time/RenderAhead.h"
#include "midi/time/TransportCapture.h"

#include <gtest/gtest.h>

#include <random>

namespace bt6::midi {
namespace {

std::vector<double> startsOf(const TempoChunkList& list)
{
    std::vector<double> starts;
    list.forEach([&](const TempoSegment& segment) { starts.push_back(segment.startSample); });
    return starts;
}

} // namespace

TEST(HostTimeMap, ConvertsBothWaysAlongADocumentsTempoLine)
{
    // Entries may come unsorted. {5, 8} makes no progress in quarters and is dropped, so the line
    // from {4, 8} to {6, 11} rises 1.5 quarters a second: 9.5 at five seconds and, carried on past
    // its end, 14 at eight.
    const auto map = HostTimeMap::fromTempoEntries({{4, 8}, {0, 0}, {NAN, 3}, {5, 8}, {6, 11}}, {{2, 3, 4}}, 48000);
    ASSERT_TRUE(map);
    for (const auto& [seconds, ppq] : {std::pair(-1.0, -2.0), {1.0, 2.0}, {5.0, 9.5}, {8.0, 14.0}}) {
        EXPECT_DOUBLE_EQ(map->ppqAt(seconds * 48000), ppq);
        EXPECT_DOUBLE_EQ(map->sampleAt(ppq), seconds * 48000);
    }
    EXPECT_EQ(map->barAtPpq(2).bar, 1);
    EXPECT_FALSE(HostTimeMap::fromTempoEntries({{0, 0}}, {}, 48000));
}

TEST(HostTimeMap, DropsUnusablePoints)
{
    // Of two points at one place the later in the list wins. Tempos of 1 and 1000 are still
    // usable. A quarter position may fall back by 5e-10, but not by 2e-9.
    const auto map = HostTimeMap::build(
        48000, {{0, 0, 90}, {0, 0, 1}, {10, 1, 0.5}, {20, 2, NAN}, {30, 3, 1000}, {40, 3 - 2e-9, 90}, {50, 3 - 5e-10, 90}},
        {}, 0);
    EXPECT_EQ(startsOf(map->segments()), (std::vector<double>{0, 30, 50}));
    EXPECT_EQ(map->segmentAt(-5).bpm, 1);
    EXPECT_FALSE(HostTimeMap::build(0, {{0, 0, 120}}, {}, 0));
    EXPECT_FALSE(HostTimeMap::build(48000, {{0, 0, 1000.5}}, {}, 0));
}

TEST(HostTimeMap, KnowsWhenItSaysNoMoreThanOneTempo)
{
    // Quarter 2 at sample 48000 and 120 bpm puts quarter 0 on sample 0, and the 4/4 entry at 8
    // falls on a bar line, so the tempo alone says it all. Being one sample or one quarter off
    // ends that.
    const auto plain = HostTimeMap::build(48000, {{48000, 2, 120}}, {{8, 4, 4}}, 0);
    const auto lateStart = HostTimeMap::build(48000, {{48001, 2, 120}}, {{8, 4, 4}}, 0);
    const auto pickUp = HostTimeMap::build(48000, {{48000, 2, 120}}, {{9, 4, 4}}, 0);
    EXPECT_TRUE(plain->isPlainTempo());
    for (const auto& other : {lateStart, pickUp}) {
        EXPECT_FALSE(other->isPlainTempo());
        EXPECT_NE(other->fingerprint(), plain->fingerprint());
    }
}

TEST(HostMeterTable, NumbersBarsFromTheOriginAndCutsThemAtAChange)
{
    // {12, 3, 4} repeats the meter before it and a denominator of 3 is unusable, so two entries
    // remain.
    const auto table = HostMeterTable::build({{6, 3, 4}, {0, 4, 4}, {12, 3, 4}, {20, 7, 3}}, 0);
    EXPECT_EQ(table->entries.size(), 2u);

    // Bar 2 starts at 4 and is cut to 2 quarters by the change at 6, where bar 3 begins. Quarter
    // 21 is five bars of 3 further on, in bar 8.
    const std::pair<double, std::tuple<int, double, double>> cases[] = {
        {-4, {0, -4, 4}}, {0, {1, 0, 4}}, {5, {2, 4, 2}}, {6, {3, 6, 3}}, {21, {8, 21, 3}}};
    for (const auto& [ppq, expected] : cases) {
        const auto bar = table->barAtPpq(ppq);
        EXPECT_EQ(std::tuple(bar.bar, bar.barStartPpq, bar.barLengthQuarters), expected) << ppq;
    }
    // The bar that holds the origin is number 1, so the one at 8 is 0 and the one at 0 is -2.
    EXPECT_EQ(HostMeterTable::build({{0, 4, 4}, {8, 3, 4}}, 11)->barNumbers, (std::vector{-2, 0}));
}

TEST(TempoChunkList, BehavesLikeASortedListAndLeavesItsCopiesAlone)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> anywhere(0, 1000);
    TempoChunkList list;
    std::vector<double> model;

    for (int round = 0; round < 60; ++round) {
        // Taken before the edits, to show that they do not reach a copy.
        const auto copy = list;
        const auto copyModel = model;
        for (int i = 0; i < 200; ++i) {
            const double start = anywhere(random);
            list.insertAt(list.firstAtOrAfter(start), {.startSample = start});
            model.insert(std::ranges::lower_bound(model, start), start);
        }
        // Most rounds erase a range at most 20 wide; every tenth may erase up to 1000, so that
        // large parts of the list go at once.
        const double from = anywhere(random), to = from + anywhere(random) / (round % 10 ? 50 : 1);
        list.eraseRange(list.firstAtOrAfter(from), list.firstAtOrAfter(to));
        std::erase_if(model, [=](double start) { return start >= from && start < to; });

        ASSERT_EQ(startsOf(list), model);
        ASSERT_EQ(list.size(), model.size());
        ASSERT_EQ(startsOf(copy), copyModel);
        for (const double start : model)
            ASSERT_EQ(list[list.locate(start)].startSample, start);
        for (std::size_t i = 0; i < list.chunkCount(); ++i)
            ASSERT_TRUE(!list.chunk(i).empty() && list.chunk(i).size() <= 512);
    }
}

TEST(TransportCapture, IsWrittenAsOneTraceLine)
{
    TransportCapture capture{.firstPosition = 44100, .startPosition = 44100, .count = 2};
    capture.entries = {{{44100, 1500, 512, true}, {44612, 12100, 512, false}}};
    // The false flag of the second entry shows as a minus sign on its 512.
    EXPECT_EQ(formatTransportCapture(capture, ""), "D 0x0810 0 44100 44100 2 0 1.5 44100 512 12.1 44612 -512");
    EXPECT_EQ(formatTransportCapture({}), "D 0x0810 0 0 0 0 0 | ?");
}

TEST(RenderAhead, TakesTheFirstKeyOfTheHostsSection)
{
    // A malformed first value gives the default of 200 even when a good line follows, and 9999 is
    // limited to 5000. The section name counts in all capitals or all small letters, but not
    // mixed.
    const std::pair<const char*, int> cases[] = {
        {" [REAPER]\r\n\n\trenderaheadlen=350 \r\n", 350},
        {"[x]\nrenderaheadlen=1\n[reaper]\nrenderaheadlen=9999", 5000},
        {"[REAPER]\nrenderaheadlen=0", 0},
        {"[REAPER]\nrenderaheadlen=12a\nrenderaheadlen=50", 200},
        {"[REAPER]\nrenderaheadlen=0000000001", 200},
        {"[REAPER]\n[x]\nrenderaheadlen=50", 200},
        {"[Reaper]\nrenderaheadlen=50", 200},
    };
    for (const auto& [text, ms] : cases)
        EXPECT_EQ(readRenderAheadMs(text), ms) << text;
}

} // namespace bt6::midi
