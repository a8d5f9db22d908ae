#pragma once

#include "models/separator/BandAttention.h"
#include "models/separator/GpuPath.h"
#include "models/separator/SpectralFilter.h"
#include "models/separator/TimeAttention.h"
#include "platform/Pages.h"

#include <chrono>

namespace bt6::kitsense {

/// Where the batches' time went, in microseconds, summed until the worker clears them.
struct SeparatorTimings {
    std::int64_t analysisUs = 0;
    std::int64_t embeddingUs = 0;
    std::int64_t layersUs = 0; ///< On the GPU or the CPU.
    std::int64_t headUs = 0;   ///< The final norm, the band outputs and the filters.
    std::int64_t networkUs = 0;
    std::int64_t synthesisUs = 0;
    std::int64_t reservedUs = 0;
    int batches = 0;
    int frames = 0;

    static std::int64_t nowMicros() noexcept
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

/// The separation network, bound to one weight store and ready to stream.
///
/// It cuts each spectrum into bands and embeds them; its layers attend across bands and along time; the result
/// becomes a filter for every bin and source. One thread uses it at a time, and it allocates only when built.
class SeparatorPlan {
public:
    static constexpr int maxBatchFrames = 7;

    /// Throws a model error when the store does not fit the configuration. The store must outlive the plan.
    SeparatorPlan(const SeparatorConfig& config, WeightStore& store, const ComputeOptions& options);

    /// Forgets all earlier frames.
    void resetState() noexcept;
    /// Forgets the frames that the CPU's layers attend back to, and nothing else.
    void forgetCpuContext() noexcept;

    /// One batch. `mixture` is ordered by frame, channel, bin; `separated` by frame, source, channel, bin.
    /// This call is all that the stream asks of the network: another compute device would take over here.
    void runNetwork(const Bin* mixture, int frames, Bin* separated);

    CpuExecutor& executor() noexcept { return cpu; }

    SeparatorTimings& timings() noexcept { return timing; }
    /// Starts the sums again, once there is anything in them.
    void clearTimings() noexcept
    {
        if (timing.batches != 0)
            timing = {};
    }

    /// The layers on a GPU, when one is active; the CPU takes over every batch that it cannot serve.
    GpuPath& gpuPath() noexcept { return gpu; }

    /// Builds the GPU's canary of `frames` frames against the CPU's layers. Their held frames' contents are
    /// overwritten, so the stream is reset before it runs again.
    bool prepareGpuCanary(int frames, std::string& text);

private:
    void embedBands(const Bin* mixture, int frames);
    void runCpuLayers(int frames);
    template <class Attend>
    void runBlock(const BlockWeights& block, int rows, const Attend& attend);
    void addToTokens(const PackedLayer& layer, const float* input, int rows);
    void projectBandOutputs(int frames);
    template <class Job>
    void splitBandsByBins(const Job& job);

    SeparatorConfig config;
    CpuExecutor cpu;
    SeparatorWeights weights;
    BandAttention bandAttention;
    TimeAttention timeAttention;
    SpectralFilter filter;
    GpuPath gpu;
    SeparatorTimings timing;

    // One row per band and frame, band after band.
    platform::PagedVector<float> tokens;
    platform::PagedVector<float> narrowRows; ///< As wide as a token.
    platform::PagedVector<float> wideRows;   ///< Queries, keys and values, or the feed-forward step's hidden values.
    platform::PagedVector<float> attended;

    platform::PagedVector<float> bandInputs;    ///< Band after band, each a row per frame.
    platform::PagedVector<float> binFeatures;   ///< A row per frame and bin.
    std::vector<std::vector<float>> sharedSums; ///< Per participant, for the band outputs' shared rows.
};

} // namespace bt6::kitsense
