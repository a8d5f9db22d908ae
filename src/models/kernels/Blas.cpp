/*
 * Multiplies row-major matrices with OpenBLAS when it can be loaded and with plain loops
 * otherwise. The first call to openBlas loads the library, looks up its functions and sets its
 * thread count; sgemm then picks a path by which functions were found. Two atomics link the
 * loading with limitOpenBlasToOneThread.
 */
#include "models/kernels/Blas.h"

#include "platform/CpuTopology.h"
#include "platform/SharedLibrary.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace bt6::kitsense {

namespace {

enum CblasCode { rowMajor = 101, noTranspose = 111, transpose = 112 };

using SetThreads = void(int);
std::atomic<SetThreads*> setLoadedThreads{nullptr};
std::atomic<bool> singleThreaded{false};

int automaticThreadCount()
{
    constexpr int mostThreads = 6;
    const auto topology = platform::readCpuTopology();
    // This one shape gets 2 threads where the rule below would give 3.
    if (topology.cores == 6 && topology.logicalProcessors == 12)
        return 2;
    // An unknown core count falls back to half the hardware threads. 8 cores give 4 threads, 16
    // give 6, and a result of 0 is raised to 1.
    const int cores = topology.cores > 0 ? topology.cores : static_cast<int>(std::thread::hardware_concurrency() / 2);
    return std::clamp(cores / 2, 1, mostThreads);
}

struct OpenBlas {
    using Sgemm = void(int order, int transA, int transB, int m, int n, int k, float alpha, const float* a, int lda,
                       const float* b, int ldb, float beta, float* c, int ldc);
    using Sgemv = void(int order, int trans, int m, int n, float alpha, const float* a, int lda, const float* x,
                       int incx, float beta, float* y, int incy);

    OpenBlas()
    {
        const platform::SharedLibrary library("libopenblas.so.0");
        sgemm = library.function<Sgemm>("cblas_sgemm");
        sgemv = library.function<Sgemv>("cblas_sgemv");
        if (auto* setThreads = library.function<SetThreads>("openblas_set_num_threads")) {
            setLoadedThreads = setThreads;
            setThreads(singleThreaded ? 1 : automaticThreadCount());
        }
    }

    Sgemm* sgemm = nullptr;
    Sgemv* sgemv = nullptr;
};

const OpenBlas& openBlas()
{
    static const OpenBlas library;
    return library;
}

} // namespace

bool openBlasAvailable()
{
    return openBlas().sgemm != nullptr;
}

void limitOpenBlasToOneThread()
{
    // A limit set before the library is loaded is kept in the flag for the constructor; after
    // loading, the stored function applies it at once.
    singleThreaded = true;
    if (auto* setThreads = setLoadedThreads.load())
        setThreads(1);
}

void sgemm(bool transposeB, int m, int n, int k, const float* a, int aStride, const float* b, int bStride, float beta,
           float* c, int cStride)
{
    const OpenBlas& blas = openBlas();
    // A single row times op(B) is the transpose of op(B) applied to a vector, hence the reversed
    // flag; the sizes passed are those of b as stored.
    if (blas.sgemm != nullptr && blas.sgemv != nullptr && m == 1) {
        blas.sgemv(rowMajor, transposeB ? noTranspose : transpose, transposeB ? n : k, transposeB ? k : n, 1.0f, b,
                   bStride, a, 1, beta, c, 1);
    } else if (blas.sgemm != nullptr) {
        blas.sgemm(rowMajor, noTranspose, transposeB ? transpose : noTranspose, m, n, k, 1.0f, a, aStride, b, bStride,
                   beta, c, cStride);
    } else {
        const int columnStride = transposeB ? bStride : 1;
        const int inputStride = transposeB ? 1 : bStride;
        for (int row = 0; row < m; ++row, a += aStride, c += cStride)
            for (int column = 0; column < n; ++column) {
                // With beta 0 the old contents of c are not read, so c may be uninitialised.
                float sum = beta != 0.0f ? beta * c[column] : 0.0f;
                for (int i = 0; i < k; ++i)
                    sum += a[i] * b[column * columnStride + i * inputStride];
                c[column] = sum;
            }
    }
}

} // namespace bt6::kitsense
