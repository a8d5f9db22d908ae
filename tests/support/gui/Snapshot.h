#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::test {

/// Paints `component` and returns the picture. It is also saved, for people to look at,
/// as screenshots/<name>.png in the build folder.
juce::Image saveSnapshot(juce::Component& component, const juce::String& name, float scale = 1.0f);

} // namespace bt6::test
