#pragma once

#include <juce_core/juce_core.h>

namespace bt6::telem {

/// Where envelopes and native crash reports go. Nothing is sent while any part is missing.
struct Endpoint {
    juce::String host;
    juce::String projectId;
    juce::String publicKey;
    juce::String baseOverride; ///< "http://127.0.0.1:port" and the like, in place of "https://" + host
    bool uploadOn = true;

    /// The settings "telemetry.host", "telemetry.project", "telemetry.key" and "telemetry.endpoint". Not the audio
    /// thread.
    static Endpoint fromSettings();

    /// Host (or override), project and key are all set.
    bool isComplete() const;

    /// ".../api/" + project + "/envelope/"; empty when the upload is off or the endpoint is incomplete.
    juce::String ingestUrl() const;

    /// "https://" + key + "@" + host + "/" + project; empty when incomplete.
    juce::String dsn() const;
};

} // namespace bt6::telem
