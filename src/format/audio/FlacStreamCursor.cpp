/*
 * Decodes any range of frames from a FLAC stream to packed PCM, and keeps the last block so that
 * the next read can go on from it. `open` creates a Stream and reads its metadata; `readFrames`
 * then has `reach` bring each needed block into `held` and copies from there. To get to a block,
 * `reach` decodes forward, jumps to a known byte position or lets libFLAC search. The first error
 * is recorded and returned by every later read, until `open` starts a new Stream.
 */
#include "format/audio/FlacStreamCursor.h"

#include "format/Failure.h"
#include "format/audio/PackedPcm.h"
#include "format/audio/flac/FlacDecoder.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

/// Up to this distance, decoding forward is cheaper than letting libFLAC search.
constexpr std::uint64_t nearFrames = 32768;

// The first test keeps the unsigned subtraction from wrapping.
constexpr bool isShortlyAfter(std::uint64_t frame, std::uint64_t start)
{
    return frame >= start && frame - start < nearFrames;
}

} // namespace

// Blocks and errors arrive through callbacks during a libFLAC call, so the methods look at
// `blockArrived` and `firstError` as well as at the return value.
class FlacStreamCursor::Stream final : public FlacDecoder {
public:
    Stream(FlacPayloadSource& bytes, const DecodeGeometry& shape) : FlacDecoder(bytes, shape) {}

    Result<Unit> start()
    {
        if (handle() == nullptr)
            return fail("FLAC__stream_decoder_new failed");
        if (!initialise())
            return fail("FLAC decoder init failed");
        if (!FLAC__stream_decoder_process_until_end_of_metadata(handle()) || firstError())
            return fail("FLAC metadata read failed");
        // The stream's shape is compared with the expected one through STREAMINFO, so without it
        // nothing would have been compared.
        if (!sawStreamInfo())
            return fail("FLAC stream carries no STREAMINFO");
        return Unit{};
    }

    // Returns fewer frames than asked for at the declared end, or where the stream ends before it;
    // neither is an error.
    Result<std::uint32_t> read(std::uint64_t first, std::uint32_t count, Bytes& out)
    {
        if (firstError())
            return *firstError();
        out.clear();
        std::uint32_t delivered = 0;
        while (delivered < count && first + delivered < expected.frames) {
            BT6_TRY_VALUE(reached, reach(first + delivered));
            if (!reached)
                break;
            // With frames 4096 to 8191 held, a read of 500 frames from 8000 has offset 3904 and
            // takes 192 here; the next pass reaches for frame 8192.
            const std::uint64_t offset = first + delivered - heldFirst;
            const auto frames =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(heldFrames - offset, count - delivered));
            putBytes(out, ByteSpan{held}.subspan(bytesOf(offset), bytesOf(frames)));
            delivered += frames;
        }
        return delivered;
    }

    // Keeps the list sorted, as the binary searches need. A frame that is already known keeps its
    // first byte offset.
    void learn(const FramePosition& position)
    {
        const auto at = std::ranges::lower_bound(positions, position.first_frame, {}, &FramePosition::first_frame);
        if (at == positions.end() || at->first_frame != position.first_frame)
            positions.insert(at, position);
    }

    std::span<const FramePosition> known() const { return positions; }

