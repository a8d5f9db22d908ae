#pragma once

#include <memory>
#include <mutex>

namespace bt6::core {

/// Where the one service of its kind that all instances in the process share is found. The slot does not keep it:
/// the service goes with the last holder, and the next to ask makes a new one. Not the audio thread.
template <typename Service>
class SharedSlot {
public:
    /// The living service, or else the one that `make` makes now. A `make` that throws leaves the slot empty.
    template <typename Make>
    std::shared_ptr<Service> acquire(const Make& make)
    {
        const std::scoped_lock lock(mutex);
        auto service = known.lock();
        if (service == nullptr)
            known = service = make();
        return service;
    }

private:
    std::mutex mutex;
    std::weak_ptr<Service> known;
};

} // namespace bt6::core
