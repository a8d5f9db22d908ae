// JUCE's window system and the X11 calls that it loads are reached through its own header.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "processor/standalone/StrandedWindowEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6 {
namespace {

::Display* openDisplay()
{
    // Asks only for a window system that already exists, so a call during shutdown does not bring
    // up a new one.
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    return windows != nullptr ? windows->getDisplay() : nullptr;
}

} // namespace

StrandedWindowEvents::StrandedWindowEvents()
{
    auto* display = openDisplay();
    // Without a display the timer never starts and `wakeWindow` stays 0, which the other methods
    // take as nothing to do.
    if (display == nullptr)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSetWindowAttributes attributes{};
    // An InputOnly window must have depth 0 and no border. It is never mapped, so the user does
    // not see it.
    wakeWindow = x.xCreateWindow(display, x.xDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, InputOnly, nullptr, 0,
                                 &attributes);
    wakeType = x.xInternAtom(display, "BT6_WAKE", False);
    startTimer(lookEveryMs);
}

StrandedWindowEvents::~StrandedWindowEvents()
{
    stopTimer();
    if (auto* display = openDisplay(); display != nullptr && wakeWindow != 0) {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xDestroyWindow(display, wakeWindow);
    }
}

int StrandedWindowEvents::waiting()
{
    auto* display = openDisplay();
    if (display == nullptr)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // QueuedAlready counts what is in the queue without reading the connection; the other modes
    // could themselves draw events into it.
    return juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready);
}

void StrandedWindowEvents::timerCallback()
{
    auto* display = openDisplay();
    if (display == nullptr || wakeWindow == 0 || waiting() == 0)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = wakeWindow;
    wake.xclient.message_type = wakeType;
    wake.xclient.format = 32;
    // With an empty event mask the server sends the event to the client that created the window,
    // which is this connection.
    x.xSendEvent(display, wakeWindow, False, NoEventMask, &wake);
    // XSendEvent only buffers the request; unflushed, it might not reach the server and the socket
    // would stay quiet.
    x.xFlush(display);
}

} // namespace bt6
