#include "platform/ProcessFacts.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace bt6::platform {
namespace {

constexpr int startTimeField = 22;

std::int64_t bootTimeSeconds()
{
    std::ifstream stat("/proc/stat");
    std::string word;
    while (stat >> word)
        if (word == "btime") {
            std::int64_t seconds = 0;
            stat >> seconds;
            return seconds;
        }
    return 0;
}

} // namespace

std::int64_t processLaunchMs() noexcept
{
    try {
        std::ifstream file("/proc/self/stat");
        std::string line;
        std::getline(file, line);
        // The program's name stands in parentheses and may hold spaces; the fields after it are numbers.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            return 0;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        for (int index = 3; index < startTimeField && fields >> field; ++index) {}
        std::int64_t ticks = 0;
        if (!(fields >> ticks))
            return 0;
        const auto ticksPerSecond = sysconf(_SC_CLK_TCK);
        const auto boot = bootTimeSeconds();
        if (ticksPerSecond <= 0 || boot <= 0)
            return 0;
        return boot * 1000 + ticks * 1000 / ticksPerSecond;
    } catch (...) {
        return 0;
    }
}

std::string executablePath()
{
    std::string path(4096, '\0');
    const auto length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    return path;
}

} // namespace bt6::platform
