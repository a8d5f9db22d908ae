#pragma once

#include <juce_core/juce_core.h>

namespace bt6 {

/// How far REAPER renders ahead, in ms. A "reaper.ini" beside the program wins over the user's own.
int readReaperRenderAhead(const juce::File& hostProgram);

} // namespace bt6
