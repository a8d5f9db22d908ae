#include "telemetry/session/ExitMarkerGuard.h"

#include <cstdio>

namespace bt6::telem {

void ExitMarkerGuard::setExitMarker(const juce::String& path)
{
    const std::lock_guard guard(lock);
    exitMarker = path;
}

void ExitMarkerGuard::processExiting()
{
    exiting = true;
    const std::lock_guard guard(lock);
    if (exitMarker.isEmpty())
        return;
    // Plain C files: JUCE's may already have gone when the statics are destroyed.
    if (auto* file = std::fopen(exitMarker.toRawUTF8(), "wb"))
        std::fclose(file);
}

ExitMarkerGuard& exitMarkerGuard()
{
    static ExitMarkerGuard guard;
    return guard;
}

} // namespace bt6::telem
