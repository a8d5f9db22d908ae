/*
 * Wraps an unnamed POSIX semaphore, private to the process and starting at zero, so a wait blocks
 * until a post has come.
 */
#include "platform/Semaphore.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <semaphore.h>

namespace bt6::platform {

struct Semaphore::Handle {
    sem_t native;
};

Semaphore::Semaphore() : handle(std::make_unique<Handle>())
{
    sem_init(&handle->native, 0, 0);
}

Semaphore::~Semaphore()
{
    sem_destroy(&handle->native);
}

void Semaphore::post() noexcept
{
    sem_post(&handle->native);
}

void Semaphore::wait() noexcept
{
    // A signal handler can interrupt the wait without a post having arrived, so only EINTR leads
    // to another try.
    while (sem_wait(&handle->native) != 0 && errno == EINTR) {
    }
}

bool Semaphore::waitFor(std::chrono::microseconds timeout) noexcept
{
    using namespace std::chrono;
    // The deadline is absolute, so retries after an interruption do not lengthen the wait. A
    // negative time-out becomes a single try.
    const nanoseconds deadline = steady_clock::now().time_since_epoch() + std::max(timeout, 0us);
    const timespec until{deadline / 1s, (deadline % 1s).count()};

    while (sem_clockwait(&handle->native, CLOCK_MONOTONIC, &until) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

} // namespace bt6::platform
