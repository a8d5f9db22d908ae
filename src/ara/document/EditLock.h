#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace bt6::ara {

class ReaderPatience;

/// The document controller's guard of the host's document: a recursive writer side that host edits, reader
/// replacement and the controller's teardown hold, and a reader side that the audio thread enters without waiting,
/// and is refused while a writer holds the lock or is waiting for it.
///
/// Writers wait for the readers inside to leave; readers wait only where an offline render asks them to.
class EditLock {
public:
    EditLock() = default;
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

    /// Not the audio thread. The owning thread only deepens the lock.
    void lock();
    /// Not the audio thread. By the owning thread.
    void unlock();

    /// Not the audio thread. Takes the writer side for good: every later reader is refused. For the controller's
    /// destructor, which then frees what readers walk.
    void close();

    /// Any thread. Whether some thread holds, or waits for, the writer side.
    bool writerActive() const noexcept { return writer.load(std::memory_order_seq_cst); }
    /// Any thread. The writer side's depth as seen by its owner; 0 on other threads.
    int depthHere() const noexcept;

    /// Audio thread. True when the reader side was entered; then `leaveReader` follows.
    bool tryEnterReader() noexcept;
    /// Audio thread of an offline render, which may wait: as `tryEnterReader`, but a writer that holds the lock or
    /// waits for it is waited out for up to `limitMs`. A closed lock, or one that the calling thread holds, refuses
    /// at once; `close` waits for the readers still waiting to let go.
    bool enterReaderWithin(double limitMs) noexcept;
    void leaveReader() noexcept { readers.fetch_sub(1, std::memory_order_seq_cst); }

    /// The reader side for one scope; test `entered()`.
    class ReadScope {
    public:
        explicit ReadScope(EditLock& lock) noexcept : lock(lock), inside(lock.tryEnterReader()) {}
        /// For one block of a render: waits for a writer as long as `patience` allows.
        ReadScope(EditLock& lock, ReaderPatience& patience, bool offline) noexcept;
        ~ReadScope()
        {
            if (inside)
                lock.leaveReader();
        }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

        bool entered() const noexcept { return inside; }

    private:
        EditLock& lock;
        const bool inside;
    };

private:
    std::atomic<std::thread::id> owner{};
    std::atomic<bool> writer{false};
    std::atomic<bool> closed{false};
    std::atomic<int> readers{0};
    std::atomic<int> waiting{0}; ///< readers inside `enterReaderWithin`
    std::mutex mutex;
    int depth = 0;
};

/// How long the blocks of one render wait for a writer before they read the document. An offline block waits, for up
/// to `offlineWaitMs`, since a block that is passed over loses what it would have played; once such a wait runs out,
/// later offline blocks do not wait until one gets in again. A real-time block never waits.
///
/// Audio thread. By the render that owns it; `reset` not during a block.
class ReaderPatience {
public:
    static constexpr double offlineWaitMs = 1000.0;

    void reset() noexcept { ranOut = false; }
    /// Enters `lock`'s reader side for one block; true when entered, and then `leaveReader` follows.
    bool enter(EditLock& lock, bool offline) noexcept;

private:
    bool ranOut = false; ///< an offline block found the document locked for as long as it may wait
};

inline EditLock::ReadScope::ReadScope(EditLock& lock, ReaderPatience& patience, bool offline) noexcept
    : lock(lock), inside(patience.enter(lock, offline))
{
}

/// The writer side for one scope.
class EditScope {
public:
    explicit EditScope(EditLock& lock) : lock(lock) { lock.lock(); }
    ~EditScope() { lock.unlock(); }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    EditLock& lock;
};

} // namespace bt6::ara
