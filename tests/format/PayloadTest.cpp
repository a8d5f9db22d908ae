/*
 * Tests the audio payloads: conversion to float, the 64-byte head, the split into head and tail,
 * and FLAC both decoded whole and read at random positions. FlacStream keeps the packed PCM, its
 * encoded body and the head together, so a test can change one part and see whether the others
 * still agree. Whole decoding goes through decodePayloadBody, seeking through FlacStreamCursor,
 * and the PCM or the whole decode serves as the reference.
 */
#include "format/SampleSet.h"
#include "format/audio/FlacCodec.h"
#include "format/audio/FlacStreamCursor.h"
#include "format/audio/PackedPcm.h"

#include <gmock/gmock.h>

#include <random>

using namespace bt6::fmt;
using namespace bt6::test;
using testing::ElementsAre;
using testing::StartsWith;

namespace {

// Encoded test audio with the means to damage it. Members are initialised in the order they are
// declared: pcm must stay ahead of body, which is encoded from it. Tests edit body and head
// directly; decodeWhole sees such edits at once, the cursor after the next open().
struct FlacStream {
    FlacStream(std::size_t frames, std::uint16_t channels, std::uint16_t bits)
        : pcm(packedAudio(frames, channels, bits)),
          body(valueOf(encodeFlacPayload(pcm, bits, channels, 44100, frames))), head{.codec = Codec::Flac,
                                                                                     .bits = bits,
                                                                                     .sample_rate = 44100,
                                                                                     .channels = channels,
                                                                                     .frames = frames}
    {}

    // Builds a new source from the body as it is now and opens the cursor on it with the current
    // head. Call it again after changing either one.
    FlacStreamCursor& open()
    {
        valueOf(cursor.open(source.emplace(body), head));
        return cursor;
    }

    /// Takes blocks [first, last) out of the stream.
    void cutBlocks(std::size_t first, std::size_t last = SIZE_MAX)
    {
        Bytes out;
        // Reading the whole stream makes the cursor learn where its blocks start, and these
        // positions give the cut points. They belong to the body before the cut.
        valueOf(open().readFrames(0, static_cast<std::uint32_t>(head.frames), out));
        const auto starts = cursor.knownPositions();
        // A block number past the last one means the end of the body, so the default for last cuts
        // away everything from first on.
        const auto at = [&](std::size_t block) {
            return block < starts.size() ? body.begin() + static_cast<std::ptrdiff_t>(starts[block].byte_offset)
                                         : body.end();
        };
        body.erase(at(first), at(last));
    }

    // Leaves the cursor out, so its result can be held against what the cursor reads.
    Result<Bytes> decodeWhole() const { return decodePayloadBody(Codec::Flac, body, head.geometry()); }

    Bytes pcm;
    Bytes body;
    PayloadHead head;
    std::optional<MemoryFlacSource> source;
    FlacStreamCursor cursor;
};

} // namespace

TEST(PackedPcm, ScalesEachWidthAndFillsWhatIsMissingWithSilence)
{
    const auto converted = [](const char* digits, int bits) {
        // Starts at 9 so that an element the conversion fails to write shows up.
        std::array<float, 3> out{9, 9, 9};
        pcmToFloat(hex(digits), bits, out);
        return out;
    };
    // 16-bit samples are divided by 32767, so the lowest value comes out slightly below -1. The
    // single byte left over is not a whole sample and becomes silence.
    EXPECT_THAT(converted("ff7f 0080 01", 16), ElementsAre(1.0f, -32768.0f / 32767.0f, 0.0f));
    // 24-bit samples are divided by 2^23 instead: 0x400000 gives 0.5 and 0xffffff, which is -1,
    // gives -2^-23.
    EXPECT_THAT(converted("000040 000080 ffffff", 24), ElementsAre(0.5f, -1.0f, -0x1p-23f));
    EXPECT_THAT(converted("0000c03f", 32), ElementsAre(1.5f, 0.0f, 0.0f));
    // A width that is not supported gives silence instead of an error.
    EXPECT_THAT(converted("01 02 03", 8), ElementsAre(0.0f, 0.0f, 0.0f));
}

