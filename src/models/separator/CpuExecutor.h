#pragma once

#include "models/kernels/FallbackPool.h"
#include "models/kernels/KernelLevel.h"
#include "models/kernels/WorkerPool.h"
#include "models/separator/NormLayer.h"
#include "models/separator/PackedLayer.h"

#include <memory>
#include <optional>

namespace bt6::kitsense {

/// What the machine would otherwise decide.
struct ComputeOptions {
    std::optional<KernelLevel> level; ///< No higher than the processor's.
    std::optional<int> workers;
};

/// Runs the separation network's steps at one kernel level, and decides which are worth splitting over threads.
/// A split never changes a result. One thread calls it at a time.
class CpuExecutor {
public:
    /// Weights that are packed already cannot go back to the BLAS level.
    CpuExecutor(const ComputeOptions& options, bool weightsArePacked);

    KernelLevel level() const noexcept { return kernelLevel; }
    bool usesPackedWeights() const noexcept { return kernelLevel != KernelLevel::Blas; }

    int threads() const noexcept { return pool ? pool->participants() : 1; }
    int maxThreads() const noexcept { return pool ? pool->maxParticipants() : 1; }
    void setThreads(int count) noexcept;
    /// Participants are numbered below this.
    int participantLimit() const noexcept { return pool ? pool->maxParticipants() : fallbackWorkers + 1; }

    /// Inputs and outputs are rows as wide as the layer's.
    void dense(const PackedLayer& layer, const float* input, float* output, int rows);
    /// On the calling thread, so jobs may use it. A layer that shares rows needs `scratch` (`PackedLayer`).
    void denseSerial(const PackedLayer& layer, const float* input, float* output, int outputStride, int rows,
                     float* scratch = nullptr) const noexcept;
    void layerNorm(const NormLayer& norm, const float* input, float* output, int rows);
    void gelu(float* values, int count);

    /// Calls `job(begin, end, participant)` on ranges that cover [0, n).
    template <class Job>
    void split(int n, const Job& job)
    {
        if (pool)
            pool->parallelFor(n, job);
        else
            job(0, n, 0);
    }

    /// Like `split`, for the one step that is shared even at the BLAS level. Calls `job(band, participant)`.
    template <class Job>
    void forEachBand(int bands, const Job& job)
    {
        if (fallbackPool)
            return fallbackPool->run(bands, job);
        split(bands, [&](int begin, int end, int participant) {
            for (int band = begin; band < end; ++band)
                job(band, participant);
        });
    }

private:
    template <class Job>
    void splitIf(bool worthwhile, int n, const Job& job);

    KernelLevel kernelLevel;
    std::unique_ptr<WorkerPool> pool;
    std::unique_ptr<FallbackPool> fallbackPool;
    int fallbackWorkers = 0;
};

} // namespace bt6::kitsense
