#pragma once

// The message thread that a VST3 plug-in built with JUCE runs until its host lends it a run loop. It takes the place
// of the wrapper's own, which also connects to the X server as it starts: with no DISPLAY set that means ":0.0",
// whichever program serves it, and Xlib ends the whole host when that server goes away. Here the display is opened
// only when a window first needs it, as an editor is made, so a plug-in that only processes (an offline export, a
// batch render) never reaches one.
//
// It is found before the wrapper's copy because the wrapper names it by its path within JUCE's modules.

#if JUCE_LINUX || JUCE_BSD

namespace juce::detail {

// Defined with JUCE's Linux message loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);

class MessageThread : public Thread {
public:
    MessageThread() : Thread(SystemStats::getJUCEVersion() + ": Plugin Message Thread") { start(); }

    ~MessageThread() override
    {
        MessageManager::getInstance()->stopDispatchLoop();
        stop();
    }

    /// Returns once the thread has become the message thread, so messages posted after it go to it.
    void start()
    {
        constexpr int startMs = 10000;
        startThread(Priority::high);
        started.wait(startMs);
    }

    void stop()
    {
        signalThreadShouldExit();
        stopThread(-1);
    }

    bool isRunning() const noexcept { return isThreadRunning(); }

    void run() override
    {
        constexpr int idleMs = 1;
        MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();
        while (!threadShouldExit())
            if (!dispatchNextMessageOnSystemQueue(true))
                Thread::sleep(idleMs);
    }

private:
    WaitableEvent started;

    JUCE_DECLARE_NON_MOVEABLE(MessageThread)
    JUCE_DECLARE_NON_COPYABLE(MessageThread)
};

} // namespace juce::detail

#endif
