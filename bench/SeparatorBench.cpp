/*
 * Measures what the stem separator costs the processor at three levels: its matrix product against
 * OpenBLAS, a whole model on one thread, and the worker fed in real time for a minute. The dense
 * runs write randomly weighted models to a scratch folder, while the shipped run looks for an
 * existing weights file and is skipped without one. Single-thread runs read the thread's own
 * processor time, and the real-time run reads the process clock, so that the worker's threads
 * count too.
 */
#include "FigureTable.h"
#include "models/kernels/Blas.h"
#include "models/kernels/PackedGemm.h"
#include "models/separator/StemModel.h"
#include "models/stemworker/ModelFolder.h"
#include "models/stemworker/StemWorker.h"
#include "platform/ThreadTuning.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "weights/ContainerWriter.h"
#include "weights/SeparatorModels.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace bt6::kitsense {
namespace {

using namespace std::chrono_literals;

/// The feed-forward products of a batch, on one thread, turn about with OpenBLAS so that both meet the same machine.
void packedProduct(benchmark::State& state)
{
    const auto rows = static_cast<int>(state.range(0));
    const auto depth = static_cast<int>(state.range(1));
    const auto columns = static_cast<int>(state.range(2));
    // The times below are those of the calling thread, so work that OpenBLAS gave to other threads
    // would be missing from its share.
    limitOpenBlasToOneThread();
    // Without a packed kernel or without OpenBLAS there is nothing to compare, so the case ends
    // before any buffer is made.
    if (bestKernelLevel() == KernelLevel::Blas || !openBlasAvailable())
        return state.SkipWithError("needs AVX2 and OpenBLAS");

    const test::Signal input = test::noise(rows * depth), weights = test::noise(columns * depth, 2);
    test::Signal packed(weights.size()), output(rows * columns);
    // The weights are packed once, outside the loop, so the packed figure covers the product
    // alone.
    packPanels(weights.data(), depth, 1, columns, depth, packed.data());
    const GemmDesc product{input.data(), depth, depth, columns, packed.data(), nullptr, output.data(), columns};

    double packedMs = 0.0, blasMs = 0.0;
    for (auto _ : state) {
        // Three clock readings split one pass into its two products. Running them in the same pass
        // means that a change in clock speed or load hits both.
        const double start = platform::threadCpuMillis();
        runGemmBlock(bestKernelLevel(), product, 0, rows, 0, panelCount(columns));
        const double between = platform::threadCpuMillis();
        sgemm(true, rows, columns, depth, input.data(), depth, weights.data(), depth, 0.0f, output.data(), columns);
        blasMs += platform::threadCpuMillis() - between;
        packedMs += between - start;
    }
    // A multiply and an add count as two operations. 320 x 256 x 1024 is about 83.9 million pairs,
    // or 167.8 million operations, so 1 ms a pass reads as 167.8 GFLOP/s.
    state.counters["GFLOP/s"] = 2e-6 * rows * depth * columns * static_cast<double>(state.iterations()) / packedMs;
    // Higher is better for the packed product: 0.8 ms for OpenBLAS against 1.0 ms packed gives 80,
    // the least the figures accept, and anything over 100 means packed is faster.
    state.counters["ofOpenBLAS%"] = 100.0 * blasMs / packedMs;
}
BENCHMARK(packedProduct)->Args({320, 256, 1024})->Args({320, 1024, 256})->Args({64, 256, 1024});

/// A model in which no layer can be skipped: 91 GFLOP for each second of audio.
std::string denseModelFolder()
{
    const std::string folder = test::scratchPath("dense_model");
    weights::writeWeights(folder, weights::randomSeparator(SeparatorConfig::standard(), 1), {});
    return folder;
}

/// Processor time over the audio's duration, in per cent, once the model's history is full.
void measureOnOneThread(benchmark::State& state, StemModel& model)
{
    const auto hop = static_cast<int>(state.range(0));
    // Needed for the figure to be true, since only the calling thread's processor time is read.
    model.setCpuThreads(1);
    const test::Signal input = test::noise(2 * hop);
    // Feeds whole hops until the history is covered, rounding up: a history of 5,000 frames would
    // take five hops of 1024.
    for (int fed = 0; fed < HopGeometry::historyFrames; fed += hop)
        model.process(input.data(), hop);

    const double start = platform::threadCpuMillis();
    for (auto _ : state)
        model.process(input.data(), hop);
    // At a model rate of 44,100, for example, 200 hops of 1024 are about 4,644 ms of audio, so 464
    // ms of processor time reads as 10%.
    const double audioMs = 1000.0 * static_cast<double>(state.iterations()) * hop / modelRate;
    state.counters["core%"] = 100.0 * (platform::threadCpuMillis() - start) / audioMs;
}

void denseSeparatorOnOneThread(benchmark::State& state)
{
    StemModel model;
    model.load(denseModelFolder() + "/weights.rsk", WeightKeys::fromSettings());
    measureOnOneThread(state, model);
}
BENCHMARK(denseSeparatorOnOneThread)->Arg(1024)->Arg(5120)->Iterations(30)->Unit(benchmark::kMillisecond);

/// The model that ships, which leaves most of its weights at zero.
void shippedSeparatorOnOneThread(benchmark::State& state)
{
    StemModel model;
    if (!model.load(findWeightsFile(modelFolderCandidates()), WeightKeys::fromSettings()))
        return state.SkipWithError("no shipped model: build ship_kit_model");
    measureOnOneThread(state, model);
}
BENCHMARK(shippedSeparatorOnOneThread)->Arg(1024)->Iterations(200)->Unit(benchmark::kMillisecond);

/// A minute by the wall clock, fed and read as a host would, without ever waiting for the worker.
void denseSeparatorInRealTime(benchmark::State& state)
{
    constexpr int rate = 48000, block = 480, seconds = 60;
    Rsc6 worker(false, {denseModelFolder()});
    worker.configure(rate, block);
    // Waits until the worker has started, so that its start-up counts neither as dropouts nor as
    // processor time.
    for (worker.ensureRunning(); worker.isStarting();)
        std::this_thread::sleep_for(10ms);

    const test::Signal input = test::noise(block);
    test::Signal output(block);
    std::array<StemTarget, separatedCount> targets;
    // All stems write to the same buffer on both channels, because only the number of stems read
    // matters here, not their sound.
    targets.fill({output.data(), output.data()});

    int dropouts = 0;
    const std::clock_t started = std::clock();
    for (auto _ : state) {
        auto due = std::chrono::steady_clock::now();
        for (int played = 0; played < seconds * rate; played += block) {
            // The deadline moves on by exactly 10 ms, 480 frames at 48 kHz, whatever the last
            // block took. A late block is followed at once by the next, so delays do not add up
            // over the 6,000 blocks.
            std::this_thread::sleep_until(due += 1'000'000us * block / rate);
            const bool pushed = worker.pushInput(input.data(), nullptr, block, true);
            // A block counts as one dropout if a stem is missing, if the input was refused, or if
            // both happen.
            dropouts += worker.readAllStems(targets, block) != separatedCount || !pushed;
        }
    }
    state.counters["dropouts"] = dropouts;
    state.counters["peakLoad"] = worker.peakLoadRatio();
    state.counters["threads"] = worker.stats().threadsInUse.load();
    // Sums the threads of the process where the C clock counts processor time, so it can pass 100.
    // 30 s of processor time in the minute reads as 50.
    state.counters["core%"] = 100.0 * static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC / seconds;
}
// One pass already lasts a minute, and the load above is divided by the length of a single pass.
BENCHMARK(denseSeparatorInRealTime)->Iterations(1)->Unit(benchmark::kSecond);

using bench::Aim;
BT6_FIGURE({"Packed product 320x256x1024, of OpenBLAS", "packedProduct/320/256/1024", "ofOpenBLAS%", Aim::AtLeast, 80.0, "%"});
BT6_FIGURE({"Packed product 320x1024x256, of OpenBLAS", "packedProduct/320/1024/256", "ofOpenBLAS%", Aim::AtLeast, 80.0, "%"});
BT6_FIGURE({"Packed product 64x256x1024, of OpenBLAS", "packedProduct/64/256/1024", "ofOpenBLAS%", Aim::AtLeast, 80.0, "%"});
BT6_FIGURE({"Dense separator in real time: dropouts", "denseSeparatorInRealTime", "dropouts", Aim::AtMost, 0.0, "", "60 s"});
BT6_FIGURE({"Shipped separator on one thread, hops of 1024", "shippedSeparatorOnOneThread/1024", "core%", Aim::None, 0.0,
            "% of a core"});
BT6_FIGURE({"Dense separator in real time: CPU", "denseSeparatorInRealTime", "core%", Aim::None, 0.0, "% of a core"});

} // namespace
} // namespace bt6::kitsense
