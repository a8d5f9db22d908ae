#include "hosting/BTPluginHost.h"
#include "hosting/port/VirtualMidiOutputPort.h"
#include "platform/SharedLibrary.h"
#include "telemetry/crash/CrashReporting.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"
#include "ui/editor/ara/AraTrackWindow6.h"

namespace {

/// The crash reports that the standalone program's entry installs; the plug-ins install none.
class InstalledCrashReporter final : public bt6::CrashReporter {
public:
    bool isActive() const noexcept override
    {
        const auto* hooks = bt6::telem::installedCrashReportHooks().load();
        return hooks != nullptr && hooks->isActive != nullptr && hooks->isActive();
    }

    void setTag(const std::string& key, const std::string& value) override
    {
        if (const auto* hooks = bt6::telem::installedCrashReportHooks().load(); hooks != nullptr && hooks->setTag)
            hooks->setTag(key.c_str(), value.c_str());
    }
};

} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The log, the FFT plans and FFTW's planner live until the process ends. Were the host to unload this code, they
    // would be lost with it and made again on the next load, and threads left to finish would run into unmapped code.
    bt6::platform::pinModule();

    bt6::Extensions extensions;
    extensions.createEditor = [](auto& processor) { return new bt6::Brontal6AudioProcessorEditor(processor); };
    extensions.createTrackWindow = bt6::ara::createTrackWindow;
    extensions.hostedInstrument = std::make_shared<bt6::BTPluginHost>();
    extensions.midiPort = std::make_shared<bt6::FeedClient>(bt6::midi::acquireFeedPort());
    extensions.telemetry = bt6::telem::acquireTelemetryService();
    extensions.crashReporter = std::make_shared<InstalledCrashReporter>();
    return new bt6::Brontal6AudioProcessor(std::move(extensions));
}
