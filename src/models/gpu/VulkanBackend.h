#pragma once

#include "models/gpu/ArenaLayout.h"
#include "models/gpu/KernelSet.h"
#include "models/gpu/RunConstants.h"
#include "models/gpu/VulkanInstance.h"
#include "models/separator/SeparatorConfig.h"

#include <map>
#include <memory>
#include <span>
#include <string>

namespace bt6::gpu {

/// What a back-end is made with, beyond the model: the instance's options, and for tests a run that fails.
struct BackendOptions {
    InstanceOptions instance;
    /// The submission (counted from 0, the self-bench's included) that reports a lost device; -1 for none.
    int failingSubmission = -1;
    /// How long a run may take before the device counts as hung. A software device under a loaded test machine
    /// needs longer.
    int fenceTimeoutMs = 4000;
    /// A kernel whose pipeline fails to build, as a driver might refuse it; -1 for none.
    int failingKernel = -1;
};

/// The separation network's layers, and its head, on a Vulkan compute queue.
///
/// Not the audio thread. One thread at a time creates, runs, resets and destroys it; it holds no lock. Every buffer is
/// made at creation for the most frames of a run, so a run allocates nothing.
class VulkanBackend {
public:
    /// Null with `error` set when no adapter, device or buffer can serve; the weights are copied, so the store may
    /// be rewritten afterwards.
    static std::unique_ptr<VulkanBackend> create(const kitsense::SeparatorConfig& config,
                                                 const kitsense::WeightStore& store, const BackendOptions& options,
                                                 std::string& error);
    ~VulkanBackend();
    VulkanBackend(const VulkanBackend&) = delete;
    VulkanBackend& operator=(const VulkanBackend&) = delete;

    /// One block of 1 to `maxFrames()` frames of tokens, frame after frame and band after band within a frame.
    /// Without a head output the transformed tokens replace the input; with one, the head's E x W values per frame
    /// (bin after bin) go there. With `spectrum` and `separated` the head's filters are applied too: the mixture's
    /// frames (frame, channel, bin; real and imaginary parts) go in, and each source's channels (frame, source,
    /// channel, bin) come out, `filterLag` frames behind; that needs `combineReady()` and the streaming mode.
    /// Check mode starts from an empty ring and leaves the stream's ring as it was.
    /// False, with `failed()` set, when the device failed; false and nothing changed when refused.
    bool runBlock(float* tokens, int frames, float* headOutput, bool checkMode, const float* spectrum = nullptr,
                  float* separated = nullptr);
    bool runBody(float* tokens, int frames) { return runBlock(tokens, frames, nullptr, false); }
    bool runBodyAndHead(float* tokens, int frames, float* headOutput)
    {
        return headIsReady && runBlock(tokens, frames, headOutput, false);
    }

    bool runCombined(float* tokens, int frames, const float* spectrum, float* separated)
    {
        return runBlock(tokens, frames, nullptr, false, spectrum, separated);
    }

    /// Forgets the stream's past frames, and the filters' mixture history with them.
    void resetStreamState() noexcept;
    /// The filters' mixture history for the next combined run, ordered as its spectra, oldest frame first. It is
    /// written here and then marked with `reseed`; empty without the combined mode.
    std::span<float> historySeed() noexcept;
    void reseed() noexcept { reseedWanted = combineIsReady; }

    int maxFrames() const noexcept { return geometry.maxFrames; }
    const Geometry& shape() const noexcept { return geometry; }
    bool headReady() const noexcept { return headIsReady; }
    /// The head's filters run on the device as well.
    bool combineReady() const noexcept { return combineIsReady; }
    /// Which of the two FIFO buffers holds the history now.
    int fifoIndex() const noexcept { return fifo; }
    bool failed() const noexcept { return hasFailed; }
    bool deviceLost() const noexcept { return lost; }
    const std::string& description() const noexcept { return text; }
    /// What the validation layer reported, when it watches.
    std::vector<std::string> validationMessages() const { return instance->validationMessages(); }

    struct Buffer {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        void* mapped = nullptr;
        VkDeviceSize bytes = 0;
    };

private:
    VulkanBackend() = default;
    struct Device;
    struct Creation;
    friend struct Creation;

    using Bindings = std::array<VkBuffer, 6>;
    VkDescriptorSet setFor(const Bindings& bindings) const;
    void dispatch(Kernel kernel, const Bindings& bindings, const std::array<std::uint32_t, 20>& constants,
                  const std::array<std::uint64_t, 4>& slices, std::uint32_t x, std::uint32_t y, std::uint32_t z);
    void dispatchLayerNorm(const std::array<std::uint32_t, 20>& constants, std::uint64_t scale, std::uint64_t shift);
    void dispatchGemm(const Buffer& input, const Buffer& output, std::uint64_t weights, std::uint64_t bias, int outputs,
                      int inputs, int mode, bool indexed, std::uint64_t index, int rows);
    void recordLayers(int frames, const RunConstants& run, bool checkMode);
    void recordHead(int frames, const RunConstants& run);
    void recordCombine(int frames);
    bool submitAndWait();
    bool selfBench(double& meanMs);
    void disableHead(std::string note);

    std::unique_ptr<VulkanInstance> instance;
    ChosenAdapter adapter;
    std::unique_ptr<Device> device;
    Geometry geometry;
    std::vector<LayerRecord> layers;
    RotaryTables rotary;
    HeadTables head;
    bool headIsReady = false;
    bool combineIsReady = false;
    int fifo = 0;
    bool reseedWanted = true;
    std::string headNote;
    std::uint64_t arenaBytes = 0;
    RingState ring;
    bool hasFailed = false;
    bool lost = false;
    int submissions = 0;
    int failingSubmission = -1;
    int failingKernel = -1;
    std::uint64_t fenceTimeoutNs = 0;
    std::string text;
};

} // namespace bt6::gpu
