#include "app/ProgramSession.h"

#include "library/settings/UiSettings.h"
#include "platform/QuitSignals.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/session/StateKeeper.h"
#include "processor/standalone/DamagedSettings.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "processor/standalone/StateFileFolder.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

// JUCE's wrapper header leans on the modules above.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace bt6 {
namespace {

/// None once the window and its instance have gone.
Brontal6AudioProcessor* openInstance()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    return holder != nullptr ? dynamic_cast<Brontal6AudioProcessor*>(holder->processor.get()) : nullptr;
}

/// The session of the instance that the window holds.
class InstanceSession final : public KeptSession {
public:
    InstanceSession(Brontal6AudioProcessor& instance, juce::File& reopened) : processor(instance), reopening(reopened)
    {}

    juce::MemoryBlock state() override
    {
        juce::MemoryBlock bytes;
        processor.getStateInformation(bytes);
        return bytes;
    }

    // While the recording of the last session loads again, or cannot be loaded, it is still the session's.
    juce::File recording() override
    {
        if (auto loaded = processor.standalone().loadedFile(); loaded != juce::File()) {
            reopening = juce::File();
            return loaded;
        }
        return reopening;
    }

private:
    Brontal6AudioProcessor& processor;
    juce::File& reopening;
};

} // namespace

void ProgramSession::startOnceRunning()
{
    juce::MessageManager::callAsync([] {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        auto* settings = holder != nullptr ? dynamic_cast<juce::PropertiesFile*>(holder->settings.get()) : nullptr;
        if (auto* processor = openInstance(); processor != nullptr && settings != nullptr)
            new ProgramSession(*processor, *settings);
    });
}

namespace {

void offerStateFiles(juce::PropertiesFile& settings)
{
    offerStateFilesFromAFolder(settings, juce::File::getSpecialLocation(juce::File::userDocumentsDirectory));
}

void tellOfUnreadableSettings(StandaloneWorkflow& workflow, const juce::PropertiesFile& settings)
{
    if (const auto aside = setUnreadableSettingsAside(settings); aside != juce::File())
        workflow.tellOfSession("The kept session could not be read",
                               "Brontal could not read its settings file, so it starts without the session that it "
                               "kept there. The damaged file is kept as " +
                                   aside.getFullPathName() + ".");
}

void tellOfUnreadableUserSettings(StandaloneWorkflow& workflow)
{
    if (const auto aside = ui::UiSettings::takeSetAside(); aside != juce::File())
        workflow.tellOfSession("The settings could not be read",
                               "Brontal could not read its library settings file, so it starts without the library "
                               "folders and preferences that it kept there. The damaged file is kept as " +
                                   aside.getFullPathName() + ".");
}

// The window restored the state before the session began: one that it could not read is the one that the file holds,
// which the session that starts afresh would otherwise write over.
void tellOfUnreadableSession(Brontal6AudioProcessor& processor, const juce::PropertiesFile& settings)
{
    const auto refused = processor.stateKeeper().refusal();
    if (refused.count == 0)
        return;
    const auto aside = copySettingsAside(settings);
    processor.standalone().tellOfSession(
        "The saved session could not be read",
        "Brontal could not read the session that it kept (" + refused.reason + "), so it starts afresh." +
            (aside != juce::File() ? " The settings file that holds it is kept as " + aside.getFullPathName() + "."
                                   : juce::String()));
}

void tellOfUnkeptSession(StandaloneWorkflow& workflow, const juce::File& settings)
{
    workflow.tellOfSession("The session cannot be kept",
                           "Brontal could not write its settings file, " + settings.getFullPathName() +
                               ", so what you change now is lost when the program closes. Check that the folder "
                               "exists and can be written to.");
}

void tellOfMissingRecording(StandaloneWorkflow& workflow, const juce::String& refusal)
{
    workflow.tellOfSession("Cannot load that file",
                           refusal + " The session keeps it, to open it again at the next start; or load it "
                                     "yourself from where it is now.");
}

} // namespace

ProgramSession::ProgramSession(Brontal6AudioProcessor& processor, juce::PropertiesFile& programSettings)
    : settings(programSettings), keeper(programSettings, core::systemClock())
{
    // Watched before a damaged settings file goes aside: a request to end that comes meanwhile still ends the program
    // as it should, writing its settings afresh, instead of leaving it with none.
    signals = platform::watchQuitSignals();
    if (signals >= 0)
        juce::LinuxEventLoop::registerFdCallback(signals, [this](int) { quitOnSignal(); });
    tellOfUnreadableSettings(processor.standalone(), settings);
    tellOfUnreadableUserSettings(processor.standalone());
    tellOfUnreadableSession(processor, settings);
    offerStateFiles(settings);
    settings.addChangeListener(this);
    keeper.tellWhenItCannotKeep([](const juce::File& file) {
        if (auto* instance = openInstance())
            tellOfUnkeptSession(instance->standalone(), file);
    });

    // A recording that cannot be loaded stays the session's, so that its edits are still there once it is.
    if (const auto file = keeper.recordingToReopen(); file != juce::File()) {
        reopening = file;
        if (const auto refusal = processor.standalone().standaloneLoadFile(file); refusal.isNotEmpty())
            tellOfMissingRecording(processor.standalone(), refusal);
    }
    follow(processor);
    startTimer(pollMs);
    juce::LookAndFeel::setDefaultLookAndFeel(&windowLook);
}

ProgramSession::~ProgramSession()
{
    stopTimer();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    // The settings go with the program after its window, and before this at the very end.
    if (auto* processor = openInstance()) {
        settings.removeChangeListener(this);
        processor->standalone().watchStatesGivenOut({});
    }
    if (signals >= 0)
        juce::LinuxEventLoop::unregisterFdCallback(signals);
}

// The window stores the instance's state on its own as it closes, and the recording goes beside that state.
void ProgramSession::follow(Brontal6AudioProcessor& processor)
{
    processor.standalone().watchStatesGivenOut([this, &processor](const juce::MemoryBlock& state) {
        InstanceSession session(processor, reopening);
        keeper.pairWithState(state, session.recording());
    });
}

void ProgramSession::timerCallback()
{
    if (auto* processor = openInstance()) {
        // The window makes a new instance when the user resets the state.
        follow(*processor);
        InstanceSession session(*processor, reopening);
        keeper.poll(session);
    }
}

void ProgramSession::changeListenerCallback(juce::ChangeBroadcaster*)
{
    offerStateFiles(settings);
}

void ProgramSession::quitOnSignal()
{
    platform::takeQuitSignal(signals);
    if (auto* processor = openInstance()) {
        InstanceSession session(*processor, reopening);
        keeper.saveNow(session);
    }
    // As when the system asks the program to quit: open dialogs are closed first.
    if (auto* program = juce::JUCEApplicationBase::getInstance())
        program->systemRequestedQuit();
    else
        juce::JUCEApplicationBase::quit();
}

} // namespace bt6
