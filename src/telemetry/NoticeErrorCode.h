#pragma once

#include <juce_core/juce_core.h>

namespace bt6::telem {

/// The number of 1..999 that follows one of the first eight "error"s of a notice's text; 0 without one. Pure.
int errorCodeInText(const juce::String& text);

} // namespace bt6::telem
