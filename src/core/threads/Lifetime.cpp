/*
 * Defers calls to JUCE's message thread and checks the token there, just before the call, not when
 * it is posted.
 */
#include "core/threads/Lifetime.h"

#include <juce_events/juce_events.h>

namespace bt6::core {

void Lifetime::post(std::function<void()> call) const
{
    postIfAlive(token(), std::move(call));
}

void postIfAlive(Lifetime::Token token, std::function<void()> call)
{
    juce::MessageManager::callAsync([token = std::move(token), call = std::move(call)] {
        if (!token.expired())
            call();
    });
}

} // namespace bt6::core
