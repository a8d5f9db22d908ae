/*
 * Carries the engine's transport past the file's end, from where the last playing block finished,
 * and counts the run-out down block by block.
 */
#include "processor/transport/FileRunOut.h"

namespace bt6 {

engine::TransportSnapshot FileRunOut::follow(const StandaloneFilePlayer::Status& file, int frames,
                                             std::int64_t runOutFrames) noexcept
{
    engine::TransportSnapshot transport{
        .playing = file.playing, .positionValid = true, .position = file.position, .rewindIsJump = true};
    if (file.playing) {
        next = file.position + frames;
        framesLeft = runOutFrames;
    } else if (file.atEnd && framesLeft > 0 && next >= file.position) {
        transport.playing = true;
        transport.position = next;
        transport.recordingOver = true;
        next += frames;
        // A run-out of 1000 in blocks of 512 goes 1000, 488, -24: two blocks, and the next one
        // stops.
        framesLeft -= frames;
    } else {
        framesLeft = 0;
    }
    return transport;
}

} // namespace bt6
