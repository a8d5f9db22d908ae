#include "models/separator/CpuExecutor.h"

#include "models/kernels/Activations.h"
#include "models/kernels/Blas.h"
#include "models/kernels/PackedGemm.h"
#include "platform/CpuTopology.h"

#include <algorithm>

namespace bt6::kitsense {

namespace {

constexpr std::int64_t leastSplitProduct = 32768;
constexpr int leastSplitRows = 8;
constexpr int geluChunk = 2048;
constexpr int leastSplitGeluChunks = 4;

GemmDesc productOf(const DenseLayer& layer, const float* input, float* output, int outputStride) noexcept
{
    return {input, layer.inputs, layer.inputs, layer.outputs, layer.weights, layer.bias, output, outputStride};
}

} // namespace

CpuExecutor::CpuExecutor(const ComputeOptions& options, bool weightsArePacked)
    : kernelLevel(options.level.value_or(bestKernelLevel()))
{
    if (weightsArePacked)
        kernelLevel = std::max(kernelLevel, KernelLevel::Portable);

    const auto topology = platform::readCpuTopology();
    if (usesPackedWeights()) {
        pool = std::make_unique<WorkerPool>(options.workers.value_or(defaultWorkerCount(topology)));
        limitOpenBlasToOneThread();
    } else {
        fallbackWorkers = options.workers.value_or(FallbackPool::workersFor(topology.cores));
        if (fallbackWorkers > 0)
            fallbackPool = std::make_unique<FallbackPool>(fallbackWorkers);
    }
}

void CpuExecutor::setThreads(int count) noexcept
{
    if (pool)
        pool->setParticipants(count);
}

template <class Job>
void CpuExecutor::splitIf(bool worthwhile, int n, const Job& job)
{
    if (worthwhile)
        split(n, job);
    else
        job(0, n, 0);
}

void CpuExecutor::dense(const DenseLayer& layer, const float* input, float* output, int rows)
{
    if (threads() == 1 || std::int64_t{rows} * layer.inputs * layer.outputs < leastSplitProduct)
        return denseSerial(layer, input, output, layer.outputs, rows);

    const int panels = panelCount(layer.outputs);
    if (panels < 2 * threads())
        return split(rows, [&](int begin, int end, int) {
            denseSerial(layer, input + begin * layer.inputs, output + begin * layer.outputs, layer.outputs,
                        end - begin);
        });

    // Panels are handed out in pairs, which is how the widest kernel takes them.
    const GemmDesc product = productOf(layer, input, output, layer.outputs);
    split((panels + 1) / 2, [&](int begin, int end, int) {
        runGemmBlock(kernelLevel, product, 0, rows, 2 * begin, std::min(2 * end, panels));
    });
    if (!layer.order.empty())
        splitIf(rows >= leastSplitRows, rows, [&](int begin, int end, int) {
            layer.order.restore(output + begin * layer.outputs, end - begin, layer.outputs);
        });
}

void CpuExecutor::denseSerial(const DenseLayer& layer, const float* input, float* output, int outputStride,
                              int rows) const
{
    if (usesPackedWeights()) {
        runGemmBlock(kernelLevel, productOf(layer, input, output, outputStride), 0, rows, 0, panelCount(layer.outputs));
    } else {
        for (int row = 0; row < rows; ++row)
            std::copy_n(layer.bias, layer.outputs, output + row * outputStride);
        sgemm(true, rows, layer.outputs, layer.inputs, input, layer.inputs, layer.weights, layer.inputs, 1.0f, output,
              outputStride);
    }
    layer.order.restore(output, rows, outputStride);
}

void CpuExecutor::layerNorm(const NormLayer& norm, const float* input, float* output, int rows)
{
    splitIf(rows >= leastSplitRows, rows, [&](int begin, int end, int) {
        layerNormRows(input + begin * norm.width, output + begin * norm.width, norm.gain, norm.bias, end - begin,
                      norm.width);
    });
}

void CpuExecutor::gelu(float* values, int count)
{
    const int chunks = (count + geluChunk - 1) / geluChunk;
    splitIf(chunks >= leastSplitGeluChunks, chunks, [&](int begin, int end, int) {
        geluInPlace(values + begin * geluChunk, std::min(end * geluChunk, count) - begin * geluChunk);
    });
}

} // namespace bt6::kitsense
