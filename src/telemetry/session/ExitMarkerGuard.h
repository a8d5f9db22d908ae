#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace bt6::telem {

/// Leaves the exit companion beside the marker when the process ends while a session is still open, as when a
/// host quits without unloading the plug-in. Any thread.
class ExitMarkerGuard {
public:
    ~ExitMarkerGuard() { processExiting(); }

    void setExitMarker(const juce::String& path);
    void clearExitMarker() { setExitMarker({}); }
    bool isExiting() const noexcept { return exiting.load(); }

    /// Stops the heartbeats and writes the companion. Runs when the process's statics go.
    void processExiting();

private:
    std::mutex lock;
    juce::String exitMarker;
    std::atomic<bool> exiting{false};
};

ExitMarkerGuard& exitMarkerGuard();

} // namespace bt6::telem
