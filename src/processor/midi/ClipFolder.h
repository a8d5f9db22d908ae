#pragma once

#include "midi/clip/ClipRequest.h"

#include <juce_core/juce_core.h>

/// The temporary folder that holds the MIDI clip which the user drags into a host. Only the newest clip stays, in a
/// folder of its own, so that a clip of other content never rewrites a file that a host was handed. Message thread.
namespace bt6 {

/// Returns the file, or none when the clip has no notes or cannot be written. The clips written before it go.
juce::File storeClip(const midi::ClipRequest& request, const juce::String& fileName);

void removeClipsOfEarlierRuns();

} // namespace bt6
