/*
 * Keeps writers and readers apart through two sequentially consistent atomics: a writer raises
 * `writer` and then reads `readers`, a reader raises `readers` and then reads `writer`, so at
 * least one of them sees the other. The mutex orders the writers among themselves, and `owner`
 * with `depth` makes it recursive. `ReaderPatience` sits on top and picks, per block, between one
 * try and a timed wait.
 */
#include "ara/document/EditLock.h"

#include "core/Clock.h"

#include <chrono>

namespace bt6::ara {

namespace {

constexpr int readerWaitStepMs = 1;

} // namespace

void EditLock::lock()
{
    const auto self = std::this_thread::get_id();
    if (owner.load(std::memory_order_acquire) == self) {
        ++depth;
        return;
    }
    mutex.lock();
    writer.store(true, std::memory_order_seq_cst);
    while (readers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    owner.store(self, std::memory_order_release);
    depth = 1;
}

void EditLock::unlock()
{
    // `depth` is a plain int because it changes only on the thread that holds `mutex`.
    if (--depth > 0)
        return;
    depth = 0;
    owner.store(std::thread::id(), std::memory_order_release);
    if (!closed.load(std::memory_order_acquire))
        writer.store(false, std::memory_order_seq_cst);
    mutex.unlock();
}

void EditLock::close()
{
    lock();
    closed.store(true, std::memory_order_seq_cst);
    // What follows frees the lock: a reader still waiting must first see it closed and let go.
    while (waiting.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    unlock();
}

int EditLock::depthHere() const noexcept
{
    return owner.load(std::memory_order_acquire) == std::this_thread::get_id() ? depth : 0;
}

bool EditLock::tryEnterReader() noexcept
{
    if (writer.load(std::memory_order_seq_cst))
        return false;
    readers.fetch_add(1, std::memory_order_seq_cst);
    // A writer may have raised its flag since the first look; without this second one both could
    // be inside.
    if (writer.load(std::memory_order_seq_cst)) {
        readers.fetch_sub(1, std::memory_order_seq_cst);
        return false;
    }
    return true;
}

bool EditLock::enterReaderWithin(double limitMs) noexcept
{
    if (tryEnterReader())
        return true;
    // The owner's own reads would wait for itself.
    if (owner.load(std::memory_order_acquire) == std::this_thread::get_id())
        return false;
    const double started = core::monotonicMillis();
    // Counted before `closed` is read, so either `close` sees this reader or the reader sees the
    // lock closed.
    waiting.fetch_add(1, std::memory_order_seq_cst);
    bool inside = tryEnterReader();
    while (!inside && !closed.load(std::memory_order_seq_cst) && core::monotonicMillis() - started < limitMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(readerWaitStepMs));
        inside = tryEnterReader();
    }
    waiting.fetch_sub(1, std::memory_order_seq_cst);
    return inside;
}

bool ReaderPatience::enter(EditLock& lock, bool offline) noexcept
{
    if (!offline) {
        // A real-time stretch between two renders lets the next offline one wait again.
        const bool entered = lock.tryEnterReader();
        ranOut = ranOut && !entered;
        return entered;
    }
    // After a wait of 1000 ms in vain the next offline block tries just once, so a long edit does
    // not cost a full wait per block.
    const bool entered = ranOut ? lock.tryEnterReader() : lock.enterReaderWithin(offlineWaitMs);
    ranOut = !entered;
    return entered;
}

} // namespace bt6::ara
