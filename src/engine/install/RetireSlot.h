#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace bt6::engine {

/// Keeps replaced objects alive until no other thread can still be looking at them.
class RetireList {
public:
    /// Audio thread. At the end of each block.
    void noteBlockDone() noexcept { ++blocksDone; }

    /// Not the audio thread. Once the object can no longer be found.
    void retire(std::shared_ptr<const void> object);

    /// Not the audio thread. Lets go of what was retired two blocks ago or more, and returns how much that was.
    int collect();

private:
    struct Entry {
        std::shared_ptr<const void> object;
        std::uint64_t retiredAt = 0;
    };

    std::atomic<std::uint64_t> blocksDone{0};
    std::mutex mutex;
    std::vector<Entry> entries;
};

/// An object that the audio thread reads without a lock while others replace it.
template <typename T>
class RetireSlot {
public:
    /// Audio thread. Valid until the end of the block.
    const T* current() const noexcept { return published; }

    /// Not the audio thread.
    std::shared_ptr<const T> share() const
    {
        const std::scoped_lock lock(mutex);
        return owner;
    }

    /// Not the audio thread.
    void install(std::shared_ptr<const T> object, RetireList& retired)
    {
        const std::scoped_lock lock(mutex);
        published = object.get();
        owner.swap(object);
        retired.retire(std::move(object));
    }

private:
    mutable std::mutex mutex;
    std::shared_ptr<const T> owner;
    std::atomic<const T*> published{nullptr};
};

} // namespace bt6::engine
