#include "support/gui/BareDisplay.h"

#include <X11/Xlib.h>

namespace bt6::test {

void prepareBareDisplay()
{
    // Kept open, as a server forgets its atoms when its last client leaves.
    static Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;

    // JUCE counts on a window manager to have made these, and Xlib ends a process that uses a missing one.
    for (const auto* atom : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                             "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE"})
        XInternAtom(display, atom, False);
}

} // namespace bt6::test
