/*
 * Counts logical processors and physical cores from the kernel's sysfs lists, and singles out the
 * performance cores of a hybrid processor. An unreadable list counts as empty, so a missing file
 * leads to zeros or to the non-hybrid answer.
 */
#include "platform/CpuTopology.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace bt6::platform {

namespace {

/// Reads a list such as "0-3,8,10-11".
std::vector<int> readCpuList(const std::string& path)
{
    std::ifstream file(path);
    std::vector<int> cpus;
    // For "0-3,8" the first pass reads 0, sees the dash, reads 3 and skips the comma; the second
    // reads 8 alone.
    for (int first = 0; file >> first; file.ignore()) {
        int last = first;
        if (file.peek() == '-')
            file.ignore() >> last;
        for (int cpu = first; cpu <= last; ++cpu)
            cpus.push_back(cpu);
    }
    return cpus;
}

int countCores(const std::string& cpuFolder, const std::vector<int>& cpus)
{
    // Hardware threads of one core report the same sibling list, so the set keeps one entry per
    // core: processors 0 and 1 that both report "0-1" count once.
    std::set<std::vector<int>> cores;
    for (const int cpu : cpus)
        cores.insert(readCpuList(cpuFolder + "/cpu" + std::to_string(cpu) + "/topology/thread_siblings_list"));
    cores.erase(std::vector<int>{});
    return static_cast<int>(cores.size());
}

} // namespace

CpuTopology readCpuTopology(const std::string& devicesFolder)
{
    const std::string cpuFolder = devicesFolder + "/system/cpu";
    const auto online = readCpuList(cpuFolder + "/online");
    const auto fastKind = readCpuList(devicesFolder + "/cpu_core/cpus");

    CpuTopology topology;
    topology.logicalProcessors = static_cast<int>(online.size());
    topology.cores = topology.performanceCores = countCores(cpuFolder, online);

    std::vector<int> fast;
    // The intersection needs both lists in ascending order, which is how the kernel writes them.
    std::ranges::set_intersection(online, fastKind, std::back_inserter(fast));
    if (!fast.empty() && fast.size() < online.size()) {
        topology.performanceCores = countCores(cpuFolder, fast);
        topology.performanceCpus = std::move(fast);
    }
    return topology;
}

} // namespace bt6::platform
