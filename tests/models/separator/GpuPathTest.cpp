#include "models/ModelFixtures.h"
#include "models/separator/SeparatorPlan.h"
#include "models/separator/TensorIds.h"
#include "models/weights/WeightContainer.h"
#include "support/PrivateHome.h"
#include "weights/ContainerWriter.h"
#include "weights/SeparatorModels.h"

#include "models/gpu/SoftwareDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace bt6::kitsense {
namespace {

using namespace test;

/// A context of five frames keeps four past frames, fewer than a batch of seven brings.
SeparatorConfig smallConfig()
{
    SeparatorConfig config{.fftSize = 64,
                           .hopSize = 16,
                           .bins = 33,
                           .modelWidth = 16,
                           .layers = 2,
                           .heads = 2,
                           .feedForwardFactor = 2,
                           .binFeatures = 4,
                           .attentionFrames = 5,
                           .filterTaps = 2,
                           .delayFrames = 2,
                           .sources = 2};
    config.setBands(std::array{4, 6, 9, 14});
    return config;
}

/// Through a container, so that rows are out of place as they are in a real model.
WeightStore storeOf(const SeparatorConfig& config, std::uint32_t seed)
{
    weights::writeWeights(scratchPath("gpu_model"), weights::randomSeparator(config, seed), {});
    return readWeightContainer(scratchPath("gpu_model/weights.rsk"), WeightKeys::fromSettings()).store;
}

std::vector<Bin> randomMixture(const SeparatorConfig& config, int frames, std::mt19937& random)
{
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<Bin> mixture(static_cast<std::size_t>(frames * config.channels * config.bins));
    for (Bin& bin : mixture)
        bin = {normal(random), normal(random)};
    return mixture;
}

double nullDb(const std::vector<Bin>& got, const std::vector<Bin>& expected)
{
    double error = 0.0, level = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        error += std::norm(std::complex<double>(got[i]) - std::complex<double>(expected[i]));
        level += std::norm(std::complex<double>(expected[i]));
    }
    return 10.0 * std::log10(error / level + 1e-30);
}

class GpuPlan : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gpu::test::onlySoftwareDevice())
            GTEST_SKIP() << "needs the Vulkan loader and Mesa's software driver";
    }

    /// A plan whose layers run on the injected software device, its canary passed.
    void startGpu(SeparatorPlan& plan, WeightStore& store, int failingSubmission = -1, int failingKernel = -1)
    {
        gpu::BackendOptions options;
        options.instance.validation = true;
        options.instance.software = gpu::SoftwareAdapter::Accept;
        options.failingSubmission = failingSubmission;
        options.failingKernel = failingKernel;
        options.fenceTimeoutMs = gpu::test::slowDeviceTimeoutMs;
        plan.gpuPath().setBackendOptions(options);
        std::string text;
        ASSERT_TRUE(plan.gpuPath().initGpu(store, text)) << text;
        ASSERT_TRUE(plan.prepareGpuCanary(plan.gpuPath().device()->maxFrames(), text)) << text;
        EXPECT_LT(plan.gpuPath().lastNullDb(), -60.0);
        plan.resetState();
        plan.gpuPath().setActive(true);
    }

    std::vector<Bin> run(SeparatorPlan& plan, const std::vector<Bin>& mixture, int frames)
    {
        std::vector<Bin> separated(static_cast<std::size_t>(frames * config.sources * config.channels * config.bins));
        plan.runNetwork(mixture.data(), frames, separated.data());
        return separated;
    }

    SeparatorConfig config = smallConfig();
};

