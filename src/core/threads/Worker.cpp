/*
 * Runs a body on a thread and passes wake-ups to it through a semaphore paired with a flag. `wake`
 * posts only if the flag was clear, and the waits clear it after waking. A stop request sets its
 * own flag before it wakes, so a sleeping body finds it set.
 */
#include "core/threads/Worker.h"

#include "core/log/Log.h"
#include "platform/System.h"

namespace bt6::core {

void Worker::start(std::string name, std::function<void()> body)
{
    // Joins the old thread first: assigning to a `std::thread` that is still joinable would
    // terminate the process, and clearing `stopping` early could hide the request from the old
    // body.
    stop();
    stopping = false;
    running = true;
    try {
        thread = std::thread([this, name = std::move(name), body = std::move(body)] { run(name, body); });
    } catch (...) {
        running = false;
        throw;
    }
}

void Worker::stop()
{
    if (!thread.joinable())
        return;
    requestStop();
    thread.join();
}

void Worker::requestStop() noexcept
{
    stopping = true;
    wake();
}

void Worker::wake() noexcept
{
    if (!wakePending.exchange(true))
        signal.post();
}

// The waits clear the flag by exchange so that they see the writes of every waker that found it set.

bool Worker::wait() noexcept
{
    if (!stopRequested()) {
        signal.wait();
        wakePending.exchange(false);
    }
    return !stopRequested();
}

bool Worker::waitFor(std::chrono::microseconds timeout) noexcept
{
    if (!stopRequested() && signal.waitFor(timeout))
        wakePending.exchange(false);
    return !stopRequested();
}

void Worker::run(const std::string& name, const std::function<void()>& body) noexcept
{
    try {
        platform::setCurrentThreadName(name);
        body();
    } catch (const std::exception& error) {
        log::write(name + " failed: " + error.what());
    } catch (...) {
        log::write(name + " failed");
    }
    running = false;
}

} // namespace bt6::core
