#pragma once

#include "core/threads/Lifetime.h"
#include "core/threads/Worker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

namespace bt6 {

/// Finds the instrument plug-ins on the system. Each bundle is looked at by the scanner program (`bt6scan`) in a
/// process of its own, so a plug-in that crashes or hangs there only gets its bundle marked. The result is kept in
/// "knownplugins.xml" in the data folder and read again at the next start. Our own plug-in is never listed.
class PluginScanClient {
public:
    static constexpr int bundleTimeoutMs = 30000;

    /// A bundle that the scanner could not look at.
    struct FailedBundle {
        enum class Reason { Crashed, TimedOut, NoPlugins, NotStarted };

        std::string file;
        Reason reason = Reason::Crashed;

        bool operator==(const FailedBundle&) const = default;
    };

    /// Where to look, what with and where the result goes; tests give their own.
    struct Setup {
        std::vector<juce::File> folders;
        juce::File scanner;
        juce::File resultFile;
        int timeoutMs = bundleTimeoutMs;
    };

    /// JUCE's VST3 folders, the scanner beside this code and the result in the data folder.
    static Setup defaultSetup();

    /// Reads what an earlier scan found (`refreshState`).
    explicit PluginScanClient(std::string threadName, Setup = defaultSetup());
    /// Ends a running scan at once, killing the scanner, and keeps what the last finished scan found.
    ~PluginScanClient();

    /// @name Message thread.
    /// @{

    /// Reads the result file again; nothing while a scan runs.
    void refreshState();
    /// Looks at every bundle again, on the scan thread. Nothing while one runs.
    void startScan();
    bool isScanning() const noexcept { return scanning.load(); }
    /// 0..1 through the bundles of the running scan.
    float progress() const noexcept { return scanProgress.load(); }
    /// Where the running scan is: the bundle the scanner looks at (empty before the first) and its place.
    struct Position {
        std::string bundle;
        std::size_t number = 0;
        std::size_t count = 0;
    };
    Position position() const;
    /// How long a bundle may take before it is skipped.
    int bundleTimeoutMsInUse() const noexcept { return setup.timeoutMs; }
    /// Sorted by name.
    std::vector<juce::PluginDescription> instruments() const;
    std::vector<FailedBundle> failedBundles() const;
    /// Whether a scan has finished here or left its result file, so that empty lists mean that none was found.
    bool hasScanned() const;
    /// @}

    /// Message thread. After each bundle of a scan and at its end.
    std::function<void()> onChange;

    /// What a reason is called in the picker, with the time a bundle was given.
    static juce::String describe(FailedBundle::Reason, int timeoutMs = bundleTimeoutMs);

private:
    struct Found {
        std::vector<juce::PluginDescription> instruments;
        std::vector<FailedBundle> failed;
        bool scanned = false;
    };

    void scan();
    void scanBundle(const juce::File& bundle, Found& into) const;
    std::vector<juce::File> bundles() const;

    const std::string threadName;
    const Setup setup;
    mutable std::mutex mutex;
    Found known;      ///< under `mutex`
    Position current; ///< under `mutex`
    std::atomic<bool> scanning{false};
    std::atomic<float> scanProgress{0.0f};
    core::Lifetime lifetime;
    core::Worker worker;
};

/// Reads and writes the result file: each instrument's description and each failed bundle with its reason.
namespace knownplugins {

void write(const juce::File&, const std::vector<juce::PluginDescription>&,
           const std::vector<PluginScanClient::FailedBundle>&);
void read(const juce::File&, std::vector<juce::PluginDescription>&, std::vector<PluginScanClient::FailedBundle>&);

} // namespace knownplugins

/// Whether a description is one of ours, which is never hosted.
bool isOwnPlugin(const juce::PluginDescription&);

} // namespace bt6
