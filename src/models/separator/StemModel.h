#pragma once

#include "models/separator/SeparatorStream.h"
#include "models/weights/WeightContainer.h"

#include <string>

namespace bt6::kitsense {

/// A separation model as one unit: either its weights, its stream and its kit-sense payload, or nothing.
/// One thread at a time; only `takePayload` may run beside `process`.
class StemModel {
public:
    /// Every model it loads has this shape.
    explicit StemModel(SeparatorConfig modelShape = SeparatorConfig::standard()) : shape(std::move(modelShape)) {}

    /// Never throws. After a failure the holder is empty, whatever it held, and `lastError` says why.
    bool load(const std::string& path, const WeightKeys& keys);
    void unload() noexcept;
    const std::string& lastError() const noexcept { return errorText; }

    /// Null while empty.
    SeparatorStream* stream() noexcept { return loaded ? &loaded->stream : nullptr; }

    /// Pushes interleaved stereo through the stream; returns how many samples came out.
    int process(const float* interleaved, int count);

    /// The holder keeps no copy.
    WipedBytes takePayload() noexcept;

    int cpuThreads() noexcept { return loaded ? loaded->stream.executor().threads() : 1; }
    int maxCpuThreads() noexcept { return loaded ? loaded->stream.executor().maxThreads() : 1; }
    void setCpuThreads(int count) noexcept;

    // The separator's GPU. Without a model each says "no model" or gives what a CPU-only model would.

    /// How a back-end is made from now on (tests inject a software device).
    void setGpuOptions(gpu::BackendOptions options) noexcept { gpuOptions = std::move(options); }
    /// Creates the back-end once; false with `text` saying why there is none.
    bool initGpu(std::string& text);
    /// Compares the GPU's layers with the CPU's on a batch of `hopUnits` frames. The stream is to be reset after.
    bool prepareGpuCheck(int hopUnits, std::string& text);
    /// The network runs on the GPU.
    bool usesGpu() noexcept;
    bool gpuDeviceHealthy() noexcept;
    /// Why the GPU was last given up; empty while it serves.
    std::string fallbackReason();
    void dropGpu();
    /// Null while empty.
    GpuPath* gpu() noexcept { return loaded ? &loaded->stream.network().gpuPath() : nullptr; }

private:
    struct Loaded {
        Loaded(WeightContainer&& contents, const SeparatorConfig& shape);

        WeightContainer container;
        SeparatorStream stream;
    };

    SeparatorConfig shape;
    std::unique_ptr<Loaded> loaded;
    std::string errorText;
    gpu::BackendOptions gpuOptions;
};

} // namespace bt6::kitsense
