#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace bt6::telem {

/// The native crash-report client: a crash handler program that writes minidumps of this process into a database
/// and uploads them. Any thread; the client serialises its own state.
class CrashClient {
public:
    struct Options {
        juce::String dsn;
        juce::String databasePath;
        juce::String handlerPath;
        juce::String release;
        juce::String environment;
        bool debug = false;
        int maxBreadcrumbs = 200;
        juce::String attachment; ///< a file that each crash report carries; empty for none
    };

    virtual ~CrashClient() = default;

    /// True when the client runs.
    virtual bool init(const Options& options) = 0;
    virtual void close() = 0;
    virtual void setTransaction(const juce::String& name) = 0;
    virtual void setTag(const juce::String& key, const juce::String& value) = 0;
    virtual void setUser(const juce::String& id) = 0;
    virtual void addBreadcrumb(const juce::String& type, const juce::String& message,
                               const juce::String& timestamp) = 0;
};

/// What this build has: no client ships with it, so `init` refuses.
std::unique_ptr<CrashClient> makeBuiltInCrashClient();

} // namespace bt6::telem
