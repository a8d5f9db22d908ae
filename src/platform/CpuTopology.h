#pragma once

#include <string>
#include <vector>

namespace bt6::platform {

/// The machine's processors. All zero when they cannot be read.
struct CpuTopology {
    int logicalProcessors = 0;
    int cores = 0;
    int performanceCores = 0;         ///< Those of the fastest kind: all of them, unless the processor is a hybrid.
    std::vector<int> performanceCpus; ///< Their logical processors; empty unless the processor is a hybrid.
};

CpuTopology readCpuTopology(const std::string& devicesFolder = "/sys/devices");

} // namespace bt6::platform
