#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace bt6::telem {

/// Posts envelopes over HTTP, one at a time, and lets another thread cut the one in flight short.
class EnvelopePoster {
public:
    static constexpr int connectTimeoutMs = 8000;

    /// Worker thread (bt6-telemetry). The HTTP status; 0 without one, and at once after `cancel`.
    int post(const juce::String& address, const juce::String& headers, const juce::MemoryBlock& body);

    /// Any thread. Ends the upload in flight and refuses later ones.
    void cancel();

private:
    std::mutex lock;
    juce::WebInputStream* inFlight = nullptr;
    bool cancelled = false;
};

} // namespace bt6::telem
