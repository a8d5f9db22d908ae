#pragma once

#include "engine/transport/TransportSnapshot.h"
#include "processor/standalone/StandaloneFilePlayer.h"

namespace bt6 {

/// The transport that the engine plays the standalone program's file with. Where playback reaches the file's end, the
/// engine's timeline goes on through silence for `runOutFrames`, as a host's goes on past the end of a recording: a
/// stroke in the file's last moments is detected only once its window has passed the end, and its sample starts a
/// latency after it, so the track map decides how it plays, as it does for every other stroke. Playback that stopped
/// anywhere else, or that the program moved to the end, stops at once. Audio thread.
class FileRunOut {
public:
    engine::TransportSnapshot follow(const StandaloneFilePlayer::Status& file, int frames,
                                     std::int64_t runOutFrames) noexcept;

private:
    std::int64_t next = 0;       ///< where the timeline goes on
    std::int64_t framesLeft = 0; ///< of the run-out
};

} // namespace bt6
