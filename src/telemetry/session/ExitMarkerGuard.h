#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace bt6::telem {

/// Leaves the exit companion beside the marker when the process ends while a session is still open, as when a
/// host quits without unloading the plug-in. Any thread.
class ExitMarkerGuard {
public:
    void setExitMarker(const juce::String& path);
    void clearExitMarker() { setExitMarker({}); }
    bool isExiting() const noexcept { return exiting.load(); }

    /// Stops the heartbeats and writes the companion. The process's guard runs it as the process exits.
    void processExiting();

private:
    std::mutex lock;
    juce::String exitMarker;
    std::atomic<bool> exiting{false};
};

/// The process's guard. It is never destroyed, so the telemetry thread may still read it while the process exits.
ExitMarkerGuard& exitMarkerGuard();

} // namespace bt6::telem
