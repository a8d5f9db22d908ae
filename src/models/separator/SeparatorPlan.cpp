/*
 * Runs a batch of spectra through the separation network, from band embedding through the layers
 * to the filters that make the separated spectra. Embedding is done on the CPU; the GPU path then
 * reports how far it took the batch, and the CPU does the rest. `tokens` carries the state between
 * the steps, and each block adds its results to it. The work buffers are shared by all layers and
 * overwritten at each step, so the order of calls matters. Attention and filter history carry over
 * from batch to batch until they are reset.
 */
#include "models/separator/SeparatorPlan.h"

#include "models/ModelError.h"
#include "models/kernels/Activations.h"

namespace bt6::kitsense {

namespace {

std::vector<bool> layersThatAttendAlongTime(const SeparatorWeights& weights)
{
    std::vector<bool> attends;
    for (const LayerWeights& layer : weights.layers)
        attends.push_back(layer.alongTime.attends);
    return attends;
}

} // namespace

// The members depend on their declaration order: the weights need the executor's level, the time
// attention needs the weights, and the other row buffers take their size from `tokens`. `wideRows`
// holds either three token widths for queries, keys and values or the feed-forward width,
// whichever is larger.
SeparatorPlan::SeparatorPlan(const SeparatorConfig& separatorConfig, WeightStore& store, const ComputeOptions& options)
    : config(separatorConfig), cpu(options, store.packed), weights(config, store, cpu.level()),
      bandAttention(config, cpu.participantLimit()),
      timeAttention(config, layersThatAttendAlongTime(weights), cpu.participantLimit()),
      filter(config, maxBatchFrames, cpu.participantLimit()), gpu(config),
      tokens(maxBatchFrames * config.bands * config.modelWidth), narrowRows(tokens.size()),
      wideRows(tokens.size() * std::max(3, config.feedForwardFactor)), attended(tokens.size()),
      bandInputs(maxBatchFrames * config.bins * 2 * config.channels),
      binFeatures(maxBatchFrames * config.bins * config.binFeatures)
{
    // One scratch buffer per participant serves every band, so it is sized for the band with the
    // most distinct rows. Bands without sharing ask for 0.
    int widestSharing = 0;
    for (const BandWeights& band : weights.bands)
        widestSharing = std::max(widestSharing, band.output.scratchPerRow());
    sharedSums.assign(static_cast<std::size_t>(cpu.participantLimit()),
                      std::vector<float>(static_cast<std::size_t>(maxBatchFrames * widestSharing)));
    filter.useHeads(weights);
}

void SeparatorPlan::resetState() noexcept
{
    timeAttention.reset();
    filter.reset();
    gpu.resetStreamState();
}

void SeparatorPlan::forgetCpuContext() noexcept
{
    timeAttention.reset();
}

/// Calls `job(band, participant)` for every band. Bands differ tenfold in width, so the work is shared out by bins.
template <class Job>
void SeparatorPlan::splitBandsByBins(const Job& job)
{
    // A band goes whole to the range that holds its first bin, so it runs once even if it crosses
    // a boundary. With ranges split at bin 45, a band of bins 42 to 47 belongs to the first range.
    cpu.split(config.bins, [&](int beginBin, int endBin, int participant) {
        for (int band = 0; band < config.bands; ++band)
            if (config.bandStarts[band] >= beginBin && config.bandStarts[band] < endBin)
                job(band, participant);
    });
}

template <class Attend>
void SeparatorPlan::runBlock(const BlockWeights& block, int rows, const Attend& attend)
{
    // Both steps normalise into `narrowRows` and leave `tokens` as they were, since the result is
    // added to them. `narrowRows` is free again once the dense layer has filled `wideRows`, and
    // `addToTokens` then reuses it.
    if (block.attends) {
        cpu.layerNorm(block.attentionNorm, tokens.data(), narrowRows.data(), rows);
        cpu.dense(block.queryKeyValue, narrowRows.data(), wideRows.data(), rows);
        attend(wideRows.data(), attended.data());
        addToTokens(block.attentionOutput, attended.data(), rows);
    }
    if (block.feedsForward) {
        cpu.layerNorm(block.feedForwardNorm, tokens.data(), narrowRows.data(), rows);
        cpu.dense(block.expand, narrowRows.data(), wideRows.data(), rows);
        cpu.gelu(wideRows.data(), rows * block.expand.outputs());
        addToTokens(block.contract, wideRows.data(), rows);
    }
}

void SeparatorPlan::runNetwork(const Bin* mixture, int frames, Bin* separated)
{
    // The buffers are sized for `maxBatchFrames`, so a larger batch would write past their ends.
    require(frames >= 1 && frames <= maxBatchFrames, ModelError::BatchOutOfRange);
    const auto start = SeparatorTimings::nowMicros();
    embedBands(mixture, frames);
    const auto embedded = SeparatorTimings::nowMicros();
    timing.embeddingUs += embedded - start;

    const auto step = gpu.runBatch({tokens.data(), frames, mixture, separated, filter.history()});
    if (step == GpuPath::Step::None)
        runCpuLayers(frames);
    const auto layered = SeparatorTimings::nowMicros();
    timing.layersUs += layered - embedded;

    // If the batch is already separated, only the filter's history has to move on, so that a later
    // CPU batch finds the right past frames. A decoded batch still needs its filters applied.
    // Otherwise the tokens are final and the whole head runs here, after which the GPU path is
    // told that its history is behind.
    if (step == GpuPath::Step::Separated) {
        filter.advance(mixture, frames);
    } else if (step == GpuPath::Step::Decoded) {
        filter.applyDecoded(cpu, gpu.decoded(), mixture, separated, frames);
    } else {
        projectBandOutputs(frames);
        filter.apply(cpu, weights, binFeatures.data(), mixture, separated, frames);
        gpu.noteHistoryBehind();
    }
    timing.headUs += SeparatorTimings::nowMicros() - layered;
}

void SeparatorPlan::runCpuLayers(int frames)
{
    const int rows = config.bands * frames;
    timeAttention.beginBatch(frames);
    for (int layer = 0; layer < config.layers; ++layer) {
        runBlock(weights.layers[layer].acrossBands, rows,
                 [&](const float* input, float* output) { bandAttention.run(cpu, input, output, frames); });
        runBlock(weights.layers[layer].alongTime, rows,
                 [&](float* input, float* output) { timeAttention.run(cpu, layer, input, output); });
    }
    timeAttention.endBatch();
}

bool SeparatorPlan::prepareGpuCanary(int frames, std::string& text)
{
    return gpu.prepareCanary(
        std::min(frames, maxBatchFrames),
        [&](float* canaryTokens, int canaryFrames) {
            // The canary has to start without context, so the stream position is set aside and put
            // back afterwards. It runs through the same `tokens` and layers as a live batch and
            // returns its result in place.
            const auto saved = timeAttention.streamPosition();
            timeAttention.restorePosition({});
            const auto count = static_cast<std::size_t>(config.bands * canaryFrames * config.modelWidth);
            std::copy_n(canaryTokens, count, tokens.begin());
            runCpuLayers(canaryFrames);
            std::copy_n(tokens.begin(), count, canaryTokens);
            timeAttention.restorePosition(saved);
        },
        text);
}

void SeparatorPlan::embedBands(const Bin* mixture, int frames)
{
    splitBandsByBins([&](int band, int) {
        const int firstBin = config.bandStarts[band];
        const int binCount = config.bandWidths[band];
        // The bands before this one fill `firstBin * frames * 2 * channels` floats, so bands never
        // overlap and can be written at the same time. For 2 channels a band of 6 bins has rows of
        // 24 floats.
        float* const rows = &bandInputs[firstBin * frames * 2 * config.channels];

        // Each channel gives its real parts, then its imaginary parts.
        float* parts = rows;
        // The mixture is ordered by frame, then channel, so one running index covers both.
        for (int spectrum = 0; spectrum < frames * config.channels; ++spectrum, parts += 2 * binCount)
            for (int i = 0; i < binCount; ++i) {
                const Bin bin = mixture[spectrum * config.bins + firstBin + i];
                parts[i] = bin.real();
                parts[binCount + i] = bin.imag();
            }

        const BandWeights& own = weights.bands[band];
        layerNormRows(rows, rows, own.norm.gain, own.norm.bias, frames, own.norm.width);
        cpu.denseSerial(own.input, rows, &tokens[band * frames * config.modelWidth], config.modelWidth, frames);
    });
}

void SeparatorPlan::addToTokens(const PackedLayer& layer, const float* input, int rows)
{
    // The product goes through `narrowRows`, so `input` must not point there. The layer's output
    // count is also used as the stride of `tokens` and has to equal the model width.
    cpu.dense(layer, input, narrowRows.data(), rows);
    cpu.split(rows, [&](int begin, int end, int) {
        for (int i = begin * layer.outputs(); i < end * layer.outputs(); ++i)
            tokens[i] += narrowRows[i];
    });
}

void SeparatorPlan::projectBandOutputs(int frames)
{
    const int rows = config.bands * frames;
    cpu.layerNorm(weights.finalNorm, tokens.data(), narrowRows.data(), rows);
    cpu.gelu(narrowRows.data(), rows * config.modelWidth);

    // Tokens lie band after band, but features lie frame after frame. Each band therefore writes
    // at its first bin's place and steps a whole frame between rows. With 2049 bins of 24 features
    // the step is 49176 floats, and a band at bin 48 starts at 1152.
    const int featuresPerFrame = config.bins * config.binFeatures;
    splitBandsByBins([&](int band, int participant) {
        cpu.denseSerial(weights.bands[band].output, &narrowRows[band * frames * config.modelWidth],
                        &binFeatures[config.bandStarts[band] * config.binFeatures], featuresPerFrame, frames,
                        sharedSums[static_cast<std::size_t>(participant)].data());
    });
    cpu.gelu(binFeatures.data(), frames * featuresPerFrame);
}

} // namespace bt6::kitsense
