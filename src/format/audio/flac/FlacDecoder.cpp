/*
 * Connects libFLAC's pull-style decoder to a byte source and vets what comes out. While a subclass
 * drives the decoder, libFLAC fetches bytes through callbacks that share one `position`, and
 * passes stream info and frames to others that compare them with `expected`. Good frames reach
 * `takeBlock`; the first failure is kept in `error` and stops further delivery. The subclass must
 * see a non-null `handle()` and a successful `initialise()` before it decodes.
 */
#include "format/audio/flac/FlacDecoder.h"

#include "format/Failure.h"

namespace bt6::fmt {

// Nested so that plain static functions can reach the private members; libFLAC hands back the
// `this` given to `initialise` as `client`.
struct FlacDecoder::Callbacks {
    using Handle = const FLAC__StreamDecoder*;

    static FlacDecoder& owner(void* client) { return *static_cast<FlacDecoder*>(client); }

    static FLAC__StreamDecoderReadStatus read(Handle, FLAC__byte* buffer, std::size_t* bytes, void* client)
    {
        FlacDecoder& self = owner(client);
        // Takes the capacity and sets the reported count to 0 in one step, so that each early
        // return below reports no bytes.
        const std::span destination{buffer, std::exchange(*bytes, 0)};
        if (self.position >= self.source.size())
            return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        const auto count = self.source.read(self.position, destination);
        if (!count) {
            // libFLAC only learns that the read was aborted, so the cause has to be kept here.
            self.recordError(count.error());
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        }
        *bytes = *count;
        self.position += *count;
        // An empty read counts as the end, since telling libFLAC to continue without bytes could
        // make it ask again without end.
        return *count > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderSeekStatus seek(Handle, FLAC__uint64 offset, void* client)
    {
        // An offset equal to the size is allowed; the next read then reports the end of the
        // stream.
        if (offset > owner(client).source.size())
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        owner(client).position = offset;
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamDecoderTellStatus tell(Handle, FLAC__uint64* offset, void* client)
    {
        *offset = owner(client).position;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length(Handle, FLAC__uint64* bytes, void* client)
    {
        *bytes = owner(client).source.size();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool atEnd(Handle, void* client) { return owner(client).position >= owner(client).source.size(); }

    static FLAC__StreamDecoderWriteStatus write(Handle, const FLAC__Frame* frame, const FLAC__int32* const* channels,
                                                void* client)
    {
        FlacDecoder& self = owner(client);
        const FLAC__FrameHeader& header = frame->header;
        // Each FLAC frame header states its own channels and bit depth, so matching stream info
        // does not vouch for the frames.
        if (header.channels != self.expected.channels || header.bits_per_sample != self.expected.bits)
            self.recordError(failure(ErrorCode::GeometryMismatch, "FLAC frame geometry disagrees with the PCMA head"));
        // `metadata` and `failed` cannot return a status to libFLAC, so an error they recorded
        // takes effect here: the block is withheld and decoding aborts.
        if (!self.error)
            takeGuarded(self, {firstFrameOf(header), header.blocksize, {channels, header.channels}});
        return self.error ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata(Handle, const FLAC__StreamMetadata* block, void* client)
    {
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        FlacDecoder& self = owner(client);
        const auto& info = block->data.stream_info;
        self.streamInfoSeen = true;
        // FLAC uses a total of 0 for an unknown length, so such a stream is refused unless 0
        // frames are expected.
        if (info.channels != self.expected.channels || info.bits_per_sample != self.expected.bits ||
            info.sample_rate != self.expected.sample_rate || info.total_samples != self.expected.frames)
            self.recordError(self.streamInfoMismatch(info));
    }

    static void failed(Handle, FLAC__StreamDecoderErrorStatus status, void* client)
    {
        owner(client).recordError(owner(client).libraryError(FLAC__StreamDecoderErrorStatusString[status]));
    }

    static std::uint64_t firstFrameOf(const FLAC__FrameHeader& header)
    {
        // Fixed-size streams number their frames rather than samples: frame 3 starts at 3 * 4096 =
        // 12288. This holds only if every block before the last has `flacBlockFrames` frames.
        return header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                   ? header.number.sample_number
                   : std::uint64_t{header.number.frame_number} * flacBlockFrames;
    }

    // An exception must not unwind through libFLAC.
    static void takeGuarded(FlacDecoder& self, const Block& block)
    {
        // Only a failed allocation is turned into an error, so `takeBlock` must throw nothing
        // else.
        try {
            self.takeBlock(block);
        } catch (const std::bad_alloc&) {
            self.recordError(failure(ErrorCode::AllocationFailed, "not enough memory to decode FLAC"));
        }
    }
};

FlacDecoder::FlacDecoder(FlacPayloadSource& bytes, const DecodeGeometry& shape)
    : expected(shape), source(bytes), decoder(FLAC__stream_decoder_new(), FLAC__stream_decoder_delete)
{}

bool FlacDecoder::initialise()
{
    // libFLAC accepts this setting only before the init call. With it off, decoded audio is not
    // compared with the MD5 in the stream info.
    FLAC__stream_decoder_set_md5_checking(handle(), false);
    return FLAC__stream_decoder_init_stream(handle(), Callbacks::read, Callbacks::seek, Callbacks::tell,
                                            Callbacks::length, Callbacks::atEnd, Callbacks::write, Callbacks::metadata,
                                            Callbacks::failed, this) == FLAC__STREAM_DECODER_INIT_STATUS_OK;
}

const char* FlacDecoder::stateName() const
{
    return FLAC__StreamDecoderStateString[FLAC__stream_decoder_get_state(handle())];
}

const Error& FlacDecoder::recordError(Error newError)
{
    // Later errors are often consequences of the first, so they are dropped.
    if (!error)
        error = std::move(newError);
    return *error;
}

} // namespace bt6::fmt
