/*
 * Checks the matrix and activation kernels against plain reference arithmetic, and the thread
 * pools by counting visits per item. The matrix product must equal its reference exactly, while
 * the activations have a small tolerance. The pool tests read their counters right after the call,
 * so they rely on it returning only once its items are done. The topology test writes its own
 * device tree in a scratch directory, which keeps the host's processor out of the result.
 */
#include "models/ModelFixtures.h"
#include "models/kernels/Activations.h"
#include "models/kernels/FallbackPool.h"
#include "models/kernels/PackedGemm.h"
#include "models/kernels/WorkerPool.h"
#include "platform/CpuTopology.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

namespace bt6::kitsense {
namespace {

using namespace test;

TEST(PackedGemm, EveryLevelGivesTheBitsOfAFusedSumAndTouchesNothingElse)
{
    constexpr int rows = 13, depth = 19, aStride = depth + 3;
    // Fills the two spare columns of each output row and the rows past rowCount, so a kernel that
    // writes outside its block fails the whole-buffer comparison.
    constexpr float untouched = 77.0f;
    for (const int columns : {1, 7, 8, 9, 16, 20, 24, 40, 64}) {
        const int outStride = columns + 2;
        const Signal a = noise(rows * aStride, 1), w = noise(columns * depth, 2), bias = noise(columns, 3);
        Signal packed = w, scratch(panelWidth * depth);
        packPanelsInPlace(packed.data(), columns, depth, scratch.data());

        for (const int rowCount : {1, 3, 5, 11, 13}) {
            Signal expected(rows * outStride, untouched);
            for (int row = 0; row < rowCount; ++row)
                for (int n = 0; n < columns; ++n) {
                    // The order matters for exact equality: products are fused in ascending k from
                    // zero, and the bias is added last with a rounding of its own.
                    float sum = 0.0f;
                    for (int k = 0; k < depth; ++k)
                        sum = std::fma(a[row * aStride + k], w[n * depth + k], sum);
                    expected[row * outStride + n] = sum + bias[n];
                }

            for (int level = 1; level <= std::max(1, static_cast<int>(bestKernelLevel())); ++level) {
                Signal out(rows * outStride, untouched);
                runGemmBlock(KernelLevel{level},
                             {a.data(), aStride, depth, columns, packed.data(), bias.data(), out.data(), outStride}, 0,
                             rowCount, 0, panelCount(columns));
                EXPECT_EQ(out, expected) << "level " << level << ", " << rowCount << " x " << columns;
            }
        }
    }
}

TEST(Activations, FollowTheirFormulasFarIntoTheTails)
{
    Signal x = noise(1001, 1, 8.0f);
    // At 1e4 neighbouring floats lie about 0.001 apart, so the 2e-6 tolerance leaves GELU no
    // answer there but the input itself.
    x.insert(x.end(), {0.0f, -1e4f, 1e4f, -100.0f, 100.0f});
    Signal gelu = x, logistic = x;
    geluInPlace(gelu.data(), static_cast<int>(x.size()));
    sigmoidInPlace(logistic.data(), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(gelu[i], 0.5 * x[i] * (1.0 + std::erf(x[i] / std::sqrt(2.0))), 2e-6) << x[i];
        EXPECT_NEAR(logistic[i], 1.0 / (1.0 + std::exp(-double{x[i]})), 2e-7) << x[i];
    }
}

TEST(WorkerPool, RunsEveryItemOnceOnTheParticipantsThatItMayUse)
{
    WorkerPool pool(3);
    for (int round = 0; round < 600; ++round) {
        const int n = round % 40;
        // Requests run from 0 to 6, but three workers and the caller make at most four
        // participants and at least one must run, hence the clamp to 1..4 below.
        pool.setParticipants(round % 7);
        if (round % 100 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2)); // The workers fall asleep.

        std::vector<int> visits(n), runners(n);
        pool.parallelFor(n, [&](int begin, int end, int participant) {
            for (int i = begin; i < end; ++i) {
                ++visits[i];
                runners[i] = participant;
            }
        });
        ASSERT_EQ(visits, std::vector<int>(n, 1));
        for (const int participant : runners)
            ASSERT_LT(participant, std::clamp(round % 7, 1, 4));
    }
}

TEST(WorkerPool, WakesSleepingWorkers)
{
    WorkerPool pool(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::atomic<int> arrived{0}, met{0};
    pool.parallelFor(3, [&](int, int, int) {
        ++arrived;
        // Each call waits until three have arrived, so three threads must be inside at once. One
        // thread taking two calls in turn would leave the count short.
        met += eventually([&] { return arrived == 3; });
    });
    EXPECT_EQ(met, 3);
}

TEST(FallbackPool, RunsEveryItemOnce)
{
    FallbackPool pool(2);
    for (const int n : {0, 1, 64, 2}) {
        std::vector<int> visits(n);
        pool.run(n, [&](int item, int) { ++visits[item]; });
        EXPECT_EQ(visits, std::vector<int>(n, 1));
    }
}

TEST(CpuTopology, CountsTheCoresOfAHybridProcessorAndSizesThePool)
{
    const std::string root = scratchPath("devices");
    const auto put = [&](const std::string& path, std::string_view text) {
        weights::writeFile(root + path, fmt::asBytes(text));
    };
    put("/system/cpu/online", "0-5,6,7\n");
    put("/cpu_core/cpus", "0-3\n");
    // CPUs 0 and 1 share a core, as do 2 and 3, while 4 to 7 stand alone: six cores, two of them
    // in the performance range 0-3.
    for (int cpu = 0; const char* siblings : {"0-1\n", "0-1\n", "2-3\n", "2-3\n", "4\n", "5\n", "6\n", "7\n"})
        put("/system/cpu/cpu" + std::to_string(cpu++) + "/topology/thread_siblings_list", siblings);

    const auto topology = platform::readCpuTopology(root);
    EXPECT_EQ(topology.logicalProcessors, 8);
    EXPECT_EQ(topology.cores, 6);
    EXPECT_EQ(topology.performanceCores, 2);
    EXPECT_EQ(topology.performanceCpus, (std::vector{0, 1, 2, 3}));
    EXPECT_EQ(defaultWorkerCount(topology), 2);
    EXPECT_EQ(defaultWorkerCount({32, 24, 8}), 7);
    // Nothing was written under this root, and a missing tree must give zero workers.
    EXPECT_EQ(defaultWorkerCount(platform::readCpuTopology(root + "/none")), 0);
}

} // namespace
} // namespace bt6::kitsense