TEST_F(GpuPlan, StreamsLikeTheCpuInEveryModeAtEveryBatchSizeAndAcrossRingWrap)
{
    struct Mode {
        int refusedKernel;
        const char* description;
    };
    // A driver that refuses the filters' kernels leaves the head on the GPU; one that refuses the head's, the layers.
    for (const Mode mode :
         {Mode{-1, ", fp32, gpu-head+combine, self-bench "},
          Mode{static_cast<int>(gpu::Kernel::Combine), ", fp32, gpu-head, self-bench "},
          Mode{static_cast<int>(gpu::Kernel::HeadProject), ", fp32, cpu-head (head PSO build failed), self-bench "}}) {
        SCOPED_TRACE(mode.description);
        auto cpuStore = storeOf(config, 4);
        auto gpuStore = cpuStore;
        SeparatorPlan cpuPlan(config, cpuStore, {});
        SeparatorPlan gpuPlan(config, gpuStore, {});
        startGpu(gpuPlan, gpuStore, -1, mode.refusedKernel);
        EXPECT_NE(gpuPlan.gpuPath().statusText().find(mode.description), std::string::npos)
            << gpuPlan.gpuPath().statusText();

        std::mt19937 random(5);
        std::vector<Bin> gpuStream, cpuStream;
        for (const int frames : {1, 2, 3, 4, 5, 6, 7, 7, 2}) {
            // The filters' history on the device is replaced by the plan's, which must be the same.
            if (frames == 6 && gpuPlan.gpuPath().device()->combineReady())
                gpuPlan.gpuPath().requestHistoryUpload();
            const auto mixture = randomMixture(config, frames, random);
            const auto* device = gpuPlan.gpuPath().device();
            const int fifoBefore = device->fifoIndex();
            const auto fromGpu = run(gpuPlan, mixture, frames);
            const auto fromCpu = run(cpuPlan, mixture, frames);
            // Each combined run leaves the history in the other of the two buffers.
            EXPECT_EQ(device->fifoIndex(), device->combineReady() ? 1 - fifoBefore : fifoBefore) << frames;
            // The first frames come out of the filter's silent past, so only later batches have a level to compare.
            if (cpuStream.size() > fromCpu.size()) {
                EXPECT_LT(nullDb(fromGpu, fromCpu), -60.0) << frames;
            }
            gpuStream.insert(gpuStream.end(), fromGpu.begin(), fromGpu.end());
            cpuStream.insert(cpuStream.end(), fromCpu.begin(), fromCpu.end());
        }
        EXPECT_LT(nullDb(gpuStream, cpuStream), -60.0);
        EXPECT_TRUE(gpuPlan.gpuPath().active());
        EXPECT_FALSE(gpuPlan.gpuPath().historyUploadIsPending());
        const auto messages = gpuPlan.gpuPath().device()->validationMessages();
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
}

TEST_F(GpuPlan, ALostDeviceHandsTheBatchToTheCpuWhole)
{
    auto cpuStore = storeOf(config, 6);
    auto gpuStore = cpuStore;
    SeparatorPlan cpuPlan(config, cpuStore, {});
    SeparatorPlan gpuPlan(config, gpuStore, {});
    // The upload, three self-bench runs and the canary come before the first batch.
    startGpu(gpuPlan, gpuStore, 5);

    std::mt19937 random(7);
    const auto mixture = randomMixture(config, 3, random);
    EXPECT_EQ(run(gpuPlan, mixture, 3), run(cpuPlan, mixture, 3));
    EXPECT_FALSE(gpuPlan.gpuPath().active());
    EXPECT_FALSE(gpuPlan.gpuPath().hasBackend());
    EXPECT_EQ(gpuPlan.gpuPath().fallbackReason(), "command/fence failure mid-stream");
    EXPECT_EQ(gpuPlan.gpuPath().statusText(), "fell back to CPU: command/fence failure mid-stream");
    const auto next = randomMixture(config, 2, random);
    EXPECT_EQ(run(gpuPlan, next, 2), run(cpuPlan, next, 2));
}

TEST_F(GpuPlan, AnOutputThatFailsItsScreenIsRecomputedOnTheCpu)
{
    struct Mode {
        int refusedKernel;
        const char* reason;
    };
    for (const Mode mode : {Mode{-1, "combined output sanity screen failed"},
                            Mode{static_cast<int>(gpu::Kernel::Combine), "output sanity screen failed"}}) {
        SCOPED_TRACE(mode.reason);
        auto cpuStore = storeOf(config, 12);
        auto gpuStore = cpuStore;
        SeparatorPlan cpuPlan(config, cpuStore, {});
        SeparatorPlan gpuPlan(config, gpuStore, {});
        // The device's copy of the filters' biases is not a number; the canary checks the layers alone.
        const auto& bias = gpuStore.tensor(tensorId::biasOf(tensorId::filterHead));
        const std::vector<float> kept(gpuStore.storage.begin() + static_cast<std::ptrdiff_t>(bias.offset),
                                      gpuStore.storage.begin() + static_cast<std::ptrdiff_t>(bias.offset + bias.count));
        std::fill_n(gpuStore.storage.begin() + static_cast<std::ptrdiff_t>(bias.offset), bias.count, std::nanf(""));
        startGpu(gpuPlan, gpuStore, -1, mode.refusedKernel);
        std::ranges::copy(kept, gpuStore.storage.begin() + static_cast<std::ptrdiff_t>(bias.offset));

        std::mt19937 random(13);
        const auto mixture = randomMixture(config, 3, random);
        EXPECT_EQ(run(gpuPlan, mixture, 3), run(cpuPlan, mixture, 3));
        EXPECT_FALSE(gpuPlan.gpuPath().hasBackend());
        EXPECT_EQ(gpuPlan.gpuPath().fallbackReason(), mode.reason);
    }
}

TEST_F(GpuPlan, WeightsThatDifferFailTheCanaryAtItsNextRun)
{
    auto store = storeOf(config, 8);
    SeparatorPlan plan(config, store, {});
    startGpu(plan, store);

    // The GPU keeps its copy of the weights, while the CPU reads its norms from the store, which now differ.
    const auto& view = store.tensor(tensorId::ofBlock(1, tensorId::Axis::Time, tensorId::BlockPiece::FeedForwardNorm));
    for (std::size_t i = 0; i < view.count; ++i)
        store.storage[view.offset + i] *= 1.5f;
    std::string text;
    EXPECT_FALSE(plan.prepareGpuCanary(4, text));
    EXPECT_TRUE(text.starts_with("null ")) << text;
    EXPECT_TRUE(text.ends_with(" dB")) << text;

    // Streaming, the canary runs again only at the 512th batch, and then hands over to the CPU.
    plan.resetState();
    std::mt19937 random(9);
    const auto mixture = randomMixture(config, 1, random);
    for (unsigned batch = 1; batch < GpuPath::canaryPeriod; ++batch) {
        run(plan, mixture, 1);
        ASSERT_TRUE(plan.gpuPath().active()) << batch;
    }
    run(plan, mixture, 1);
    EXPECT_FALSE(plan.gpuPath().active());
    EXPECT_TRUE(plan.gpuPath().fallbackReason().starts_with("canary: null ")) << plan.gpuPath().fallbackReason();
}

TEST_F(GpuPlan, AResumeFromSleepRunsTheCanaryFirst)
{
    auto store = storeOf(config, 10);
    SeparatorPlan plan(config, store, {});
    // The submission after the first batch fails: a canary's when the system resumed, else the next batch's.
    startGpu(plan, store, 6);
    std::mt19937 random(11);
    const auto mixture = randomMixture(config, 2, random);
    run(plan, mixture, 2);
    EXPECT_TRUE(plan.gpuPath().active());
    ++gpu::resumeCount;
    run(plan, mixture, 2);
    EXPECT_FALSE(plan.gpuPath().active());
    EXPECT_EQ(plan.gpuPath().fallbackReason(), "canary: canary command failure");
}

} // namespace
} // namespace bt6::kitsense
