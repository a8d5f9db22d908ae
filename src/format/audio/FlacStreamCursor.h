#pragma once

#include "format/audio/FlacPayloadSource.h"
#include "format/audio/PayloadHead.h"

#include <memory>

namespace bt6::fmt {

/// Random access to the frames of one FLAC stream. It decodes on from where it stopped, and remembers where the
/// blocks that it has seen begin, so that coming back to them needs no search. One thread at a time.
class FlacStreamCursor {
public:
    struct FramePosition {
        std::uint64_t first_frame = 0;
        std::uint64_t byte_offset = 0;
    };

    FlacStreamCursor();
    FlacStreamCursor(FlacStreamCursor&&) noexcept;
    FlacStreamCursor& operator=(FlacStreamCursor&&) noexcept;
    ~FlacStreamCursor();

    /// `source` must outlive the cursor. Of `head`, only the codec and the geometry count.
    Result<Unit> open(FlacPayloadSource& source, const PayloadHead& head);

    /// Leaves packed PCM in `out` and returns its frames: fewer than `count` only at the end of the stream.
    /// After a failure every read fails the same way.
    Result<std::uint32_t> readFrames(std::uint64_t first, std::uint32_t count, Bytes& out);

    bool isUsable() const;

    /// For handing what one cursor has learned to the next over the same stream.
    void learnFramePosition(std::uint64_t firstFrame, std::uint64_t byteOffset);
    std::span<const FramePosition> knownPositions() const;

private:
    class Stream;
    std::unique_ptr<Stream> stream;
};

} // namespace bt6::fmt
