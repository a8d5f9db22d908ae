/*
 * A mutex guards the export flag and the last deferred call together, so a call is either deferred
 * before an export ends or left to its caller.
 */
#include "processor/host/PrepareRequest.h"

#include "core/log/Log.h"

#include <utility>

namespace bt6 {

void PrepareRequest::beginExport()
{
    const std::lock_guard lock(mutex);
    exportRunning = true;
    last.reset();
}

std::optional<PrepareRequest::Call> PrepareRequest::endExport()
{
    const std::lock_guard lock(mutex);
    exportRunning = false;
    return std::exchange(last, std::nullopt);
}

bool PrepareRequest::defer(const Call& call)
{
    constexpr std::uint16_t deferredTrace = 0x0A0A;
    {
        const std::lock_guard lock(mutex);
        if (!exportRunning)
            return false;
        const int earlier = last ? last->deferredCalls : 0;
        last = call;
        // The newest call replaces the one before, but the count goes on: prepare, release,
        // prepare leaves a prepare with 3.
        last->deferredCalls = earlier + 1;
    }
    log::trace(deferredTrace, {call.kind, call.sampleRate, call.blockSize});
    return true;
}

} // namespace bt6
