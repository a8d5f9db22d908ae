#pragma once

#include <pluginterfaces/base/funknown.h>

#include <atomic>

namespace bt6 {

/// Holds one reference to the host's run loop, the one of the instance made last, until a later instance brings
/// its own or the process ends.
///
/// A host built on JUCE 8 keeps the table of the descriptors that a plug-in watches in an object shared by its run
/// loops, and frees it with the last of them. Its event loop gathers the callbacks of every ready descriptor before it
/// calls any: when one of them deletes the last instance (the host's own message that ends it), the plug-in's
/// descriptor, if it was ready too, is then looked up in the freed table, and the host crashed now and then on closing
/// an instance. Held here, the last run loop, and so the table, outlive the instance.
class HostRunLoopHold {
public:
    HostRunLoopHold() = default;
    HostRunLoopHold(const HostRunLoopHold&) = delete;
    HostRunLoopHold& operator=(const HostRunLoopHold&) = delete;
    ~HostRunLoopHold();

    /// Any thread. Takes a reference to the run loop that the host's application object offers, and lets go of the
    /// one held before. An object that offers none, or null, changes nothing.
    void take(Steinberg::FUnknown* hostApplication);

    /// Any thread. The run loop held, or null.
    Steinberg::FUnknown* held() const noexcept { return runLoop.load(); }

private:
    std::atomic<Steinberg::FUnknown*> runLoop{nullptr};
};

/// Any thread. The process's hold, never destroyed: at the process's end the host may have gone.
HostRunLoopHold& processRunLoopHold();

} // namespace bt6
