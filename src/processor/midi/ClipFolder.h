#pragma once

#include "midi/clip/ClipRequest.h"

#include <juce_core/juce_core.h>

/// The temporary folder that holds the MIDI clips which the user drags into a host. A host may read a clip long after
/// the drop, so each stays until its process has gone. Message thread.
namespace bt6 {

/// Returns the file, or none when the clip has no notes or cannot be written. Clips of different content never
/// replace each other, though they have the same name.
juce::File storeClip(const midi::ClipRequest& request, const juce::String& fileName);

void removeClipsOfEarlierRuns();

} // namespace bt6