TEST(PayloadHead, EveryFieldIsChecked)
{
    // Cases with two edits fix the order of the checks: codec 2 with 8 bits must report the codec.
    // Flags 0x13 report 0x12, as bit 0 is known. One frame above the limit also breaks
    // plain_bytes, but the frame limit is named.
    const std::pair<void (*)(PayloadHead&), const char*> cases[] = {
        {[](PayloadHead& h) { h.flags = 0, h.sample_rate = 1000000; }, "ok"},
        {[](PayloadHead& h) { h.codec = Codec{2}, h.bits = 8; },
         "CodecUnknown: payload head declares codec 2 (known: 0 raw packed PCM, 1 FLAC)"},
        {[](PayloadHead& h) { h.bits = 8; }, "payload head declares bits=8 (legal: 16, 24, 32)"},
        {[](PayloadHead& h) { h.bits = 32, h.codec = Codec::Flac; },
         "32-bit float is ALWAYS codec 0 (raw packed PCM) — head declares codec 1"},
        {[](PayloadHead& h) { h.sample_rate = 0; }, "payload head declares sample_rate=0; the limit is 1000000"},
        {[](PayloadHead& h) { h.channels = 9; }, "payload head declares channels=9; the limit is 8"},
        {[](PayloadHead& h) { h.role = PayloadRole{3}; },
         "payload head declares role=3 (legal: 0 whole, 1 head, 2 tail)"},
        {[](PayloadHead& h) { h.flags = 0x13; }, "payload head carries unknown flag bits 0x12"},
        {[](PayloadHead& h) { h.role = PayloadRole::Tail; }, "tail payload must have first_frame > 0"},
        {[](PayloadHead& h) { h.first_frame = 5; }, "whole/head payload must have first_frame 0 (declares 5)"},
        {[](PayloadHead& h) { h.frames = 67108865; },
         "payload head declares 67108865 frames; the per-payload limit is 67108864"},
        {[](PayloadHead& h) { h.plain_bytes = 21; }, "payload head plain_bytes=21 but frames*channels*bits/8=20"},
        {[](PayloadHead& h) { h.reserved_word = 1; }, "payload head reserved_word must be 0 (is 1)"},
        {[](PayloadHead& h) { h.codec = Codec::Flac; }, "codec-1 payload must declare max_blocksize 4096 (declares 0)"},
    };
    // plain_bytes must equal frames * channels * bits / 8, here 10 * 1 * 16 / 8 = 20.
    const PayloadHead valid{.bits = 16, .sample_rate = 44100, .channels = 1, .frames = 10, .plain_bytes = 20};
    for (const auto& [edit, outcome] : cases) {
        PayloadHead head = valid;
        edit(head);
        // Only the end is compared, because most of the expected texts leave out the name of the
        // error code.
        EXPECT_THAT(outcomeOf(parsePayloadHead(head.encode())), testing::EndsWith(outcome));
    }
    EXPECT_EQ(outcomeOf(parsePayloadHead(Bytes(63))),
              "PayloadHeadInvalid: payload shorter than the 64-byte PCMA head (63 bytes)");
    EXPECT_EQ(outcomeOf(checkPayloadBody(valid, Bytes(19))),
              "PayloadHeadInvalid: codec-0 payload carries 19 codec bytes but plain_bytes=20");
    EXPECT_EQ(outcomeOf(decodePayloadBody(Codec::RawPcm, Bytes(19), valid.geometry())),
              "PlainBytesMismatch: codec 0: payload holds 19 bytes but plain_bytes = 20");
    EXPECT_THAT(outcomeOf(decodePayloadBody(Codec{2}, Bytes(20), valid.geometry())), StartsWith("CodecUnknown: "));
}

TEST(PayloadHead, AHeadHasAtLeastOneFrameAndAShortSampleNoTail)
{
    const auto split = [](std::uint64_t frames, std::uint32_t rate, std::uint32_t ms) {
        const HeadTailSplit parts = splitHeadTail(frames, rate, ms);
        return std::tuple{parts.head_frames, parts.tail_frames, parts.has_tail};
    };
    // 250 ms at 44100 Hz are 11025 frames, which leaves 8975 for the tail. Zero milliseconds still
    // give a head of one frame, and a sample of exactly 11025 frames has no tail.
    EXPECT_EQ(split(20000, 44100, 250), std::tuple(11025u, 8975u, true));
    EXPECT_EQ(split(10, 1000, 0), std::tuple(1u, 9u, true));
    EXPECT_EQ(split(11025, 44100, 250), std::tuple(11025u, 0u, false));
    EXPECT_EQ(split(0, 44100, 250), std::tuple(0u, 0u, false));
}

TEST(Flac, IsLosslessAtAnyLength)
{
    // Blocks hold 4096 frames, so the lengths cover no block, a tiny one, a full one, a full one
    // with a single frame after it, and many.
    for (const std::size_t frames : {0, 1, 4096, 4097, 40000})
        for (const FlacStream& stream : {FlacStream{frames, 1, 16}, FlacStream{frames, 3, 24}})
            EXPECT_EQ(valueOf(stream.decodeWhole()), stream.pcm) << frames;
    EXPECT_THAT(outcomeOf(encodeFlacPayload(Bytes(4), 32, 1, 44100, 1)),
                StartsWith("FlacError: 32-bit float is ALWAYS"));
    EXPECT_EQ(outcomeOf(encodeFlacPayload(Bytes(3), 16, 1, 44100, 2)),
              "FlacError: FLAC encode packed byte count 3 != frames*channels*bits/8 = 4");
}

