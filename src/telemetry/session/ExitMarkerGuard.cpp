#include "telemetry/session/ExitMarkerGuard.h"

#include <cstdio>
#include <cstdlib>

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
    // A plain C file: the process is ending, and JUCE's own statics may be going.
    if (auto* file = std::fopen(exitMarker.toRawUTF8(), "wb"))
        std::fclose(file);
}

ExitMarkerGuard& exitMarkerGuard()
{
    static auto& guard = *new ExitMarkerGuard;
    static const bool atExit = std::atexit([] { guard.processExiting(); }) == 0;
    (void) atExit;
    return guard;
}

} // namespace bt6::telem
