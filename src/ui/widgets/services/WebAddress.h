#pragma once

#include <juce_core/juce_core.h>

namespace bt6::ui::widgets {

/// Hands an https or mailto address to the desktop, and refuses any other. Use it in place of
/// `juce::URL::launchInDefaultBrowser`, which goes through the shell and so would run what an address contains.
bool openWebAddress(const juce::String& address, const juce::String& opener = "xdg-open");

} // namespace bt6::ui::widgets
