/*
 * Shares out indices through one atomic counter, so a thread that gets quick jobs simply takes
 * more of them.
 */
#include "core/threads/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace bt6::core {

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& job)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstFailure;
    const auto work = [&] {
        try {
            for (std::size_t index = next++; index < count && !failed; index = next++)
                job(index);
        } catch (...) {
            // Only the thread that flips the flag stores its exception, which is read after
            // `others.clear()` has joined the rest.
            if (!failed.exchange(true))
                firstFailure = std::current_exception();
        }
    };

    // Includes the calling thread. With enough jobs, 12 processors give 4 workers, 3 of them new;
    // an unknown count of 0 gives 1.
    const auto workers = std::min<std::size_t>(count, std::clamp(std::thread::hardware_concurrency() / 3, 1u, 4u));
    std::vector<std::jthread> others;
    try {
        while (others.size() + 1 < workers)
            others.emplace_back(work);
    } catch (const std::system_error&) {
        // The threads that did start take over the work.
    }
    work();
    others.clear();
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

} // namespace bt6::core
