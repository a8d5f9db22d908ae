/*
 * Times a separator network on a software Vulkan device against the same network on the CPU, and
 * the GPU self-test of the stem worker. The first bench writes random weights to a container,
 * reads them back and builds two plans from them. The GPU plan must have a backend and pass its
 * canary before it is made active; then both plans get the same noise in each iteration. Results
 * leave as counters, which the figure rows at the end pick out by run name.
 */
#include "FigureTable.h"
#include "models/separator/SeparatorPlan.h"
#include "models/separator/StemModel.h"
#include "models/stemworker/GpuGauntlet.h"
#include "support/PrivateHome.h"
#include "weights/ContainerWriter.h"
#include "weights/SeparatorModels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace bt6::kitsense {
namespace {

/// Mesa's software rasterizer, the one device that every machine here has.
constexpr const char* softwareDriver = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";

// Takes the benchmark's "full" argument: 0 gives the small network, any other value the standard
// one.
SeparatorConfig geometryOf(int which)
{
    if (which != 0)
        return SeparatorConfig::standard();
    return weights::smallSeparator();
}

double millisSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// One frame's batch (one 1024-sample hop) through the whole network on the software device, against the CPU.
/// The device must answer within the product's fence time of 4 s.
void separatorBatchOnSoftwareGpu(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(1));
    // Returning before the loop after SkipWithError marks the run as an error, with no iteration
    // timed.
    if (!std::filesystem::exists(softwareDriver))
        return state.SkipWithError("needs Mesa's software Vulkan driver");
    // Set before a backend is created, because the Vulkan loader reads it when it looks for
    // drivers. The 1 replaces a value already there, and the setting lasts for the rest of the
    // process.
    setenv("VK_DRIVER_FILES", softwareDriver, 1);

    const SeparatorConfig config = geometryOf(static_cast<int>(state.range(0)));
    weights::writeWeights(test::scratchPath("gpu_bench"), weights::randomSeparator(config, 2), {});
    auto gpuStore = readWeightContainer(test::scratchPath("gpu_bench/weights.rsk"), WeightKeys::fromSettings()).store;
    // Both plans start from the same weights, so the two timings are of one network.
    auto cpuStore = gpuStore;
    SeparatorPlan gpuPlan(config, gpuStore, {});
    SeparatorPlan cpuPlan(config, cpuStore, {});

    gpu::BackendOptions options;
    options.instance.software = gpu::SoftwareAdapter::Accept;
    gpuPlan.gpuPath().setBackendOptions(options);
    std::string text;
    // A device that misses the fence is timed again with time enough, to show by how much.
    const bool withinFence = gpuPlan.gpuPath().initGpu(gpuStore, text);
    // withinFence keeps the first attempt's answer, so the counter stays 0 even when the second
    // attempt, with its limit of ten minutes, succeeds.
    if (!withinFence) {
        options.fenceTimeoutMs = 600'000;
        gpuPlan.gpuPath().setBackendOptions(options);
        gpuPlan.gpuPath().initGpu(gpuStore, text);
    }
    // The second attempt's result is judged here: without a backend the canary is not tried, and
    // either failure ends the run with the text as its message.
    if (!gpuPlan.gpuPath().hasBackend() || !gpuPlan.prepareGpuCanary(frames, text))
        return state.SkipWithError(text.c_str());
    const std::string& status = gpuPlan.gpuPath().statusText();
    const auto bench = status.find("self-bench ");
    // The canary comes before this reset, so that the timed batches do not start from state it
    // left in the plan.
    gpuPlan.resetState();
    gpuPlan.gpuPath().setActive(true);

    // A fixed seed gives every run of the same size the same input.
    std::mt19937 random(1);
    std::normal_distribution<float> normal;
    std::vector<Bin> mixture(static_cast<std::size_t>(frames * config.channels * config.bins));
    for (Bin& bin : mixture)
        bin = {normal(random), normal(random)};
    std::vector<Bin> separated(mixture.size() * static_cast<std::size_t>(config.sources));

