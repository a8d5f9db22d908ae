#pragma once

#include <chrono>
#include <memory>

namespace bt6::platform {

/// A counting semaphore that the audio thread may post to.
class Semaphore {
public:
    Semaphore();
    ~Semaphore();

    /// Never waits, locks or allocates.
    void post() noexcept;

    void wait() noexcept;

    /// False when the time ran out.
    bool waitFor(std::chrono::microseconds timeout) noexcept;

private:
    struct Handle;
    std::unique_ptr<Handle> handle;
};

} // namespace bt6::platform
