#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace bt6::ui::community {

/// Runs the job on the pool and hands its result to `done` on the message thread while the token's owner lives.
template <typename Result>
void runOnPool(juce::ThreadPool& pool, std::weak_ptr<int> token, std::function<Result()> job,
               std::function<void(Result)> done)
{
    pool.addJob([job = std::move(job), done = std::move(done), token]() mutable {
        auto result = std::make_shared<Result>(job());
        juce::MessageManager::callAsync([token, done, result] {
            if (!token.expired())
                done(std::move(*result));
        });
    });
}

} // namespace bt6::ui::community