    double gpuMs = 0.0, cpuMs = 0.0, slowestGpuMs = 0.0;
    // Each iteration holds a GPU batch and a CPU batch, so the benchmark's own time is their sum;
    // only the counters tell them apart.
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        gpuPlan.runNetwork(mixture.data(), frames, separated.data());
        const double took = millisSince(start);
        gpuMs += took;
        slowestGpuMs = std::max(slowestGpuMs, took);
        start = std::chrono::steady_clock::now();
        cpuPlan.runNetwork(mixture.data(), frames, separated.data());
        cpuMs += millisSince(start);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["gpuMs"] = gpuMs / runs;
    state.counters["cpuMs"] = cpuMs / runs;
    state.counters["slowestGpuMs"] = slowestGpuMs;
    // "self-bench " is 11 characters long, so the offset lands on the number behind it, and atof
    // stops at the first character that is no part of it: "self-bench 12.5 ms" would give 12.5. A
    // status without the words gives -1.
    state.counters["selfBenchMs"] = bench != std::string::npos ? std::atof(status.c_str() + bench + 11) : -1.0;
    // Read after the loop: 0 means that the GPU path was given up on the way, so gpuMs is then not
    // purely the device's time. The label carries the reason.
    state.counters["stayedOnGpu"] = gpuPlan.gpuPath().active() ? 1.0 : 0.0;
    state.counters["withinFence"] = withinFence ? 1.0 : 0.0;
    state.SetLabel(gpuPlan.gpuPath().fallbackReason());
}
// These names and arguments form the run names that the figure rows quote, such as
// "full:0/frames:1".
BENCHMARK(separatorBatchOnSoftwareGpu)
    ->ArgNames({"full", "frames"})
    ->Args({0, 1})
    ->Args({0, 7})
    ->Args({1, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

/// What the GPU self-test adds to every start of the stem worker on a machine without a hardware adapter.
void selfTestWithoutHardwareAdapter(benchmark::State& state)
{
    StemModel model;
    GpuProfileStore profiles(test::scratchPath("gpu_profiles"), BT6_VERSION, 1);
    GpuUse gpu(model, [](bool) {});
    SelfTestReport report;
    const std::atomic<bool> abandon{false};
    // The hooks report no exit request and an active worker, and abandon stays false, so none of
    // them cuts the self-test short.
    GauntletWorker worker{.model = model,
                          .gpu = gpu,
                          .profiles = profiles,
                          .report = report,
                          .exitRequested = [] { return false; },
                          .abandonRequested = abandon,
                          .active = [] { return true; }};
    for (auto _ : state)
        GpuGauntlet(worker).run();
    // One report serves all ten iterations, so this is the outcome as the last one left it.
    state.counters["outcome"] = report.outcome.load();
}
BENCHMARK(selfTestWithoutHardwareAdapter)->Iterations(10)->Unit(benchmark::kMillisecond);

using bench::Aim;
BT6_FIGURE({"Software GPU, small network: a hop's batch", "separatorBatchOnSoftwareGpu/full:0/frames:1", "gpuMs",
            Aim::None, 0.0, "ms"});
BT6_FIGURE({"Software GPU, small network: the same on the CPU", "separatorBatchOnSoftwareGpu/full:0/frames:1", "cpuMs",
            Aim::None, 0.0, "ms"});
// Read from the one-frame run, because the number comes from the device's status text and not from
// the timed loop.
BT6_FIGURE({"Software GPU, small network: the self-bench's batch of 7 frames",
            "separatorBatchOnSoftwareGpu/full:0/frames:1", "selfBenchMs", Aim::None, 0.0, "ms"});
BT6_FIGURE({"Software GPU, full network: a hop's batch", "separatorBatchOnSoftwareGpu/full:1/frames:1", "gpuMs",
            Aim::None, 0.0, "ms"});
// The fence limits single batches, so the slowest one is judged and not the mean: 3999 ms passes,
// 4000 ms does not.
BT6_FIGURE({"Software GPU, full network: its slowest batch, against the 4000 ms fence",
            "separatorBatchOnSoftwareGpu/full:1/frames:1", "slowestGpuMs", Aim::Below, 4000.0, "ms",
            "the product refuses software devices"});
BT6_FIGURE({"Software GPU, full network: the self-bench's batch of 7 frames",
            "separatorBatchOnSoftwareGpu/full:1/frames:1", "selfBenchMs", Aim::None, 0.0, "ms"});
BT6_FIGURE({"Software GPU, full network: the same on the CPU", "separatorBatchOnSoftwareGpu/full:1/frames:1", "cpuMs",
            Aim::None, 0.0, "ms"});
BT6_FIGURE({"GPU self-test at start without a hardware adapter", "selfTestWithoutHardwareAdapter", "wall ms",
            Aim::Below, 100.0, "ms"});

} // namespace
} // namespace bt6::kitsense
