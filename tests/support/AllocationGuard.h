#pragma once

#include <cstddef>

namespace bt6::test {

/// Fails the running test if this thread allocates or frees heap memory while the guard lives.
/// Put one around audio-thread calls, and keep assertions outside it.
class AllocationGuard {
public:
    AllocationGuard();
    ~AllocationGuard();
    AllocationGuard(const AllocationGuard&) = delete;
    AllocationGuard& operator=(const AllocationGuard&) = delete;

private:
    std::size_t callsAtStart;
};

/// How often this thread has called the allocator, from our code, a library or a loaded plug-in.
/// Only test programs count; in the benchmarks it stays 0.
extern constinit thread_local std::size_t allocatorCalls;

/// Makes sure the counting is in place. The test programs call it first.
void installAllocationHooks();

} // namespace bt6::test
