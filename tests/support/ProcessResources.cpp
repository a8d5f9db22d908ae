/*
 * Takes figures about the running process from Linux's /proc/self, and fits a slope to a series of
 * numbers. Each call reads afresh and keeps nothing, so a test can sample, work and sample again.
 */
#include "support/ProcessResources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bt6::test {
namespace {

int entriesOf(const char* folder)
{
    const std::filesystem::directory_iterator entries(folder);
    return static_cast<int>(std::distance(begin(entries), end(entries)));
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        if (key == "VmRSS:") {
            double kilobytes = 0.0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
        // Drops the rest of this line, so that the next word read is the key of the next line.
        status.ignore(1 << 12, '\n');
    }
    return 0.0;
}

} // namespace

ProcessResources processResources()
{
    // The listing of /proc/self/fd holds the descriptor that reads it.
    return {residentMegabytes(), entriesOf("/proc/self/task"), entriesOf("/proc/self/fd") - 1};
}

std::vector<ProcessThread> processThreads()
{
    std::vector<ProcessThread> threads;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ProcessThread thread{.id = std::stoi(entry.path().filename().string())};
        // A thread that ended since the listing has no name left to read.
        std::ifstream comm(entry.path() / "comm");
        std::getline(comm, thread.name);
        threads.push_back(std::move(thread));
    }
    // A directory listing comes in no promised order.
    std::ranges::sort(threads, {}, &ProcessThread::id);
    return threads;
}

double fittedSlope(std::span<const double> values)
{
    std::vector<double> slopes;
    for (std::size_t i = 0; i < values.size(); ++i)
        for (std::size_t j = i + 1; j < values.size(); ++j)
            slopes.push_back((values[j] - values[i]) / static_cast<double>(j - i));
    if (slopes.empty())
        return 0.0;
    // With an odd number of slopes this is the median: the values 0, 1, 5 give 1, 2.5 and 4, so
    // 2.5.
    const auto middle = slopes.begin() + static_cast<std::ptrdiff_t>(slopes.size() / 2);
    std::ranges::nth_element(slopes, middle);
    if (slopes.size() % 2 == 1)
        return *middle;
    // nth_element leaves nothing larger before middle, so the largest there is the other central
    // slope: 0, 1, 2, 9 give 1, 1, 1, 3, 4, 7, and (3 + 1) / 2 = 2.
    return (*middle + *std::max_element(slopes.begin(), middle)) / 2.0;
}

} // namespace bt6::test
