/*
 * Reuses a recent process-wide answer or fetches a new one on a worker thread, then turns it into
 * the update text. The shared answer and each checker's text have separate locks; start takes the
 * shared one first and then the checker's, an order that new code must keep.
 */
#include "store/update/UpdateChecker6.h"

#include <charconv>
#include <vector>

namespace bt6::core {
namespace {

/// The process's last answer.
struct SharedAnswer {
    std::mutex lock;
    std::string newest;
    std::int64_t checkedAtMicros = 0;
    bool known = false;
};

SharedAnswer& sharedAnswer()
{
    static SharedAnswer answer;
    return answer;
}

// Reading stops at the first thing that is no dotted number: "6.0.14" gives 6, 0, 14 and
// "6.1-beta" gives 6, 1.
std::vector<long> parts(const std::string& version)
{
    std::vector<long> numbers;
    const char* at = version.data();
    const char* end = at + version.size();
    while (at < end) {
        long value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc())
            break;
        numbers.push_back(value);
        at = next;
        if (at < end && *at != '.')
            break;
        if (at < end)
            ++at;
    }
    return numbers;
}

} // namespace

UpdateChecker6::UpdateChecker6(std::string currentVersion, Fetch fetchNewest, const Clock& time)
    : current(std::move(currentVersion)), fetch(std::move(fetchNewest)), clock(time)
{
}

UpdateChecker6::~UpdateChecker6()
{
    // The flag is set before the join so that the fetch can end early. The join is needed because
    // the thread uses this object's members.
    cancel = true;
    if (thread.joinable())
        thread.join();
}

bool UpdateChecker6::isNewer(const std::string& candidate, const std::string& currentVersion)
{
    auto a = parts(candidate), b = parts(currentVersion);
    if (a.empty() || b.empty())
        return false;
    // Padding with zeros makes "6.0" equal to "6.0.0"; "6.1" becomes 6, 1, 0 and beats 6, 0, 9.
    a.resize(std::max(a.size(), b.size()), 0);
    b.resize(a.size(), 0);
    return a > b;
}

void UpdateChecker6::forgetSharedAnswer()
{
    auto& shared = sharedAnswer();
    std::lock_guard guard(shared.lock);
    shared.newest.clear();
    shared.checkedAtMicros = 0;
    shared.known = false;
}

void UpdateChecker6::adopt(const std::string& newest)
{
    std::lock_guard guard(lock);
    text = isNewer(newest, current) ? "Version " + newest + " is available" : std::string();
}

void UpdateChecker6::start()
{
    if (!fetch || running.load())
        return;
    {
        auto& shared = sharedAnswer();
        std::lock_guard guard(shared.lock);
        if (shared.known && clock.nowMicros() - shared.checkedAtMicros < reuseSeconds * 1'000'000) {
            const auto newest = shared.newest;
            adopt(newest);
            return;
        }
    }
    // A finished thread stays joinable, and assigning over it would terminate the process.
    if (thread.joinable())
        thread.join();
    running = true;
    thread = std::thread([this] {
        std::string newest;
        if (fetch(newest, &cancel) && !cancel.load()) {
            {
                auto& shared = sharedAnswer();
                std::lock_guard guard(shared.lock);
                shared.newest = newest;
                shared.checkedAtMicros = clock.nowMicros();
                shared.known = true;
            }
            adopt(newest);
        }
        running = false;
    });
}

std::string UpdateChecker6::updateText() const
{
    std::lock_guard guard(lock);
    return text;
}

} // namespace bt6::core
