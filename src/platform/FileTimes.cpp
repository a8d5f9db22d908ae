#include "platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace bt6::platform {

std::int64_t birthTimeMs(const std::string& path) noexcept
{
    struct statx facts{};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BTIME, &facts) != 0 ||
        (facts.stx_mask & STATX_BTIME) == 0)
        return 0;
    return static_cast<std::int64_t>(facts.stx_btime.tv_sec) * 1000 + facts.stx_btime.tv_nsec / 1'000'000;
}

} // namespace bt6::platform
