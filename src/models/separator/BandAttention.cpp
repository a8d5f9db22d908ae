/*
 * Computes scaled dot-product attention between the bands of a frame, separately for each head.
 * run() cuts the work into one item per frame and head, and the executor spreads the items over
 * its participants. An item scores queries against keys, turns the scores into weights by softmax
 * and mixes the values with them, either through packed kernels or through BLAS.
 */
#include "models/separator/BandAttention.h"

#include "models/kernels/Activations.h"
#include "models/kernels/Blas.h"
#include "models/kernels/PackedGemm.h"

namespace bt6::kitsense {

// Members are initialised in the order of their declaration, so bands and headWidth must stay
// declared before scale and scratches.
BandAttention::BandAttention(const SeparatorConfig& config, int participants)
    : bands(config.bands), width(config.modelWidth), heads(config.heads), headWidth(config.headWidth()),
      scale(1.0f / std::sqrt(static_cast<float>(headWidth))),
      scratches(participants, Scratch{std::vector<float>(bands * headWidth), std::vector<float>(bands * bands)})
{}

void BandAttention::run(CpuExecutor& executor, const float* queryKeyValue, float* output, int frames)
{
    executor.split(frames * heads, [&](int begin, int end, int participant) {
        for (int item = begin; item < end; ++item) {
            // With 4 heads, item 9 is head 1 of frame 2. Items write separate columns of the
            // output, and each participant has its own scratch, so no locking is needed.
            const int frame = item / heads;
            const int column = item % heads * headWidth;
            const float* queries = queryKeyValue + frame * 3 * width + column;
            const Head head{.queries = queries,
                            .keys = queries + width,
                            .values = queries + 2 * width,
                            .stride = frames * 3 * width,
                            .output = output + frame * width + column,
                            .outputStride = frames * width};
            if (executor.usesPackedWeights())
                attendPacked(executor.level(), head, scratches[participant]);
            else
                attendWithBlas(head, scratches[participant]);
        }
    });
}

void BandAttention::attendPacked(KernelLevel level, const Head& head, Scratch& scratch) const noexcept
{
    float* panels = scratch.panels.data();
    float* scores = scratch.scores.data();

    packPanels(head.keys, head.stride, 1, bands, headWidth, panels);
    runGemmBlock(level, {head.queries, head.stride, headWidth, bands, panels, nullptr, scores, bands}, 0, bands, 0,
                 panelCount(bands));
    softmaxRows(scores, bands, bands, scale);
    // The strides are swapped against the keys, which packs the values transposed. The panels can
    // be reused because the scores no longer need the keys.
    packPanels(head.values, 1, head.stride, headWidth, bands, panels);
    runGemmBlock(level, {scores, bands, bands, headWidth, panels, nullptr, head.output, head.outputStride}, 0, bands, 0,
                 panelCount(headWidth));
}

void BandAttention::attendWithBlas(const Head& head, Scratch& scratch) const
{
    float* scores = scratch.scores.data();
    sgemm(true, bands, bands, headWidth, head.queries, head.stride, head.keys, head.stride, 0.0f, scores, bands);
    softmaxRows(scores, bands, bands, scale);
    sgemm(false, bands, headWidth, bands, scores, bands, head.values, head.stride, 0.0f, head.output,
          head.outputStride);
}

} // namespace bt6::kitsense
