#pragma once

#include "models/separator/BandAttention.h"
#include "models/separator/GpuPath.h"
#include "models/separator/SpectralFilter.h"
#include "models/separator/TimeAttention.h"
#include "platform/Pages.h"

namespace bt6::kitsense {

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
    void addToTokens(const DenseLayer& layer, const float* input, int rows);
    void projectBandOutputs(int frames);
    template <class Job>
    void splitBandsByBins(const Job& job);

    SeparatorConfig config;
    SeparatorWeights weights;
    CpuExecutor cpu;
    BandAttention bandAttention;
    TimeAttention timeAttention;
    SpectralFilter filter;
    GpuPath gpu;

    // One row per band and frame, band after band.
    platform::PagedVector<float> tokens;
    platform::PagedVector<float> narrowRows; ///< As wide as a token.
    platform::PagedVector<float> wideRows;   ///< Queries, keys and values, or the feed-forward step's hidden values.
    platform::PagedVector<float> attended;

    platform::PagedVector<float> bandInputs;  ///< Band after band, each a row per frame.
    platform::PagedVector<float> binFeatures; ///< A row per frame and bin.
};

} // namespace bt6::kitsense
