#pragma once

#include "core/bytes/Bytes.h"
#include "midi/clip/ClipRequest.h"

namespace bt6::midi {

/// A Standard MIDI File of format 1: a conductor track, then a track for each lane or one for the whole kit.
fmt::Bytes writeClipFile(const ClipRequest& request);

} // namespace bt6::midi
