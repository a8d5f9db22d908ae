#pragma once

namespace bt6::kitsense {

/// Whether OpenBLAS could be loaded. The first call tries; the library then stays for the life of the process.
bool openBlasAvailable();

/// Keeps OpenBLAS to one thread from now on, so that it never competes with a worker pool. Does not load it.
void limitOpenBlasToOneThread();

/// C = A * op(B) + beta * C, all row-major. B is n by k when transposed, else k by n.
/// Plain loops stand in when there is no OpenBLAS.
void sgemm(bool transposeB, int m, int n, int k, const float* a, int aStride, const float* b, int bStride, float beta,
           float* c, int cStride);

} // namespace bt6::kitsense