private:
    /// Makes the held block the one with `frame` in it. False when the stream ends before that.
    Result<bool> reach(std::uint64_t frame)
    {
        // Distance is measured from the end of the held block, where decoding would go on. With
        // frames 0 to 4095 held, frame 30000 is reached by decoding forward, while 40000 takes a
        // jump.
        if (!holds(frame) && !isShortlyAfter(frame, heldFirst + heldFrames))
            BT6_TRY(jumpNear(frame));

        // A stream whose block numbers skip the frame would have us seek back for ever, so we do it only once.
        for (bool soughtBack = false; !holds(frame);) {
            BT6_TRY(decodeBlock());
            // A step may bring no block without the stream being over, in which case the loop
            // simply goes on.
            if (!blockArrived && FLAC__stream_decoder_get_state(handle()) == FLAC__STREAM_DECODER_END_OF_STREAM)
                return false;
            // The block lies beyond the frame, so the position we started from was wrong. The
            // first time, `seek` goes back and itself delivers a block, which the loop tests
            // again; the second time `exchange` yields true and the read fails.
            if (blockArrived && heldFirst > frame && (std::exchange(soughtBack, true) || !seek(frame) || !blockArrived))
                return fail("FLAC seek after a stale resync failed");
        }
        return true;
    }

    Result<Unit> jumpNear(std::uint64_t frame)
    {
        // Finds the first position beyond the frame, so the one before it is the closest start:
        // with 0, 4096 and 8192 known, frame 5000 uses 4096. If there is none before it, or it is
        // too far back, libFLAC has to search.
        const auto after = std::ranges::upper_bound(positions, frame, {}, &FramePosition::first_frame);
        if (after != positions.begin() && isShortlyAfter(frame, std::prev(after)->first_frame))
            return resync(*std::prev(after));
        if (!seek(frame))
            return fail("FLAC seek_absolute(", frame, ") failed (state ", stateName(), ")");
        if (firstError() || !blockArrived)
            return fail("FLAC seek delivered no frame");
        return Unit{};
    }

    // Only moves the decoder; no block is held afterwards, and `reach` decodes the next one.
    Result<Unit> resync(const FramePosition& position)
    {
        // Drops the input libFLAC has buffered, which would otherwise be decoded ahead of the
        // bytes at the new position.
        if (!FLAC__stream_decoder_flush(handle()))
            return fail("FLAC flush failed before resync");
        moveTo(position.byte_offset);
        heldFirst = position.first_frame;
        heldFrames = 0;
        return Unit{};
    }

    /// Aims at the start of the frame's block, so that the whole block is delivered.
    bool seek(std::uint64_t frame)
    {
        blockArrived = false;
        // With blocks of 4096 frames, frame 10000 aims at 8192.
        return FLAC__stream_decoder_seek_absolute(handle(), frame - frame % flacBlockFrames);
    }

    Result<Unit> decodeBlock()
    {
        blockArrived = false;
        FLAC__uint64 byteOffset = 0;
        // Must be asked before decoding, while the decoder still stands at the start of the coming
        // block; afterwards it would give the block's end.
        const bool offsetKnown = FLAC__stream_decoder_get_decode_position(handle(), &byteOffset);
        if (!FLAC__stream_decoder_process_single(handle()) || firstError())
            return fail("FLAC process_single failed (state ", stateName(), ")");
        if (blockArrived && offsetKnown)
            learn({heldFirst, byteOffset});
        return Unit{};
    }

    // Runs inside the libFLAC calls made by `seek` and `decodeBlock`, which clear `blockArrived`
    // beforehand to tell a new block from the old one.
    void takeBlock(const Block& block) override
    {
        held.clear();
        appendPacked(held, block.channels, block.frames, expected.bits);
        heldFirst = block.firstFrame;
        heldFrames = block.frames;
        blockArrived = true;
    }

    Error streamInfoMismatch(const FLAC__StreamMetadata_StreamInfo&) const override
    {
        return failure(ErrorCode::GeometryMismatch, "FLAC STREAMINFO disagrees with the PCMA head");
    }

    Error libraryError(const char* status) const override
    {
        return failure(ErrorCode::FlacError, "libFLAC error callback (streamed read): ", status);
    }

    /// An error that a callback has already recorded wins over this one.
    template <class... Parts>
    Error fail(const Parts&... parts)
    {
        return recordError(failure(ErrorCode::FlacError, parts...));
    }

    // With `heldFrames` at 0, as after `resync`, this is false for every frame.
    bool holds(std::uint64_t frame) const { return frame >= heldFirst && frame - heldFirst < heldFrames; }
    std::size_t bytesOf(std::uint64_t frames) const { return packedBytes(frames, expected.channels, expected.bits); }

    Bytes held;                  ///< The last block decoded, as packed PCM.
    std::uint64_t heldFirst = 0; ///< With no block held: where the decoder stands.
    std::uint32_t heldFrames = 0;
    bool blockArrived = false;
    std::vector<FramePosition> positions; ///< Ascending.
};

// These are defaulted here, where Stream is a complete type.
FlacStreamCursor::FlacStreamCursor() = default;
FlacStreamCursor::FlacStreamCursor(FlacStreamCursor&&) noexcept = default;
FlacStreamCursor& FlacStreamCursor::operator=(FlacStreamCursor&&) noexcept = default;
FlacStreamCursor::~FlacStreamCursor() = default;

// Opening again replaces the Stream and with it all learned positions. Later reads still draw on
// `source`, so it must outlive its use by the cursor. If `start` fails the Stream stays in place
// with its error, and `isUsable` answers false.
Result<Unit> FlacStreamCursor::open(FlacPayloadSource& source, const PayloadHead& head)
{
    if (head.codec != Codec::Flac)
        return failure(ErrorCode::CodecUnknown, "FlacStreamCursor over a codec-", static_cast<int>(head.codec),
                       " payload");
    if (!isIntegerPcm(head.bits))
        return failure(ErrorCode::FlacError, "codec-1 decode supports 16/24-bit (head declares ", head.bits, ")");
    stream = std::make_unique<Stream>(source, head.geometry());
    return stream->start();
}

Result<std::uint32_t> FlacStreamCursor::readFrames(std::uint64_t first, std::uint32_t count, Bytes& out)
{
    if (!stream)
        return failure(ErrorCode::FlacError, "FlacStreamCursor used before open");
    return stream->read(first, count, out);
}

bool FlacStreamCursor::isUsable() const
{
    return stream && !stream->firstError();
}

// Without an open stream the position is dropped silently. It is not checked against the stream
// here; `reach` notices when it leads past the wanted frame.
void FlacStreamCursor::learnFramePosition(std::uint64_t firstFrame, std::uint64_t byteOffset)
{
    if (stream)
        stream->learn({firstFrame, byteOffset});
}

// The view is valid only until another position is learned, which a read may do, or the cursor is
// opened again.
std::span<const FlacStreamCursor::FramePosition> FlacStreamCursor::knownPositions() const
{
    return stream ? stream->known() : std::span<const FramePosition>{};
}

} // namespace bt6::fmt
