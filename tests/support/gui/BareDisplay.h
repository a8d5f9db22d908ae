#pragma once

namespace bt6::test {

/// Lets JUCE open windows on an X server that has no window manager, such as the one the tests run on.
/// Call it once, before JUCE starts. Without a display it does nothing.
void prepareBareDisplay();

/// Makes JUCE count this process as the one in front, for the rest of its life. JUCE closes a menu at its first look
/// at the pointer (10 to 50 ms after it opened) when the process is not in front, which a test program never is, so
/// whatever opens a menu calls this before the messages are delivered. It takes the keyboard for a moment and gives it
/// back to whichever window had it, so the other programs on the server see no change. Message thread.
void takeForeground();

} // namespace bt6::test
