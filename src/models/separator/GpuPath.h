#pragma once

#include "dsp/math/Fft.h"
#include "models/gpu/VulkanBackend.h"
#include "models/separator/SeparatorConfig.h"
#include "models/weights/WeightStore.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bt6::gpu {

/// Raised on every resume from sleep; a change makes the separator check its GPU again. Any thread.
inline std::atomic<int> resumeCount{0};

} // namespace bt6::gpu

namespace bt6::kitsense {

using Bin = dsp::Fft::Bin;

/// The separator's side of its GPU: the back-end, the canary that compares the GPU's layers with the CPU's, the
/// screens on what the GPU gives, and the fall-back to the CPU with its reason. Tokens here are in the CPU's order,
/// band after band, each band's frames in a row.
///
/// Worker thread (stem worker). It allocates only when it creates its back-end or prepares its canary.
class GpuPath {
public:
    /// Runs the CPU's layers in place on `frames` frames of tokens, from an empty past, and leaves the CPU's own
    /// stream where it was.
    using CpuLayers = std::function<void(float* tokens, int frames)>;

    GpuPath(const SeparatorConfig& config, gpu::BackendOptions options = {});
    ~GpuPath();

    /// Before `initGpu`: how the back-end is made (tests inject a software device).
    void setBackendOptions(gpu::BackendOptions backendOptions) { options = std::move(backendOptions); }

    /// Creates the back-end once. False with `text` set to why there is none.
    bool initGpu(const WeightStore& store, std::string& text);
    void fallBackToCpu(const std::string& reason);
    /// Gives the back-end up without a fault: the status says "discarded".
    void drop();
    /// Builds the canary of `frames` frames, its reference from `cpuLayers`, and runs it.
    bool prepareCanary(int frames, const CpuLayers& cpuLayers, std::string& text);
    bool runCanary(std::string& text);

    /// How far a batch got on the GPU; the CPU does the rest.
    enum class Step {
        None,      ///< The GPU is off, cannot take the batch, or failed and has just been dropped.
        Layers,    ///< The tokens were replaced by the layers' output.
        Decoded,   ///< `decoded()` holds every bin's filters, as `SpectralFilter::applyDecoded` reads them.
        Separated, ///< The separated spectra were written.
    };

    struct Batch {
        float* tokens = nullptr; ///< Left as they were unless the step is `Layers`.
        int frames = 0;
        const Bin* mixture = nullptr;
        Bin* separated = nullptr;
        std::span<const Bin> history; ///< The filters' mixture history before this batch.
    };

    /// One batch, on as much of the GPU as the back-end offers.
    Step runBatch(const Batch& batch);
    const float* decoded() const noexcept { return decodedFilters.data(); }

    /// After a batch that the GPU did not separate: its copy of the filters' history is now behind.
    void noteHistoryBehind() noexcept;
    /// The next combined run starts from the history that it is given.
    void requestHistoryUpload() noexcept { historyUploadPending = true; }
    bool historyUploadIsPending() const noexcept { return historyUploadPending; }

    void resetStreamState() noexcept;

    void setActive(bool active) noexcept { gpuActive = active && backend != nullptr; }
    bool active() const noexcept { return gpuActive; }
    bool hasBackend() const noexcept { return backend != nullptr; }
    /// A back-end whose device answers.
    bool deviceHealthy() const noexcept { return backend != nullptr && !backend->deviceLost(); }
    /// Batches since the canary last ran; it runs again at `canaryPeriod`.
    unsigned batchesSinceCheck() const noexcept { return batchesSinceCanary; }
    const std::string& statusText() const noexcept { return status; }
    const std::string& fallbackReason() const noexcept { return reason; }
    double lastNullDb() const noexcept { return nullDb; }
    gpu::VulkanBackend* device() noexcept { return backend.get(); }

    /// Every this many batches the canary runs again.
    static constexpr unsigned canaryPeriod = 512;
    /// The deepest null that a GPU must reach against the CPU.
    static constexpr double canaryNullDb = -60.0;

private:
    bool runBackendBatch(float* tokens, int frames, bool canary);
    bool mayRun(int frames);
    Step runLayers(float* tokens, int frames);
    Step runHead(const Batch& batch);
    Step runCombined(const Batch& batch);
    static bool sanityScreen(const float* values, std::size_t count) noexcept;

    SeparatorConfig config;
    gpu::BackendOptions options;
    std::unique_ptr<gpu::VulkanBackend> backend;
    bool gpuActive = false;
    std::string status;
    std::string reason;
    std::vector<float> canaryInput, canaryReference, canaryGpu;
    int canaryFrames = 0;
    int canaryResume = 0;
    unsigned batchesSinceCanary = 0;
    double nullDb = 0.0;
    std::vector<float> frameMajor; ///< The tokens as the GPU orders them: frame after frame, bands within a frame.
    std::vector<float> decodedFilters;
    bool historyUploadPending = false;
};

} // namespace bt6::kitsense
