#include "core/threads/ThreadCheck.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace bt6::core {
namespace {

// How many audio blocks this thread is inside; blocks nest where a host's wrapper calls the processor twice.
thread_local int audioBlockDepth = 0;

} // namespace

bool isMessageThread() noexcept
{
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

bool isInAudioBlock() noexcept
{
    return audioBlockDepth > 0;
}

AudioBlockScope::AudioBlockScope() noexcept
{
    ++audioBlockDepth;
}

AudioBlockScope::~AudioBlockScope()
{
    --audioBlockDepth;
}

AudioEntryMark::Scope::Scope(AudioEntryMark& entered) noexcept : mark(entered)
{
    if (mark.calls.fetch_add(1, std::memory_order_acq_rel) != 0)
        threadRuleBroken("Audio thread. One call at a time: another thread is in it.", __FILE__, __LINE__);
}

void threadRuleBroken(const char* rule, const char* file, int line) noexcept
{
    std::fprintf(stderr, "%s:%d: thread rule broken: %s\n", file, line, rule);
    std::abort();
}

} // namespace bt6::core
