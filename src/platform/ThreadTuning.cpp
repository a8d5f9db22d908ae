/*
 * Adjusts scheduling, processor affinity and floating-point mode for the calling thread alone.
 * Results of the system calls are not reported, so callers cannot rely on a change having taken
 * effect.
 */
#include "platform/ThreadTuning.h"

#include <pmmintrin.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace bt6::platform {

void raiseThreadPriority() noexcept
{
    // Not a real-time class: these threads spin and compute for long stretches, which could starve the desktop.
    constexpr int niceness = -10;
    // On Linux niceness belongs to the thread, so passing the thread's id leaves the rest of the
    // process alone.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), niceness);
}

void lowerThreadToIdlePriority() noexcept
{
    // SCHED_IDLE accepts no static priority but 0.
    const sched_param parameters{};
    sched_setscheduler(0, SCHED_IDLE, &parameters);
}

void restrictThreadToCpus(std::span<const int> cpus) noexcept
{
    if (cpus.empty())
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus)
        CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

void flushDenormalsToZero() noexcept
{
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    // The first mode turns tiny results into zero; this one treats tiny inputs as zero.
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
}

double threadCpuMillis() noexcept
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    // 1 s and 500000000 ns give 1500.
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) * 1e-6;
}

} // namespace bt6::platform
