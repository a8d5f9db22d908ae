#pragma once

#include <span>

/// How the calling thread is scheduled and how it computes. Whatever the system refuses is left as it was.
namespace bt6::platform {

/// Above ordinary threads, below the host's audio threads.
void raiseThreadPriority() noexcept;

/// Runs only when nothing else wants the processor.
void lowerThreadToIdlePriority() noexcept;

/// An empty list changes nothing.
void restrictThreadToCpus(std::span<const int> cpus) noexcept;

void flushDenormalsToZero() noexcept;

/// Processor time that the thread has used; 0 when it cannot be read.
double threadCpuMillis() noexcept;

} // namespace bt6::platform
