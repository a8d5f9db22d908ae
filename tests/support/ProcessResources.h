#pragma once

#include <span>
#include <string>
#include <vector>

namespace bt6::test {

/// What the running process holds, as the kernel counts it.
struct ProcessResources {
    double residentMb = 0.0; ///< resident memory, in megabytes of 2^20 bytes
    int threads = 0;
    int descriptors = 0; ///< open file descriptors
};

/// Reads /proc/self.
ProcessResources processResources();

/// One of the running process's threads: the kernel's id, which no other thread takes while this one lives, and the
/// name that the thread gave itself.
struct ProcessThread {
    int id = 0;
    std::string name;
};

/// Reads /proc/self/task. Ascending by id.
std::vector<ProcessThread> processThreads();

/// The Theil-Sen slope of the points (i, values[i]): the median of the slopes between every two of them. Unlike a
/// least-squares line it ignores a minority of outliers, such as a pool that happens to be running at one sample.
/// Zero for fewer than two points.
double fittedSlope(std::span<const double> values);

} // namespace bt6::test
