/*
 * Compares a RangeSet with a plain bitset over 2000 random edits. Even steps add a range and odd
 * steps remove one, and after each step every query is answered by both. The seed is fixed, so a
 * failing step comes back on the next run.
 */
#include "core/RangeSet.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>

namespace bt6::core {
namespace {

constexpr int extent = 64;
using Bits = std::bitset<extent>;

Bits bitsOf(Range range)
{
    Bits bits;
    // An empty or inverted range sets no bits.
    for (auto position = range.start; position < range.end; ++position)
        bits.set(position);
    return bits;
}

/// The runs of set bits, which is the only form that a set may have.
std::vector<Range> runsOf(Bits bits)
{
    std::vector<Range> runs;
    for (int i = 0; i < extent; ++i) {
        if (bits[i] && (i == 0 || !bits[i - 1]))
            runs.push_back({i, i});
        if (bits[i])
            ++runs.back().end;
    }
    return runs;
}

} // namespace

TEST(RangeSet, BehavesLikeASetOfPositions)
{
    std::mt19937 random(1);
    const auto anyRange = [&] {
        // Starts run from 0 to 52 and lengths from -1 to 12, so inverted and empty ranges occur
        // and no end passes 64.
        const int start = std::uniform_int_distribution(0, extent - 12)(random);
        return Range{start, start + std::uniform_int_distribution(-1, 12)(random)};
    };

    RangeSet set;
    Bits model;
    for (int step = 0; step < 2000; ++step) {
        const auto edit = anyRange(), probe = anyRange(), second = anyRange();
        step % 2 ? set.remove(edit) : set.add(edit);
        model = step % 2 ? model & ~bitsOf(edit) : model | bitsOf(edit);

        // Comparing with the runs also demands order and the merging of ranges that touch.
        ASSERT_EQ(set.ranges(), runsOf(model));
        ASSERT_EQ(set.totalLength(), static_cast<std::int64_t>(model.count()));
        ASSERT_EQ(set.contains(probe.start), model[probe.start]);
        ASSERT_EQ(set.overlaps(probe), (model & bitsOf(probe)).any());
        // An empty probe counts as covered, though it overlaps nothing.
        ASSERT_EQ(set.covers(probe), (bitsOf(probe) & ~model).none());
        ASSERT_EQ(set.complement(probe).ranges(), runsOf(bitsOf(probe) & ~model));
        ASSERT_EQ(set.intersection({probe, second}).ranges(), runsOf(model & (bitsOf(probe) | bitsOf(second))));
    }
}

} // namespace bt6::core
