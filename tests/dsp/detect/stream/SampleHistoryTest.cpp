#include "dsp/detect/stream/SampleHistory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace bt6::dsp {
namespace {

// Pushes, clears and reads in a random order, against a plain record of everything pushed since the last clear: a
// read sees each sample pushed since the clear and +0 before it, however much was written before the clear, whether
// the ring has wrapped, and whichever reads came between.
TEST(SampleHistory, ReadsAfterAClearSeeOnlyWhatWasPushedSinceAndSilenceBefore)
{
    constexpr std::int64_t keep = 100; // kept in 128 slots
    SampleHistory history;
    history.prepare(keep);
    std::vector<float> since;
    std::mt19937 random(37);
    float next = 1.0f;
    int reads = 0;
    for (int step = 0; step < 20000; ++step) {
        const auto choice = random() % 100;
        if (choice < 2) {
            history.clear();
            since.clear();
        } else if (choice < 60) {
            const auto count = static_cast<int>(random() % 40);
            std::vector<float> run;
            for (int i = 0; i < count; ++i)
                run.push_back(next++);
            if (random() % 2 == 0) {
                history.push(run);
            } else {
                for (const float sample : run)
                    history.push(sample);
            }
            since.insert(since.end(), run.begin(), run.end());
        } else {
            const auto newest = history.newestIndex();
            const auto length = static_cast<std::int64_t>(1 + random() % keep);
            const auto last = newest - static_cast<std::int64_t>(random() % 8);
            if (last + 1 - length < newest + 1 - history.length())
                continue;
            const auto read = history.endingAt(last, length);
            ASSERT_EQ(std::ssize(read), length);
            for (std::int64_t i = 0; i < length; ++i) {
                const std::int64_t index = last + 1 - length + i;
                const float expected = index < 0 ? 0.0f : since[static_cast<std::size_t>(index)];
                ASSERT_EQ(read[static_cast<std::size_t>(i)], expected) << "step " << step << " index " << index;
            }
            ++reads;
        }
    }
    EXPECT_GT(reads, 5000);
}

// A clear right after a full ring, read at once before anything more is pushed, then after a few samples.
TEST(SampleHistory, AClearAfterAFullRingLeavesNothingBehind)
{
    SampleHistory history;
    history.prepare(64);
    for (int i = 0; i < 300; ++i)
        history.push(1.0f + static_cast<float>(i));
    history.clear();
    for (const float sample : history.endingAt(-1, 64))
        EXPECT_EQ(sample, 0.0f);
    history.push(std::vector<float>{5.0f, 6.0f});
    history.clear();
    history.push(7.0f);
    const auto read = history.newest(64);
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(read[static_cast<std::size_t>(i)], 0.0f) << i;
    EXPECT_EQ(read[63], 7.0f);
}

} // namespace
} // namespace bt6::dsp