TEST(Flac, AStreamMustBeWhatItsHeadSays)
{
    FlacStream stream{10000, 2, 16};
    // 10000 frames make blocks of 4096, 4096 and 1808; keeping the first two leaves 8192.
    stream.cutBlocks(2);
    EXPECT_EQ(outcomeOf(stream.decodeWhole()),
              "PlainBytesMismatch: FLAC stream decoded 8192 frames; the PCMA head declares 10000");
    // The body is still cut short, but the decoder's own error is reported ahead of the frame
    // count.
    stream.body[stream.body.size() / 3] ^= 0x10;
    EXPECT_THAT(outcomeOf(stream.decodeWhole()), StartsWith("FlacError: libFLAC error callback: "));
    // STREAMINFO still says 10000 frames. The body stays damaged and short, so this message shows
    // that the geometry is compared first.
    stream.head.frames = 9999;
    EXPECT_EQ(outcomeOf(stream.decodeWhole()), "GeometryMismatch: FLAC STREAMINFO (2ch/16b/44100Hz/10000f) disagrees "
                                               "with the PCMA head (2ch/16b/44100Hz/9999f)");
    // Uses the source that cutBlocks made through open(); without that call the optional would be
    // empty.
    EXPECT_EQ(outcomeOf(stream.cursor.open(*stream.source, stream.head)),
              "GeometryMismatch: FLAC STREAMINFO disagrees with the PCMA head");
}

TEST(FlacStreamCursor, RandomSeeksEqualTheWholeDecode)
{
    // A frame is 2 channels of 3 bytes. The odd frame count leaves a last block that is not full.
    constexpr std::size_t frames = 300001, frameBytes = 6;
    FlacStream stream{frames, 2, 24};
    const Bytes whole = valueOf(stream.decodeWhole());
    std::mt19937 random{7};
    Bytes out;
    for (int read = 0; read < 300; ++read) {
        if (read % 30 == 0)
            stream.open(); // A fresh cursor has to search; a seasoned one resyncs.
        // Drawing up to 20000 past the end and clamping makes about one read in sixteen start
        // exactly at the end, where nothing is delivered.
        const std::size_t first = std::min(random() % (frames + 20000), frames);
        const auto count = static_cast<std::uint32_t>(random() % 9000);
        const std::size_t delivered = valueOf(stream.cursor.readFrames(first, count, out));
        // A read that runs over the end delivers what is left and is not an error.
        ASSERT_EQ(delivered, std::min<std::size_t>(count, frames - first));
        // The buffer is reused, so this also fails if a read leaves bytes of an earlier one in it.
        ASSERT_TRUE(std::ranges::equal(out, ByteSpan{whole}.subspan(first * frameBytes, delivered * frameBytes)))
            << first;
    }
}

TEST(FlacStreamCursor, RecoversFromALearnedPositionThatIsWrong)
{
    FlacStream stream{100000, 1, 16};
    Bytes out;
    valueOf(stream.open().readFrames(0, 100000, out));
    const std::uint64_t laterBlock = stream.cursor.knownPositions()[20].byte_offset;

    // Frame 49152 starts block 12, but the offset given is that of block 20, which starts at frame
    // 81920. The cursor is opened anew so that it does not know the true positions. Frame 50000
    // lies in block 12, so the false entry is the nearest one to start from.
    stream.open().learnFramePosition(49152, laterBlock);
    EXPECT_EQ(valueOf(stream.cursor.readFrames(50000, 100, out)), 100u);
    // Two bytes to a frame: frame 50000 starts at byte 100000.
    EXPECT_TRUE(std::ranges::equal(out, ByteSpan{stream.pcm}.subspan(100000, 200)));
}

TEST(FlacStreamCursor, GivesUpForGoodOnAStreamThatSkipsTheWantedFrame)
{
    // Blocks of 1024 frames, of which the one that holds frame 1500 is gone: seeking back to frame 0 works, and
    // decoding on from there overshoots again.
    FlacStream stream{8192, 1, 16};
    const std::string raw = writeFile(scratchPath("audio.raw"), stream.pcm);
    // Needs the flac command-line tool on the path. It is used here for its block size of 1024, as
    // encodeFlacPayload makes blocks of 4096.
    const std::string command =
        "flac -s -b 1024 --force-raw-format --endian=little --sign=signed --channels=1 --bps=16 "
        "--sample-rate=44100 -o '" +
        raw + ".flac' '" + raw + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    stream.body = readFile(raw + ".flac");
    // Removes frames 1024 to 2047.
    stream.cutBlocks(1, 2);

    Bytes out;
    const auto read = stream.open().readFrames(1500, 10, out);
    EXPECT_EQ(outcomeOf(read), "FlacError: FLAC seek after a stale resync failed");
    EXPECT_FALSE(stream.cursor.isUsable());
    // Frame 0 is undamaged, yet the cursor repeats its first error until it is opened again.
    EXPECT_EQ(outcomeOf(stream.cursor.readFrames(0, 10, out)), outcomeOf(read));
}
