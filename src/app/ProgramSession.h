#pragma once

#include "processor/standalone/SessionKeeper.h"
#include "processor/standalone/StrandedWindowEvents.h"
#include "ui/widgets/theme/StockLookAndFeel.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace bt6 {

class Brontal6AudioProcessor;

/// The standalone program's session: kept in the settings file while the program runs and when the system asks it to
/// end (an interrupt, a termination, a logout), and its recording loaded again at the next start, where JUCE's
/// wrapper has already restored the state. A recording that has gone stays the session's; a settings file, or a session
/// in it, that cannot be read is kept aside; and the user is told of each, and once of a settings file that cannot be
/// written. It follows whichever instance the program's window holds, and gives the wrapper's own windows and dialogs
/// their look. Message thread.
class ProgramSession final : private juce::Timer, private juce::ChangeListener, private juce::DeletedAtShutdown {
public:
    /// Before JUCE's application starts: the session is taken up once its window has opened.
    static void startOnceRunning();

    ~ProgramSession() override;

private:
    static constexpr int pollMs = 500;

    ProgramSession(Brontal6AudioProcessor& processor, juce::PropertiesFile& settings);

    void follow(Brontal6AudioProcessor& processor);
    void timerCallback() override;
    /// The wrapper names the state file of each dialog that has closed.
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void quitOnSignal();

    juce::PropertiesFile& settings;
    SessionKeeper keeper;
    juce::File reopening; ///< the recording asked for again at the start, until another file has loaded
    int signals = -1;
    StrandedWindowEvents windowEvents;
    ui::widgets::StockLookAndFeel windowLook; ///< the default look while the session lasts
};

} // namespace bt6
