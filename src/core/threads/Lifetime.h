#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace bt6::core {

/// A member that lets deferred calls find out whether its owner still exists.
///
/// The answer holds only on the thread that destroys the owner, which is the message thread.
class Lifetime {
public:
    /// May be copied to any thread and may outlive the owner.
    using Token = std::weak_ptr<const void>;

    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    /// Any thread. The owner must still exist.
    Token token() const noexcept { return watcher; }

    /// Message thread. Drops the calls that are under way and all later ones.
    void end() noexcept { anchor.reset(); }

    /// Any thread. The owner must still exist. Runs `call` later on the message thread unless the owner has gone by
    /// then.
    void post(std::function<void()> call) const;

    /// Wraps a callback so that it does nothing once the owner has gone.
    template <typename Callback>
    auto guard(Callback callback) const
    {
        return [alive = token(), callback = std::move(callback)](auto&&... args) mutable {
            if (!alive.expired())
                callback(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<const void> anchor = std::make_shared<char>();
    const Token watcher = anchor;
};

/// Like `Lifetime::post`, for a thread that may outlive the owner.
void postIfAlive(Lifetime::Token token, std::function<void()> call);

} // namespace bt6::core
