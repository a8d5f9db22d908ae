#pragma once

namespace bt6::test {

/// Lets JUCE open windows on an X server that has no window manager, such as the one the tests run on.
/// Call it once, before JUCE starts. Without a display it does nothing.
void prepareBareDisplay();

} // namespace bt6::test
