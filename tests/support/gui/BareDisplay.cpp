#include "support/gui/BareDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace bt6::test {
namespace {

Display* bareDisplay()
{
    // Kept open, as a server forgets its atoms when its last client leaves.
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

/// A test program run by hand may share its display with other programs, and a window of another program can go
/// between two requests that name it (JUCE asks which window has the keyboard, then for that window's parents). Such an
/// error is no fault of this program, and Xlib's own handler would end it.
void outliveOtherProgramsWindows()
{
    XSetErrorHandler(ignoreError);
}

/// Hands the keyboard back, unless another program has taken it since. A window that has gone is no error.
void giveFocusBack(Display* display, ::Window previous, int previousRevert)
{
    ::Window now = 0;
    int revert = 0;
    XGetInputFocus(display, &now, &revert);
    if (now != DefaultRootWindow(display) && now != PointerRoot)
        return;
    auto* const earlierHandler = XSetErrorHandler(ignoreError);
    XSetInputFocus(display, previous, previousRevert, CurrentTime);
    XSync(display, False);
    XSetErrorHandler(earlierHandler);
}

} // namespace

void prepareBareDisplay()
{
    auto* display = bareDisplay();
    if (display == nullptr)
        return;

    outliveOtherProgramsWindows();

    // JUCE counts on a window manager to have made these, and Xlib ends a process that uses a missing one.
    for (const auto* atom : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                             "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE"})
        XInternAtom(display, atom, False);
}

void takeForeground()
{
    auto* display = bareDisplay();
    if (display == nullptr || juce::Process::isForegroundProcess())
        return;

    ::Window previous = 0;
    int previousRevert = RevertToParent;
    XGetInputFocus(display, &previous, &previousRevert);

    // JUCE marks the process as in front as soon as one of its shown windows asks for the keyboard. The window goes at
    // once, so no later loss of focus reaches a window of ours and undoes the mark.
    juce::Component window;
    window.setBounds(0, 0, 1, 1);
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);
    window.getPeer()->grabFocus();
    // Removing the window waits until the server has handled the request for the keyboard.
    window.removeFromDesktop();
    giveFocusBack(display, previous, previousRevert);
    outliveOtherProgramsWindows();

    if (!juce::Process::isForegroundProcess())
        throw std::runtime_error("The test program could not come to the front, so its menus would close at once");
}

} // namespace bt6::test
