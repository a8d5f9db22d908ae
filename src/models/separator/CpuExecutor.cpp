/*
 * Chooses the kernel level once, at construction, and with it the threads. With packed weights a
 * worker pool serves every split; at the BLAS level split() makes one plain call, and the fallback
 * pool serves forEachBand() alone. The steps below weigh their size first, since a small one costs
 * less on the calling thread than handing it out.
 */
#include "models/separator/CpuExecutor.h"

#include "models/kernels/Activations.h"
#include "models/kernels/Blas.h"
#include "platform/CpuTopology.h"

#include <algorithm>

namespace bt6::kitsense {

namespace {

constexpr std::int64_t leastSplitProduct = 32768;
constexpr int leastSplitRows = 8;
constexpr int geluChunk = 2048;
constexpr int leastSplitGeluChunks = 4;

} // namespace

CpuExecutor::CpuExecutor(const ComputeOptions& options, bool weightsArePacked)
    : kernelLevel(options.level.value_or(bestKernelLevel()))
{
    // Relies on the enum placing Blas below Portable.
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

// Without a worker pool this does nothing, and threads() stays 1.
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

void CpuExecutor::dense(const PackedLayer& layer, const float* input, float* output, int rows)
{
    const int inputs = layer.inputs(), outputs = layer.outputs();
    // The first factor is 64 bits wide, so the product cannot overflow an int. 4 rows of a 64 by
    // 128 layer give 32768, just enough to split.
    if (threads() == 1 || std::int64_t{rows} * inputs * outputs < leastSplitProduct)
        return denseSerial(layer, input, output, outputs, rows);

    const int panels = layer.panels();
    // With 4 threads, 7 panels are too few and the rows are shared out instead; 8 panels make one
    // pair for each thread.
    if (panels < 2 * threads())
        return split(rows, [&](int begin, int end, int) {
            denseSerial(layer, input + begin * inputs, output + begin * outputs, outputs, end - begin);
        });

    // Panels are handed out in pairs, which is how the widest kernel takes them.
    split((panels + 1) / 2, [&](int begin, int end, int) {
        // Of 7 panels the last pair would end at 8, so the end is capped.
        layer.runPanels(kernelLevel, input, inputs, output, outputs, rows, 2 * begin, std::min(2 * end, panels));
    });
    layer.fillConstants(output, outputs, rows);
}

void CpuExecutor::denseSerial(const PackedLayer& layer, const float* input, float* output, int outputStride, int rows,
                              float* scratch) const noexcept
{
    layer.run(kernelLevel, input, layer.inputs(), output, outputStride, rows, scratch);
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
    // 5000 values make 3 chunks, the last one short, and stay on one thread; 6145 make 4 and are
    // split.
    const int chunks = (count + geluChunk - 1) / geluChunk;
    splitIf(chunks >= leastSplitGeluChunks, chunks, [&](int begin, int end, int) {
        geluInPlace(values + begin * geluChunk, std::min(end * geluChunk, count) - begin * geluChunk);
    });
}

} // namespace bt6::kitsense
